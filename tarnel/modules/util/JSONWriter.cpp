/*
 * Builds JSON text in one string while a caller walks a value through it. Each scalar and each
 * opening bracket first goes through writeKey(), which puts the comma, line break and member name
 * in front. The back of m_levels decides whether a comma and a name are due, and the depth of that
 * stack gives the indentation. An end call pops what its begin call pushed, so the two must be
 * paired.
 */
#include "tarnel/modules/util/JSONWriter.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/UTFConverter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace util {

JSONWriter::JSONWriter(int _pretty) : m_pretty(_pretty), m_levels{{Kind::TopLevel, true}} {}

void JSONWriter::newLine()
{
    m_text += '\n';
    // The TopLevel entry counts for no tab: in an array inside an object the stack holds three
    // levels, giving two tabs.
    m_text.append(m_levels.size() - 1, '\t');
}

void JSONWriter::writeKey(const std::string& _name)
{
    Level& level = m_levels.back();
    // A first element needs no line break here, because begin() has already started its line.
    if (!level.first) {
        m_text += ',';
        if (m_pretty != 0)
            newLine();
    }
    level.first = false;
    // An object member with an empty name still gets its "" key, since JSON allows no object
    // element without one.
    if (level.kind != Kind::Object && _name.empty())
        return;
    m_text += '"';
    escape(_name);
    m_text += "\":";
    if (m_pretty != 0)
        m_text += ' ';
}

void JSONWriter::escapeUnit(char16_t _unit)
{
    static const char kHex[] = "0123456789ABCDEF";
    switch (_unit) {
    case u'\b': m_text += "\\b"; break;
    case u'\t': m_text += "\\t"; break;
    case u'\n': m_text += "\\n"; break;
    case u'\f': m_text += "\\f"; break;
    case u'\r': m_text += "\\r"; break;
    case u'\\': m_text += "\\\\"; break;
    case u'"': m_text += "\\\""; break;
    default:
        if (_unit >= 0x20 && _unit <= 0x7E) {
            m_text += static_cast<char>(_unit);
        } else {
            const char escaped[] = {'\\', 'u', kHex[(_unit >> 12) & 0xF], kHex[(_unit >> 8) & 0xF],
                                    kHex[(_unit >> 4) & 0xF], kHex[_unit & 0xF]};
            m_text.append(escaped, sizeof(escaped));
        }
    }
}

void JSONWriter::escape(const std::string& _text)
{
    static const lang::UTFConverter utf8(lang::UTFConverter::Utf8);
    const char* at = _text.data();
    const char* const end = at + _text.size();
    while (at != end) {
        // Runs of printable ASCII, the common case, go in whole.
        const char* const run = std::find_if(at, end, [](char _byte) {
            // Bytes from 0x80 up end the run whether char is signed or not: they are either
            // negative or above 0x7E.
            return _byte < 0x20 || _byte > 0x7E || _byte == '"' || _byte == '\\';
        });
        m_text.append(at, run);
        at = run;
        if (at == end)
            break;
        std::size_t consumed = 0;
        char32_t codePoint = 0;
        if (!utf8.decode(at, end, consumed, codePoint)) {
            // The reader takes any bytes: one that is not UTF-8 is kept as it stands,
            // so the text reads back the same instead of losing it (and merging names).
            m_text += *at++;
            continue;
        }
        at += consumed;
        if (codePoint < 0x10000) {
            escapeUnit(static_cast<char16_t>(codePoint));
        } else {
            // Surrogate pair. 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in
            // the same sum: U+1F600 gives 0xD7C0 + 0x7D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            escapeUnit(static_cast<char16_t>(0xD7C0 + (codePoint >> 10)));
            escapeUnit(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        }
    }
}

void JSONWriter::visitNull(const std::string& _name)
{
    writeKey(_name);
    m_text += "null";
}

void JSONWriter::visitBool(const std::string& _name, bool _value)
{
    writeKey(_name);
    m_text += _value ? "true" : "false";
}

void JSONWriter::visitNumber(const std::string& _name, int64_t _integer, double _value)
{
    writeKey(_name);
    if (std::isnan(_value)) {
        m_text += '0';
        return;
    }
    if (std::isinf(_value))
        _value = std::copysign(std::numeric_limits<double>::max(), _value);
    char buffer[32];
    // Above 2^53 a double skips whole numbers: _value 9007199254740992 and _integer
    // 9007199254740993 compare equal as doubles, and the integer's digits are written. Other
    // values get at most 16 significant digits, so 0.1 stays 0.1.
    std::to_chars_result result;
    // The integer field is exact wherever it stands for the same whole number.
    if (std::trunc(_value) == _value && static_cast<double>(_integer) == _value)
        result = std::to_chars(buffer, buffer + sizeof(buffer), _integer);
    else
        result = std::to_chars(buffer, buffer + sizeof(buffer), _value, std::chars_format::general, 16);
    if (result.ec != std::errc()) {
        TARNEL_LOG("JSONWriter", lang::log::Error, "Failed to convert number to string");
        return;
    }
    m_text.append(buffer, result.ptr);
}

void JSONWriter::visitString(const std::string& _name, const std::string& _value)
{
    writeKey(_name);
    m_text += '"';
    escape(_value);
    m_text += '"';
}

void JSONWriter::begin(const std::string& _name, Kind _kind, char _bracket)
{
    writeKey(_name);
    // Comes after writeKey(), which must still see the parent level, and before newLine(), which
    // must count the new one.
    m_levels.push_back({_kind, true});
    m_text += _bracket;
    if (m_pretty != 0)
        newLine();
}

void JSONWriter::end(char _bracket)
{
    // Popped before the line break, so the closing bracket is indented like the parent's elements.
    m_levels.pop_back();
    if (m_pretty != 0)
        newLine();
    m_text += _bracket;
}

void JSONWriter::beginObject(const std::string& _name) { begin(_name, Kind::Object, '{'); }
void JSONWriter::endObject() { end('}'); }
void JSONWriter::beginArray(const std::string& _name) { begin(_name, Kind::Array, '['); }
void JSONWriter::endArray() { end(']'); }

} // namespace util
