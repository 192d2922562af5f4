/*
 * Measures a text in one pass, summing advances line by line, and gives the distance between
 * lines.
 */
#include "engine/Graphics/TextLayout.h"

#include "engine/Graphics/Font.h"

namespace Kelvane::Engine {

TextMetrics MeasureText(const Font& _font, const String& _text)
{
    TextMetrics metrics;
    if (_text.IsEmpty())
        return metrics;
    // The font must have a '0', whose height and offset are used unchecked.
    const Glyph* zero = _font.GetGlyph('0');
    metrics.topOffset = zero->yOffset;
    int32_t widest = 0;
    int32_t width = 0;
    int32_t breaks = 0;
    for (const char* cursor = _text.CStr(); *cursor;) {
        const uint32_t code = String::DecodeChar(cursor);
        if (code == '\n') {
            widest = width > widest ? width : widest;
            width = 0;
            ++breaks;
            metrics.shown.AppendChar(code);
            continue;
        }
        const Glyph* glyph = _font.GetGlyph(code);
        if (!glyph)
            continue;
        metrics.shown.AppendChar(code);
        metrics.topOffset = glyph->yOffset < metrics.topOffset ? glyph->yOffset : metrics.topOffset;
        width += glyph->xAdvance;
    }
    // The last line ends without a break, so its width is compared here.
    metrics.size.x = float(width > widest ? width : widest);
    // One break, a height of 20 and a top offset of 3 give 2 * 20 - 3 = 37.
    metrics.size.y = float((breaks + 1) * zero->height - metrics.topOffset);
    return metrics;
}

int32_t LineAdvance(const Font& _font) { return int32_t(1.5f * float(_font.GetGlyph('0')->height)); }

} // namespace Kelvane::Engine
