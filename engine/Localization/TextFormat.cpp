/*
 * Fills a text in one pass from left to right, copying bytes and replacing conversions. Inserted
 * arguments are not scanned again, so a '%' inside one stays as it is, and the limit is applied
 * once at the end.
 */
#include "engine/Localization/TextFormat.h"

#include <string>

namespace Kelvane::Engine {

namespace {

bool IsArgumentConversion(char _c) { return _c == 's' || _c == 'd' || _c == 'i' || _c == 'u'; }

// Reads "N$" after a '%': the 1-based position, or 0 (cursor unmoved) when there is none.
uint32_t ReadPosition(const char*& _cursor)
{
    const char* p = _cursor;
    uint32_t position = 0;
    // Stopping at 100 keeps the number below 1000, so a long row of digits cannot overflow; the
    // digit left over is then not a '$' and the result is 0.
    while (*p >= '0' && *p <= '9' && position < 100)
        position = position * 10 + uint32_t(*p++ - '0');
    if (p == _cursor || *p != '$' || position == 0)
        return 0;
    _cursor = p + 1;
    return position;
}

// Cuts to the limit without splitting a UTF-8 sequence.
void CutToLimit(std::string& _text)
{
    if (_text.size() <= kFormattedTextLimit)
        return;
    size_t end = kFormattedTextLimit;
    // Looks at the first byte to be dropped. If a two-byte character fills bytes 254 and 255, the
    // end moves back to 254 and the whole character goes.
    while (end > 0 && (uint8_t(_text[end]) & 0xC0) == 0x80)
        --end;
    _text.resize(end);
}

} // namespace

String FillArguments(const String& _format, const String* _arguments, uint32_t _count)
{
    std::string result;
    uint32_t next = 0;
    for (const char* cursor = _format.CStr(); *cursor;) {
        if (*cursor != '%') {
            result += *cursor++;
            continue;
        }
        const char* conversion = cursor + 1;
        if (*conversion == '%') {
            result += '%';
            cursor = conversion + 1;
            continue;
        }
        const uint32_t position = ReadPosition(conversion);
        if (!IsArgumentConversion(*conversion)) {
            // Not ours to interpret: kept as text.
            result += *cursor++;
            continue;
        }
        // Numbered conversions leave the running count alone: "%2$s %s" takes the second argument,
        // then the first.
        const uint32_t index = position ? position - 1 : next++;
        if (index < _count)
            result += _arguments[index].CStr();
        cursor = conversion + 1;
    }
    CutToLimit(result);
    return String(result.c_str());
}

} // namespace Kelvane::Engine
