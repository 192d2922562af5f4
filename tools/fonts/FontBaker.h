#pragma once
#include "tools/content/ImageFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Tools {

// One glyph as the fonts file records it: its box on the page and how it sits
// on the pen (y grows downwards from the top of the line).
struct BakedGlyph {
    uint32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t xAdvance = 0;
};

struct BakedKerning {
    uint32_t first = 0;
    uint32_t second = 0;
    int32_t amount = 0;
};

// A font of one pixel size with its page: white RGBA, coverage in alpha.
struct BakedFont {
    uint32_t fontId = 0;
    uint32_t pageRegionId = 0;
    uint32_t pageTextureId = 0;
    std::vector<BakedGlyph> glyphs;
    std::vector<BakedKerning> kerning;
    Image page;
};

// Renders glyphs of one outline font file with FreeType and packs them onto a page.
class FontBaker {
public:
    FontBaker();
    ~FontBaker();
    FontBaker(const FontBaker&) = delete;
    FontBaker& operator=(const FontBaker&) = delete;

    bool Open(const std::string& _fontPath, std::string& _error);
    // Characters the font lacks are left out; the digit '0' must be there, since
    // its height is the line height of every label.
    bool Bake(uint32_t _fontId, uint32_t _pixelSize, const std::vector<uint32_t>& _characters, BakedFont& _font,
              std::string& _error);

    // The page ids of a font: derived from its id so every font gets its own.
    static uint32_t PageRegionId(uint32_t _fontId);
    static uint32_t PageTextureId(uint32_t _fontId);

private:
    struct Library;
    Library* m_library;
};

} // namespace Kelvane::Tools
