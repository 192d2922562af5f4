// Text reading for util::JSON: two passes over containers, neither recursive. The
// first counts each container's elements so the second reserves them up front.
#include "tarnel/modules/util/JSON.h"

#include "tarnel/modules/lang/Text.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace util {

namespace {

// Offset that places an error at the end of the text.
constexpr std::ptrdiff_t kAtEnd = std::numeric_limits<std::ptrdiff_t>::min();

// The four whitespace characters of JSON, independent of locale; std::isspace would also accept
// vertical tab and form feed.
bool isSpace(char _c)
{
    return _c == ' ' || _c == '\t' || _c == '\n' || _c == '\r';
}

const char* skipSpace(const char* _p, const char* _end)
{
    while (_p != _end && isSpace(*_p))
        ++_p;
    return _p;
}

// The closing quote of the string opening at _quote, honouring backslashes; null
// when there is none.
const char* closingQuote(const char* _quote, const char* _end)
{
    for (const char* p = _quote + 1; p != _end; ++p) {
        // Steps over the escaped character, so the quote in \" does not end the string. The check
        // against the end is needed because a backslash may be the last character, and the loop's
        // own increment would then pass the end.
        if (*p == '\\') {
            if (++p == _end)
                return nullptr;
        } else if (*p == '"') {
            return p;
        }
    }
    return nullptr;
}

// Result of the first pass. A null reason means success; otherwise errorAt tells where the problem
// is, and the counts may be incomplete.
struct PreCount {
    std::vector<std::size_t> counts; // per container, in order of opening
    const char* errorAt = nullptr;
    const char* reason = nullptr;
};

// Counts the values that start inside each container, from the opening bracket at
// _p up to its closing one; bracket kinds are matched by the second pass.
PreCount countElements(const char* _p, const char* _end)
{
    PreCount result;
    result.counts.reserve(static_cast<std::size_t>(_end - _p) / 18);
    std::vector<std::size_t> open;
    open.reserve(16);
    // True after an opening bracket or a comma, until the next value begins. In an object it is
    // the member name that gets counted, and the value after the colon adds nothing because the
    // flag is already cleared.
    bool valueExpected = false;
    for (; _p != _end; ++_p) {
        const char c = *_p;
        if (isSpace(c))
            continue;
        if (c == ']' || c == '}') {
            // The text starts with a bracket and the function returns as soon as the outermost one
            // closes, so open is not empty here.
            open.pop_back();
            valueExpected = false;
            if (open.empty())
                return result;
            continue;
        }
        if (c == ',') {
            valueExpected = true;
            continue;
        }
        if (valueExpected) {
            // Runs before a bracket is pushed below, so a nested container counts as an element of
            // its parent. For [1,[2,3],{}] the counts become 3, 2 and 0.
            ++result.counts[open.back()];
            valueExpected = false;
        }
        if (c == '"') {
            const char* quote = closingQuote(_p, _end);
            if (quote == nullptr) {
                result.errorAt = _p;
                result.reason = "Unterminated string";
                return result;
            }
            // Jumps to the closing quote, so brackets and commas inside strings are not taken for
            // structure.
            _p = quote;
        } else if (c == '[' || c == '{') {
            // Checked before the push, so exactly kMaxDepth open containers are allowed. The
            // second pass relies on this and has no depth check of its own.
            if (open.size() >= JSON::kMaxDepth) {
                result.errorAt = _p;
                result.reason = "Nesting too deep";
                return result;
            }
            // open holds indexes into counts, not pointers, because counts may reallocate as it
            // grows.
            open.push_back(result.counts.size());
            result.counts.push_back(0);
            valueExpected = true;
        }
    }
    // The text ran out with at least one container still open.
    result.errorAt = _end;
    result.reason = "Unexpected EOF";
    return result;
}

int hexValue(char _c)
{
    if (_c >= '0' && _c <= '9')
        return _c - '0';
    if (_c >= 'a' && _c <= 'f')
        return _c - 'a' + 10;
    if (_c >= 'A' && _c <= 'F')
        return _c - 'A' + 10;
    // Lets the caller tell a bad digit from the digit zero.
    return -1;
}

// Appends one code point as one to four UTF-8 bytes, the lead byte carrying the top bits and the
// others six bits apiece. 0x20AC becomes E2 82 AC. Surrogate halves are replaced by parseString
// before they get here, and the largest value a pair can form is 0x10FFFF.
void appendUtf8(std::string& _out, uint32_t _codePoint)
{
    if (_codePoint < 0x80) {
        _out += static_cast<char>(_codePoint);
    } else if (_codePoint < 0x800) {
        _out += static_cast<char>(0xC0 | (_codePoint >> 6));
        _out += static_cast<char>(0x80 | (_codePoint & 0x3F));
    } else if (_codePoint < 0x10000) {
        _out += static_cast<char>(0xE0 | (_codePoint >> 12));
        _out += static_cast<char>(0x80 | ((_codePoint >> 6) & 0x3F));
        _out += static_cast<char>(0x80 | (_codePoint & 0x3F));
    } else {
        _out += static_cast<char>(0xF0 | (_codePoint >> 18));
        _out += static_cast<char>(0x80 | ((_codePoint >> 12) & 0x3F));
        _out += static_cast<char>(0x80 | ((_codePoint >> 6) & 0x3F));
        _out += static_cast<char>(0x80 | (_codePoint & 0x3F));
    }
}

// Parses doubles the same way whatever locale the program has set.
locale_t cLocale()
{
    // Created on the first call and kept for the life of the program. Under a locale with a
    // decimal comma, plain strtod would stop at the dot in 1.5.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

} // namespace

// The base class is initialised before the members, so the message is formatted from the reason
// and input while they are still intact; only then are they moved into the members.
JSON::ParseError::ParseError(uint64_t _line, std::string _reason, std::string _input)
    : JSONException("Parsing JSON failed!\nReason: {0}\nInput: \"{2}\" on line {1}", _reason,
                    lang::toString(static_cast<unsigned long>(_line)), _input),
      m_line(_line), m_reason(std::move(_reason)), m_input(std::move(_input))
{
}

void JSON::throwParseError(const Cursor& _cursor, const char* _reason, std::ptrdiff_t _offset)
{
    // The offset is relative to the cursor, which the parsing functions leave at the start of a
    // token until that token has been accepted.
    const char* position = _offset == kAtEnd ? _cursor.end : _cursor.current + _offset;
    // Counts the line breaks before the error, so the first line is number 1.
    const uint64_t line = 1 + static_cast<uint64_t>(std::count(_cursor.start, position, '\n'));
    std::string input = "EOF";
    if (position != _cursor.end) {
        const char* stop = position;
        // The excerpt ends at the line break or after 80 characters, whichever comes first; an
        // error at the end of the text shows EOF instead.
        while (stop != _cursor.end && stop - position < 80 && *stop != '\r' && *stop != '\n')
            ++stop;
        input.assign(position, stop);
    }
    throw ParseError(line, _reason, std::move(input));
}

JSON JSON::parse(const std::string& _text)
{
    // start stays fixed for counting lines, while current moves. The pointers refer to the
    // caller's text, which outlives the call.
    Cursor cursor{_text.data(), _text.data() + _text.size(), _text.data()};
    return parseText(cursor);
}

// Expects the cursor on the opening quote and leaves it just behind the closing one. On failure
// the cursor has not moved, so the offsets passed with errors count from the opening quote.
std::string JSON::parseString(Cursor& _cursor)
{
    const char* const open = _cursor.current;
    const char* first = open + 1;
    while (first != _cursor.end && *first != '"' && *first != '\\')
        ++first;
    if (first == _cursor.end)
        throwParseError(_cursor, "Unterminated string", 0);
    // Strings without escapes are copied in one piece, without a second scan or decoding.
    if (*first == '"') {
        _cursor.current = first + 1;
        return std::string(open + 1, first);
    }
    const char* const close = closingQuote(open, _cursor.end);
    if (close == nullptr)
        throwParseError(_cursor, "Unterminated string", 0);

    std::string text;
    text.reserve(static_cast<std::size_t>(close - open - 1));
    text.append(open + 1, first);
    // Reads the four hexadecimal digits of the \u escape at _p.
    auto readUnit = [&](const char* _p) -> int32_t {
        // The four digits must lie before the closing quote; otherwise the loop below would read
        // past the string.
        if (close - (_p + 2) < 4)
            throwParseError(_cursor, "Truncated escape sequence", _p - open);
        int32_t unit = 0;
        for (int i = 2; i < 6; ++i) {
            const int digit = hexValue(_p[i]);
            if (digit < 0)
                throwParseError(_cursor, "Bad unicode codepoint", _p - open);
            // Each digit adds four bits, so the result stays between 0 and 0xFFFF.
            unit = unit * 16 + digit;
        }
        return unit;
    };
    for (const char* p = first; p != close;) {
        if (*p != '\\') {
            const char* run = p;
            while (p != close && *p != '\\')
                ++p;
            text.append(run, p);
            continue;
        }
        // Reading p[1] is in range: closingQuote skips the character after a backslash, so a
        // backslash is not the last character before close.
        switch (p[1]) {
        case '"': text += '"'; break;
        case '/': text += '/'; break;
        case '\\': text += '\\'; break;
        case 'b': text += '\b'; break;
        case 'f': text += '\f'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'u': {
            uint32_t codePoint = static_cast<uint32_t>(readUnit(p));
            if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
                // A surrogate pair becomes one character; a lone half cannot be
                // stored as UTF-8 and becomes the replacement character.
                const bool pairFollows = codePoint <= 0xDBFF && close - p >= 12 && p[6] == '\\' && p[7] == 'u';
                // The second half is read only when the first is a high surrogate and a complete
                // second escape fits before the quote. Zero is outside the low range and so leads
                // to the replacement character.
                const int32_t low = pairFollows ? readUnit(p + 6) : 0;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                    // 0x200, which is 0x1F600.
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
                    // Skips the first escape of the pair; the shared step below skips the second.
                    // When the second is not a low surrogate it stays unread here and is decoded
                    // on its own in the next turn.
                    p += 6;
                } else {
                    codePoint = 0xFFFD;
                }
            }
            appendUtf8(text, codePoint);
            p += 6;
            continue;
        }
        default: throwParseError(_cursor, "Invalid escape sequence", p - open);
        }
        p += 2;
    }
    _cursor.current = close + 1;
    return text;
}

detail::json_number JSON::parseNumber(Cursor& _cursor)
{
    const char* const begin = _cursor.current;
    const char* end = begin;
    // The token runs up to whitespace or a structural character, so stray characters such as those
    // in 12abc stay part of it and are rejected below instead of being read as a second value.
    while (end != _cursor.end && !isSpace(*end) && *end != ',' && *end != ']' && *end != '}')
        ++end;
    const std::string_view token(begin, static_cast<std::size_t>(end - begin));
    // The token has at least one character, because the caller comes here on a minus sign or a
    // digit.
    const bool negative = token.front() == '-';
    const std::string_view digits = token.substr(negative ? 1 : 0);
    const bool floating = token.find_first_of(".eE") != std::string_view::npos;
    // Eighteen digits fit in 64 bits whatever they are. With nineteen, comparing as text equals
    // comparing as numbers because the lengths match. 9223372036854775807 stays exact, while
    // 9223372036854775808 without a minus goes through the double below and its integer form is
    // clamped.
    const bool integerFits = digits.size() <= 18 ||
                             (digits.size() == 19 && digits <= (negative ? "9223372036854775808" : "9223372036854775807"));

    if (!floating && integerFits) {
        uint64_t magnitude = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                throwParseError(_cursor, "Bad integer number", 0);
            magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
        }
        _cursor.current = end;
        // Negating in unsigned arithmetic lets the smallest value through: a magnitude of 2^63 has
        // no positive int64_t counterpart that could be negated.
        return detail::json_number::fromInteger(static_cast<int64_t>(negative ? 0 - magnitude : magnitude));
    }

    // Plain decimal notation only: no hexadecimal, infinity or NaN spellings.
    const std::string text(token);
    char* parsedEnd = nullptr;
    const double value = text.find_first_not_of("0123456789+-.eE") == std::string::npos
                             ? strtod_l(text.c_str(), &parsedEnd, cLocale())
                             : 0.0;
    // Covers two failures: parsedEnd is still null when a forbidden character was found, and it
    // stops short of the end for text such as 1.5.2.
    if (parsedEnd != text.c_str() + text.size())
        throwParseError(_cursor, "Bad floating-point number", 0);
    _cursor.current = end;
    return detail::json_number::fromDouble(value);
}

bool JSON::parseLiteral(Cursor& _cursor)
{
    const std::size_t left = static_cast<std::size_t>(_cursor.end - _cursor.current);
    // The length is compared before memcmp, which would otherwise read past the end of a cut-off
    // word.
    if (*_cursor.current == 't' && left >= 4 && std::memcmp(_cursor.current, "true", 4) == 0) {
        // Consumes just the word. Whatever follows directly, as in truex, is left for the caller
        // to reject.
        _cursor.current += 4;
        return true;
    }
    if (*_cursor.current == 'f' && left >= 5 && std::memcmp(_cursor.current, "false", 5) == 0) {
        _cursor.current += 5;
        return false;
    }
    throwParseError(_cursor, "Unknown identifier", 0);
}

// Parses a whole document. A scalar root is read directly. For a container, countElements runs
// first for sizes, end of text and depth, and the loop below then builds the tree with an explicit
// stack of open containers, checking commas, names and bracket kinds.
JSON JSON::parseText(Cursor& _cursor)
{
    // Reads the scalar token at the cursor; false when the character starts none.
    auto readScalar = [&_cursor](JSON& _value) -> bool {
        const char c = *_cursor.current;
        if (c == '"') {
            _value = JSON(parseString(_cursor));
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            _value = JSON(parseNumber(_cursor));
        } else if (c == 't' || c == 'f') {
            _value = JSON(parseLiteral(_cursor));
        } else if (c == 'n') {
            if (_cursor.end - _cursor.current < 4 || std::memcmp(_cursor.current, "null", 4) != 0)
                throwParseError(_cursor, "Unknown identifier", 0);
            _cursor.current += 4;
            _value = JSON();
        } else {
            return false;
        }
        return true;
    };

    _cursor.current = skipSpace(_cursor.current, _cursor.end);
    if (_cursor.current == _cursor.end)
        throwParseError(_cursor, "Unexpected EOF", kAtEnd);
    // Past this branch the text starts with a bracket, as countElements requires, and the first
    // turn of the loop opens the root.
    if (*_cursor.current != '[' && *_cursor.current != '{') {
        JSON value;
        if (!readScalar(value))
            throwParseError(_cursor, "Unexpected character", 0);
        _cursor.current = skipSpace(_cursor.current, _cursor.end);
        if (_cursor.current != _cursor.end)
            throwParseError(_cursor, "Expected EOF", 0);
        return value;
    }

    const PreCount preCount = countElements(_cursor.current, _cursor.end);
    if (preCount.reason != nullptr) {
        _cursor.current = preCount.errorAt;
        throwParseError(_cursor, preCount.reason, preCount.errorAt == _cursor.end ? kAtEnd : 0);
    }

    // What was read last, and so what may follow: a comma needs AfterValue, a value must not come
    // in AfterValue, and a closing bracket must not come in AfterComma, which rules out trailing
    // commas.
    enum class State { Start, Opened, AfterComma, AfterValue };
    JSON root;
    // Pointers to the containers not yet closed, outermost first. They point into root and its
    // descendants, so root must not be moved while the loop runs.
    std::vector<JSON*> open;
    open.reserve(16);
    std::string pendingName;
    bool hasName = false;
    bool complete = false;
    State state = State::Start;
    std::size_t nextCount = 0;

    // Adds a value to the innermost container; only that container's own elements
    // move, so the pointers to the open containers stay valid.
    auto place = [&](JSON&& _value) -> JSON& {
        if (state == State::AfterValue)
            throwParseError(_cursor, "Expected ','", 0);
        JSON& container = *open.back();
        state = State::AfterValue;
        if (container.getType() == Array) {
            array_t& elements = std::get<array_t>(container.m_value);
            elements.push_back(std::move(_value));
            return elements.back();
        }
        if (!hasName)
            throwParseError(_cursor, "Value missing key", 0);
        hasName = false;
        // An existing member is left as it is, so a repeated name is detected from the result and
        // reported as an error instead of replacing the first value.
        auto [member, inserted] = std::get<object_t>(container.m_value).emplace(std::move(pendingName), std::move(_value));
        if (!inserted)
            throwParseError(_cursor, "Duplicate key in JSON object", 0);
        return member->second;
    };

    while ((_cursor.current = skipSpace(_cursor.current, _cursor.end)) != _cursor.end) {
        const char c = *_cursor.current;
        // Has to come before the uses of open.back() below, because open is empty once the root
        // has closed.
        if (complete)
            throwParseError(_cursor, "Expecting EOF", 0);
        // A string in an object is a name unless one is already waiting for its value; with
        // hasName set it falls through to the scalar branch.
        if (c == '"' && open.back()->getType() == Object && !hasName) {
            if (state == State::AfterValue)
                throwParseError(_cursor, "Expected ','", 0);
            pendingName = parseString(_cursor);
            const char* afterName = _cursor.current;
            _cursor.current = skipSpace(_cursor.current, _cursor.end);
            if (_cursor.current == _cursor.end || *_cursor.current != ':') {
                // Moves back to just behind the name, so the error points there and not past the
                // whitespace.
                _cursor.current = afterName;
                throwParseError(_cursor, "Expected ':'", 0);
            }
            ++_cursor.current;
            hasName = true;
        } else if (c == '[' || c == '{') {
            if (state == State::AfterValue)
                throwParseError(_cursor, "Expected ','", 0);
            JSON container(c == '[' ? Array : Object);
            // Containers open in the same order in both passes, so the next count belongs to this
            // one. The counts size the reservations and do not affect what is accepted.
            const std::size_t count = nextCount < preCount.counts.size() ? preCount.counts[nextCount++] : 0;
            if (c == '[')
                std::get<array_t>(container.m_value).reserve(count);
            else
                std::get<object_t>(container.m_value).reserve(count);
            if (open.empty()) {
                root = std::move(container);
                open.push_back(&root);
            } else {
                // The container goes into its parent while still empty and is filled in place
                // through the pointer. place is called before the cursor moves on, so its errors
                // point at the bracket.
                open.push_back(&place(std::move(container)));
            }
            ++_cursor.current;
            // Set after place, which leaves AfterValue behind; the new container must accept a
            // first element without a comma.
            state = State::Opened;
        } else if (c == ',') {
            if (state != State::AfterValue)
                throwParseError(_cursor, "Unexpected delimiter ','", 0);
            ++_cursor.current;
            state = State::AfterComma;
        } else if (c == ']' || c == '}') {
            if (state == State::AfterComma)
                throwParseError(_cursor, "Unexpected closing brace", 0);
            if (open.back()->getType() != (c == ']' ? Array : Object))
                throwParseError(_cursor, "Mismatched closing brace/bracket", 0);
            open.pop_back();
            // A name left without its value in a just-opened object is dropped.
            hasName = false;
            ++_cursor.current;
            // The closed container is itself a value of its parent, so a comma or another closing
            // bracket may follow.
            state = State::AfterValue;
            complete = open.empty();
        } else {
            const char* start = _cursor.current;
            JSON value;
            if (!readScalar(value))
                throwParseError(_cursor, "Unexpected character", 0);
            // Value errors point at the value's first character.
            const char* after = _cursor.current;
            _cursor.current = start;
            // place reports a missing comma, a missing name or a duplicate at the cursor, which is
            // why the cursor is set back before the call and restored after it.
            place(std::move(value));
            _cursor.current = after;
        }
    }
    if (!complete)
        throwParseError(_cursor, "Unexpected EOF", kAtEnd);
    return root;
}

} // namespace util
