/*
 * Converts between numbers and text, splits and lower-cases text, and formats printf-style into
 * strings. All the formatting ends in vprintTo, which measures and writes in at most two passes;
 * the toString overloads, printTo, printToString and the messages of parseUnsigned's exceptions
 * rely on it.
 */
#include "tarnel/modules/lang/Text.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace lang {

std::string toString(int32_t _value) { return printToString("%d", _value); }
std::string toString(long _value) { return printToString("%ld", _value); }
std::string toString(long long _value) { return printToString("%lld", _value); }
std::string toString(unsigned long _value) { return printToString("%lu", _value); }

uint64_t parseUnsigned(const std::string& _text, std::size_t* _used, int _base)
{
    const char* begin = _text.c_str();
    char* end = nullptr;
    // strtoull does not clear errno on success, so an old ERANGE would otherwise look like an
    // overflow.
    errno = 0;
    const unsigned long long value = std::strtoull(begin, &end, _base);
    if (end == begin)
        throw std::invalid_argument(printToString("could not convert '%s' to number", begin));
    if (errno == ERANGE)
        throw std::out_of_range(printToString("data type cannot represent '%s'", begin));
    // Trailing text is no error: "12ab" in base 10 returns 12 and sets *_used to 2.
    if (_used != nullptr)
        *_used = static_cast<std::size_t>(end - begin);
    return value;
}

std::string toLower(std::string_view _text)
{
    std::string lower(_text);
    // Negative char values are outside what tolower accepts, hence the cast to unsigned char.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::vector<std::string> split(std::string_view _text, std::string_view _separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t found = _text.find(_separator); found != std::string_view::npos;
         found = _text.find(_separator, start)) {
        // "a,,b" split at "," gives "a", "" and "b".
        pieces.emplace_back(_text.substr(start, found - start));
        start = found + _separator.size();
    }
    pieces.emplace_back(_text.substr(start));
    return pieces;
}

int vprintTo(std::string& _target, const char* _format, va_list _arguments)
{
    va_list again;
    va_copy(again, _arguments);
    int length = std::vsnprintf(_target.data(), _target.size(), _format, _arguments);
    // An equal length also needs the second pass, since the terminator takes one more byte. An
    // empty target printing 42 measures 2, grows to 3, is written, then cut back to 2.
    if (length >= 0 && static_cast<std::size_t>(length) >= _target.size()) {
        try {
            _target.resize(static_cast<std::size_t>(length) + 1);
        } catch (const std::bad_alloc&) {
            va_end(again);
            return -1;
        }
        length = std::vsnprintf(_target.data(), _target.size(), _format, again);
    }
    va_end(again);
    // Drops the terminator, or on a formatting error leaves the target empty.
    _target.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    return length;
}

int printTo(std::string& _target, const char* _format, ...)
{
    va_list arguments;
    va_start(arguments, _format);
    const int length = vprintTo(_target, _format, arguments);
    va_end(arguments);
    return length;
}

std::string printToString(const char* _format, ...)
{
    std::string text;
    va_list arguments;
    va_start(arguments, _format);
    vprintTo(text, _format, arguments);
    va_end(arguments);
    return text;
}

} // namespace lang
