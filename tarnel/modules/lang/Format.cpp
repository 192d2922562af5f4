/*
 * Expands patterns such as "{0,0.00}" into text. format walks the pattern, lets Argument::render
 * turn a placeholder's value into text and collects the pieces in an Output bounded by the
 * caller's buffer. The size it returns includes the terminating zero, and a size above the
 * buffer's means the text was cut; toString repeats with doubled buffers until it fits. A bad
 * placeholder throws FormatException.
 */
#include "tarnel/modules/lang/Format.h"

#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/lang/Text.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace lang {

namespace {

// Conversions toward zero that saturate at the ends of the range, so any number
// prints without undefined behaviour (-1 as hexadecimal prints "0").
uint32_t toUnsigned32(double _number)
{
    // Written as a negation so that NaN, for which the comparison is false, lands here too.
    if (!(_number > 0.0))
        return 0;
    if (_number >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(_number);
}

int32_t toSigned32(double _number)
{
    if (std::isnan(_number))
        return 0;
    if (_number <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    if (_number >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(_number);
}

// Writes into the caller's buffer and keeps counting past its end.
class Output {
public:
    Output(char* _buffer, std::size_t _size) : m_buffer(_buffer), m_size(_size) {}

    // False once the buffer is full: rendering stops there.
    bool put(std::string_view _text)
    {
        // Nothing may be put after a false return: m_length can then exceed m_size, and this
        // difference would wrap.
        const std::size_t room = m_size - m_length;
        std::memcpy(m_buffer + m_length, _text.data(), std::min(room, _text.size()));
        m_length += _text.size();
        // Equality counts as full because the zero needs a byte: with size 4, "abc" fits, while
        // "abcd" is cut to "abc" and overflowed() gives 5.
        if (m_length < m_size)
            return true;
        m_buffer[m_size - 1] = '\0';
        return false;
    }

    std::size_t overflowed() const { return m_length + 1; }

    std::size_t finish()
    {
        m_buffer[m_length] = '\0';
        return m_length + 1;
    }

private:
    char* m_buffer;
    std::size_t m_size;
    std::size_t m_length = 0;
};

[[noreturn]] void fail(const char* _message, const std::string& _pattern, std::size_t _position)
{
    // The faulty pattern goes in as an argument, which is copied and not parsed, so its braces
    // cannot fail a second time here.
    throw FormatException(Format(_message, _pattern, _position));
}

} // namespace

std::string Format::Argument::render(std::string_view _argumentPattern) const
{
    if (m_kind != Number)
        return m_text;

    // The first x, X, d or i decides at once. Otherwise zeros and hashes are counted: "000" prints
    // 7 as "007", "#.##" prints 3.14159 as "3.14", and a pattern without digits falls back to %g.
    bool inFraction = false;
    bool digitPatternSeen = false;
    int integerWidth = 0;
    int fractionDigits = 0;
    for (const char c : _argumentPattern) {
        switch (c) {
        case 'x':
            return printToString("%x", toUnsigned32(m_number));
        case 'X':
            return printToString("%X", toUnsigned32(m_number));
        case 'd':
        case 'i':
            return printToString("%d", toSigned32(m_number));
        case '.':
            inFraction = true;
            break;
        case '0':
            if (inFraction) {
                ++fractionDigits;
            } else {
                ++integerWidth;
                digitPatternSeen = true;
            }
            break;
        case '#':
            if (inFraction)
                ++fractionDigits;
            else
                digitPatternSeen = true;
            break;
        default:
            break;
        }
    }
    if (fractionDigits == 0 && !digitPatternSeen)
        return printToString("%g", m_number);
    if (integerWidth < 1)
        return printToString("%.*f", fractionDigits, m_number);
    return printToString("%0*.*f", integerWidth, fractionDigits, m_number);
}

std::size_t Format::format(char* _buffer, std::size_t _size) const
{
    if (_size == 0)
        return 1;
    Output output(_buffer, _size);
    const std::string& pattern = m_pattern;
    const std::size_t length = pattern.size();
    std::size_t i = 0;
    while (i < length) {
        const char c = pattern[i];
        if (c == '\\') {
            if (i + 1 < length && !output.put(std::string_view(&pattern[i + 1], 1)))
                return output.overflowed();
            // A backslash at the very end is dropped: i steps past length, which ends the loop.
            i += 2;
            continue;
        }
        if (c != '{' || i + 1 == length) {
            if (!output.put(std::string_view(&pattern[i], 1)))
                return output.overflowed();
            ++i;
            continue;
        }
        const std::size_t start = i + 1;
        const std::size_t close = pattern.find('}', start);
        if (close == std::string::npos)
            fail("Failed to format \"{0}\", '}' not found after {1}", pattern, start);
        if (close == start)
            fail("Failed to format \"{0}\", argument index not found at {1}", pattern, start);
        if (pattern[start] < '0' || pattern[start] > '9')
            fail("Failed to format \"{0}\", digit expected at {1}", pattern, start);
        // The index is one digit: "{12}" means argument 1 with the pattern "2".
        const int64_t index = pattern[start] - '0';
        if (index >= m_argumentCount)
            fail("Failed to format \"{0}\", invalid argument index at {1}", pattern, start);
        // The comma is optional: "{0,x}" and "{0x}" both pass on "x", and 255 prints as "ff".
        std::size_t argumentPattern = start + 1;
        if (argumentPattern < close && pattern[argumentPattern] == ',')
            ++argumentPattern;
        const std::string rendered = m_arguments[static_cast<std::size_t>(index)].render(
            std::string_view(pattern).substr(argumentPattern, close - argumentPattern));
        if (!output.put(rendered))
            return output.overflowed();
        i = close + 1;
    }
    return output.finish();
}

std::string Format::toString() const
{
    std::vector<char> buffer(512);
    std::size_t needed = format(buffer.data(), buffer.size());
    // needed is only a lower bound, since rendering stops at a full buffer, hence doubling instead
    // of resizing to it. Plain text of 1000 characters gives 513 in the first round, then fits
    // into 1024 and gives 1001.
    while (needed > buffer.size()) {
        buffer.resize(buffer.size() * 2);
        needed = format(buffer.data(), buffer.size());
    }
    return std::string(buffer.data(), needed - 1);
}

} // namespace lang
