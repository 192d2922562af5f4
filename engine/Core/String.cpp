/*
 * Implements the string on one byte buffer, either the inline array or a heap block, whose text
 * ends in a zero byte. Code that adds text makes room first, then writes the bytes, the terminator
 * and the new length. The character count is cached apart from the length: where an edit can't
 * tell the new count it stores -1, and NumChars recounts on demand. Indexed lookups walk a cursor
 * from the front, so their cost grows with the index, and the cursor helpers share one rule for
 * sequence lengths so that their character boundaries agree.
 */
#include "engine/Core/String.h"

#include "engine/Collections/Collection.h"
#include "engine/Core/CString.h"
#include "engine/Core/Log.h"
#include "engine/Core/Memory.h"
#include "engine/Core/NumberText.h"

namespace Kelvane::Engine {

// Constant initialisation makes Empty usable from the constructors of other static objects,
// whatever order they run in.
constinit const String String::Empty;

namespace {

// Sequence length announced by a lead byte; 0 for a byte that starts none.
uint32_t SequenceLength(unsigned char _lead)
{
    if (_lead < 0x80)
        return 1;
    // 0x80 to 0xBF are continuation bytes, which can't lead a sequence.
    if (_lead < 0xC0)
        return 0;
    if (_lead < 0xE0)
        return 2;
    if (_lead < 0xF0)
        return 3;
    if (_lead < 0xF8)
        return 4;
    if (_lead < 0xFC)
        return 5;
    if (_lead < 0xFE)
        return 6;
    return 0;
}

constexpr uint32_t kInvalidChar = 0xFFFF;

// Bytes from 0x80 up don't match whether char is signed or unsigned, so dropping whitespace can't
// split a multi-byte character.
bool IsWhitespace(char _byte) { return _byte == ' ' || (_byte >= '\t' && _byte <= '\r'); }

} // namespace

String::String(const char* _text) : String()
{
    if (_text != nullptr)
        *this = _text;
}

// Delegating first points m_data at this object's own inline array, not at the other string's.
String::String(const String& _other) : String()
{
    // 43 bytes still fit inline with their terminator; 44 take a heap block of 60, which leaves 15
    // bytes to grow into.
    if (_other.m_length >= kInlineSize) {
        m_capacity = _other.m_length + 16;
        m_data = static_cast<char*>(MemAlloc(m_capacity));
    }
    MemCopy(m_data, _other.m_data, _other.m_length + 1);
    m_length = _other.m_length;
    m_numChars = _other.m_numChars;
}

String::~String()
{
    if (!IsInline())
        MemFree(m_data);
}

String& String::operator=(const String& _other)
{
    if (this == &_other)
        return *this;
    // An existing heap block is reused when it is large enough, even for a short text.
    Reserve(_other.m_length);
    MemCopy(m_data, _other.m_data, _other.m_length + 1);
    m_length = _other.m_length;
    m_numChars = _other.m_numChars;
    return *this;
}

String& String::operator=(const char* _text)
{
    if (_text == nullptr)
        _text = "";
    const auto length = static_cast<uint32_t>(StrLength(_text));
    // The text may lie inside this string; a length that fits never reallocates.
    Reserve(length);
    MemMove(m_data, _text, length + 1);
    m_length = length;
    // Only bytes were measured, so the character count is left for NumChars.
    m_numChars = -1;
    return *this;
}

// Leaving the inline array allocates just what is asked for, and only later growth doubles.
// Reserving 50 bytes gives a block of 51, and a later request for 60 needs 61 and doubles it to
// 102.
void String::Grow(uint32_t _bytes)
{
    const uint64_t needed = uint64_t(_bytes) + 1;
    if (IsInline()) {
        char* block = static_cast<char*>(MemAlloc(needed));
        MemCopy(block, m_data, m_length + 1);
        m_data = block;
        m_capacity = static_cast<uint32_t>(needed);
        return;
    }
    uint64_t capacity = m_capacity;
    while (capacity < needed)
        capacity *= 2;
    // Doubling can pass 32 bits although the need itself fits; the capacity is then clamped to the
    // largest value. Zero marks a need that can't be stored.
    if (capacity > UINT32_MAX)
        capacity = needed <= UINT32_MAX ? UINT32_MAX : 0;
    if (capacity == 0)
        FatalError("string longer than 4 GiB");
    m_data = static_cast<char*>(MemRealloc(m_data, capacity));
    m_capacity = static_cast<uint32_t>(capacity);
}

void String::Append(const char* _bytes, uint32_t _count)
{
    // _bytes may lie inside this string, and Reserve may move it.
    const auto at = reinterpret_cast<uintptr_t>(_bytes);
    const auto data = reinterpret_cast<uintptr_t>(m_data);
    // Compared as integers, because ordering pointers into unrelated blocks has no specified
    // result. The end position counts as inside, since a pointer to the terminator also goes stale
    // when the block moves.
    const bool own = at >= data && at <= data + m_length;
    const uint32_t offset = own ? static_cast<uint32_t>(_bytes - m_data) : 0;
    // The sum is formed in 64 bits so that it can't wrap. A total of UINT32_MAX is refused as
    // well, because the terminator needs one byte more.
    if (uint64_t(m_length) + _count >= UINT32_MAX)
        FatalError("string longer than 4 GiB");
    Reserve(m_length + _count);
    if (own)
        _bytes = m_data + offset;
    MemMove(m_data + m_length, _bytes, _count);
    m_length += _count;
    m_data[m_length] = 0;
}

String& String::operator+=(const char* _text)
{
    if (_text != nullptr)
        Append(_text, static_cast<uint32_t>(StrLength(_text)));
    m_numChars = -1;
    return *this;
}

String& String::operator+=(const String& _other)
{
    // The counts add up only when both are cached: 3 and 2 give 5, while -1 on either side leaves
    // the result uncounted.
    const int32_t chars = m_numChars >= 0 && _other.m_numChars >= 0 ? m_numChars + _other.m_numChars : -1;
    Append(_other.m_data, _other.m_length);
    m_numChars = chars;
    return *this;
}

String operator+(const String& _a, const String& _b)
{
    String sum(_a);
    sum += _b;
    return sum;
}

String operator+(const char* _a, const String& _b)
{
    String sum(_a);
    sum += _b;
    return sum;
}

String operator+(const String& _a, const char* _b)
{
    String sum(_a);
    sum += _b;
    return sum;
}

void String::AppendChar(uint32_t _char)
{
    if (_char == 0 || _char >= 0x80000000u)
        return;
    // Keeps the 32-bit sum below from wrapping, with room for six bytes and the terminator.
    if (m_length > UINT32_MAX - 8)
        FatalError("string longer than 4 GiB");
    Reserve(m_length + 6);
    char* out = m_data + m_length;
    if (_char < 0x80) {
        *out++ = static_cast<char>(_char);
    } else {
        // Lead byte marker and payload bits by sequence length.
        static constexpr uint32_t kLimits[] = {0x800, 0x10000, 0x200000, 0x4000000, 0x80000000u};
        static constexpr unsigned char kMarkers[] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
        uint32_t extra = 0;
        // This stops inside the table, because values from 0x80000000 up have already returned.
        while (_char >= kLimits[extra])
            ++extra;
        const uint32_t count = extra + 2;
        // Fills from the last byte backwards, six bits at a time, and leaves the top bits for the
        // lead. 0x20AC has extra 1 and count 3: the loop writes 0xAC, then 0x82, and the remaining
        // 2 joins 0xE0 as 0xE2.
        for (uint32_t i = count - 1; i > 0; --i, _char >>= 6)
            out[i] = static_cast<char>(0x80 | (_char & 0x3F));
        out[0] = static_cast<char>(kMarkers[extra] | _char);
        out += count;
    }
    *out = 0;
    m_length = static_cast<uint32_t>(out - m_data);
    if (m_numChars >= 0)
        ++m_numChars;
}

uint32_t String::DecodeChar(const char*& _cursor)
{
    const auto lead = static_cast<unsigned char>(*_cursor);
    // The cursor stays on the terminator, so calling again gives 0 again and loops can use 0 as
    // their end test.
    if (lead == 0)
        return 0;
    const uint32_t length = SequenceLength(lead);
    ++_cursor;
    if (length == 0)
        return kInvalidChar;
    if (length == 1)
        return lead;
    // The mask keeps the payload bits of the lead. For 0xE2 0x82 0xAC it is 0x0F, and the value
    // goes from 2 to 0x82 to 0x20AC.
    uint32_t value = lead & (0x7Fu >> length);
    for (uint32_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(*_cursor);
        if (next == 0)
            return kInvalidChar;
        value = (value << 6) | (next & 0x3F);
        ++_cursor;
    }
    return value;
}

// Advances by the same rule as DecodeChar: one byte for a byte that starts no sequence, otherwise
// the announced length or up to the terminator. Skipping and decoding must agree, or character
// indices would drift apart.
void String::NextChar(const char*& _cursor)
{
    const uint32_t length = SequenceLength(static_cast<unsigned char>(*_cursor));
    if (*_cursor == 0)
        return;
    ++_cursor;
    for (uint32_t i = 1; i < length && *_cursor != 0; ++i)
        ++_cursor;
}

void String::PrevChar(const char*& _cursor, const char* _begin)
{
    if (_cursor <= _begin)
        return;
    if (static_cast<unsigned char>(_cursor[-1]) >= 0x80) {
        // Accepts a lead only if its announced length ends exactly at the cursor: behind 0xE2 0x82
        // 0xAC, two bytes back is a continuation byte, and three back is a lead of length 3. With
        // no match, the cursor moves one byte, as for ASCII.
        for (uint32_t back = 2; back <= 6 && _cursor - back >= _begin; ++back) {
            if (SequenceLength(static_cast<unsigned char>(*(_cursor - back))) == back) {
                _cursor -= back;
                return;
            }
        }
    }
    --_cursor;
}

uint32_t String::DecodePrevChar(const char*& _cursor, const char* _begin)
{
    PrevChar(_cursor, _begin);
    // Decoding through a copy leaves the cursor at the start of the character, ready for the next
    // step back.
    const char* at = _cursor;
    return DecodeChar(at);
}

// The count is cached in a mutable field, so a call on a const string may still write to it.
int32_t String::NumChars() const
{
    if (m_numChars < 0) {
        int32_t count = 0;
        for (const char* cursor = m_data; DecodeChar(cursor) != 0;)
            ++count;
        m_numChars = count;
    }
    return m_numChars;
}

// A negative count stays at the start, and one past the end rests on the terminator, which makes
// CharAt give 0 there.
const char* String::SkipChars(int32_t _count) const
{
    const char* cursor = m_data;
    for (int32_t i = 0; i < _count; ++i)
        NextChar(cursor);
    return cursor;
}

uint32_t String::CharAt(int32_t _index) const
{
    const char* cursor = SkipChars(_index);
    return DecodeChar(cursor);
}

bool String::IsAscii() const
{
    for (uint32_t i = 0; i < m_length; ++i) {
        if (static_cast<unsigned char>(m_data[i]) >= 0x80)
            return false;
    }
    return true;
}

int32_t String::IndexOf(uint32_t _char, int32_t _start) const
{
    const char* cursor = m_data;
    for (int32_t index = 0;; ++index) {
        const uint32_t decoded = DecodeChar(cursor);
        // The end test comes before the match, so a search for 0 gives -1.
        if (decoded == 0)
            return -1;
        if (decoded == _char && index >= _start)
            return index;
    }
}

int32_t String::LastIndexOf(uint32_t _char) const
{
    const char* cursor = m_data + m_length;
    // The index starts at the last character and falls by one for each step back, which needs the
    // full count first.
    for (int32_t index = NumChars() - 1; index >= 0 && cursor > m_data; --index) {
        if (DecodePrevChar(cursor, m_data) == _char)
            return index;
    }
    return -1;
}

int32_t String::IndexOf(const char* _needle, int32_t _start) const
{
    const char* from = SkipChars(_start);
    const char* found = StrFind(from, _needle != nullptr ? _needle : "");
    if (found == nullptr)
        return -1;
    // StrFind gives a byte position, so the characters before it are counted from the front. A
    // match behind one two-byte character lies at byte 2 but has index 1.
    int32_t index = 0;
    for (const char* cursor = m_data; cursor < found; NextChar(cursor))
        ++index;
    return index;
}

bool String::Contains(const char* _needle) const
{
    return _needle == nullptr || StrFind(m_data, _needle) != nullptr;
}

void String::RemoveLastChars(int32_t _count)
{
    const int32_t chars = NumChars();
    const char* cursor = m_data + m_length;
    // Removing everything goes straight to the start, and clamping the count makes the cached
    // total come out as 0.
    if (_count >= chars) {
        cursor = m_data;
        _count = chars;
    }
    for (int32_t i = 0; i < _count; ++i)
        PrevChar(cursor, m_data);
    m_length = static_cast<uint32_t>(cursor - m_data);
    m_data[m_length] = 0;
    // A negative count removes nothing in the loop above, so it must not raise the total here.
    m_numChars = chars - (_count > 0 ? _count : 0);
}

// Compacts in place: write never passes read, so no byte is overwritten before it has been read.
// The cached count is dropped only if something was removed.
void String::RemoveWhitespace()
{
    uint32_t write = 0;
    for (uint32_t read = 0; read < m_length; ++read) {
        if (IsWhitespace(m_data[read]))
            m_numChars = -1;
        else
            m_data[write++] = m_data[read];
    }
    m_length = write;
    m_data[m_length] = 0;
}

String String::Substring(int32_t _start) const
{
    const char* from = SkipChars(_start);
    String result;
    result.Append(from, static_cast<uint32_t>(m_data + m_length - from));
    result.m_numChars = -1;
    return result;
}

String String::Substring(int32_t _start, int32_t _end) const
{
    String result;
    const char* cursor = SkipChars(_start);
    // An _end beyond the text stops at the terminator. Characters are decoded and encoded again,
    // so AppendChar keeps the result's count as it goes.
    for (int32_t i = _start; i < _end; ++i) {
        const uint32_t decoded = DecodeChar(cursor);
        if (decoded == 0)
            break;
        result.AppendChar(decoded);
    }
    return result;
}

String String::ToLower() const
{
    String lower(*this);
    // Bytes of multi-byte characters lie outside A-Z, and each change is one byte for one, so the
    // copied length and count stay valid.
    for (uint32_t i = 0; i < lower.m_length; ++i) {
        if (lower.m_data[i] >= 'A' && lower.m_data[i] <= 'Z')
            lower.m_data[i] = static_cast<char>(lower.m_data[i] + ('a' - 'A'));
    }
    return lower;
}

// The skip flag applies to pieces closed by a separator, not to the last one: "a,,b" split at
// commas gives a and b when skipping, but "a," gives a and an empty string.
void String::Split(uint32_t _separator, Collection<String*>& _parts, bool _skipEmpty) const
{
    _parts.Clear();
    String piece;
    const char* cursor = m_data;
    for (uint32_t decoded = DecodeChar(cursor); decoded != 0; decoded = DecodeChar(cursor)) {
        if (decoded != _separator) {
            piece.AppendChar(decoded);
        } else if (!(piece.IsEmpty() && _skipEmpty)) {
            _parts.Add(new String(piece));
            piece = Empty;
        }
    }
    _parts.Add(new String(piece));
}

void String::SplitLines(Collection<String>& _lines, bool _skipEmpty) const
{
    _lines.Clear();
    String line;
    uint32_t previous = 0;
    const char* cursor = m_data;
    for (uint32_t decoded = DecodeChar(cursor); decoded != 0; previous = decoded, decoded = DecodeChar(cursor)) {
        if (decoded != '\n' && decoded != '\r') {
            // The previous character decides whether a line feed ends a line of its own. In
            // "a\r\nb" the carriage return adds a, and the line feed after it is passed over
            // instead of adding an empty line.
            line.AppendChar(decoded);
        } else if (!(decoded == '\n' && previous == '\r')) {
            if (!(_skipEmpty && line.IsEmpty()))
                _lines.Add(line);
            line = Empty;
        }
    }
    if (!line.IsEmpty())
        _lines.Add(line);
}

bool String::operator==(const String& _other) const
{
    return m_length == _other.m_length && StrEqual(m_data, _other.m_data);
}

bool String::operator==(const char* _text) const { return StrEqual(m_data, _text != nullptr ? _text : ""); }

int32_t String::Compare(const String& _a, const String& _b) { return StrCompare(_a.m_data, _b.m_data); }

String String::FromInt(int32_t _value)
{
    // The longest result, -2147483648, has 11 characters and needs one byte more for the
    // terminator.
    char text[12];
    return String(IntToString(_value, text, 10));
}

} // namespace Kelvane::Engine
