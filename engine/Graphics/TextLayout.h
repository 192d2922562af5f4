#pragma once
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {

class Font;

// What a text takes in a font. Lines are as tall as the font's '0'; the top
// offset is the smallest glyph y offset, by which the text's ink starts lower.
struct TextMetrics {
    Vec2 size{0.0f, 0.0f};
    int32_t topOffset = 0;
    // The text without the characters the font lacks; line breaks kept.
    String shown;
};

TextMetrics MeasureText(const Font& _font, const String& _text);

// Lines of laid-out text are 1.5 heights of the font's '0' apart.
int32_t LineAdvance(const Font& _font);

// Where a font's page lies in its texture, for the glyphs' texture coordinates:
// the page's origin in texture pixels and the texture's left shifts that turn
// texture pixels into units of 1/4096 of the texture.
struct GlyphPage {
    int32_t originX = 0;
    int32_t originY = 0;
    uint32_t shiftX = 0;
    uint32_t shiftY = 0;
    uint32_t inset = 0; // pulls the coordinates in against bleeding from neighbours
};

} // namespace Kelvane::Engine
