/*
 * Renders characters of one font face with FreeType into a page image, glyph boxes and kerning
 * pairs. Open must succeed before Bake, which can then run repeatedly at different sizes on the
 * same face. Bake first renders and measures the glyphs, then packs their pictures, and last
 * corrects each box for the trimmed margin and for the top of the '0' glyph. Characters without
 * visible pixels skip the packer but keep their advance.
 */
#include "tools/fonts/FontBaker.h"

#include "tools/content/AtlasPacker.h"
#include "tools/content/ContentIds.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace Kelvane::Tools {

// Defined here so that the header does not need FreeType. Null handles mean not started and no
// font open.
struct FontBaker::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace {

// The rendered bitmap as white RGBA with the coverage in alpha; false when nothing shows.
bool ToImage(const FT_Bitmap& _bitmap, Image& _image)
{
    _image = Image(_bitmap.width, _bitmap.rows, 4);
    bool any = false;
    for (uint32_t y = 0; y < _bitmap.rows; ++y) {
        // Pitch is the distance in bytes between rows, which may be more than the width.
        const uint8_t* row = _bitmap.buffer + int64_t(y) * _bitmap.pitch;
        for (uint32_t x = 0; x < _bitmap.width; ++x) {
            uint8_t* pixel = _image.At(x, y);
            // Fully transparent pixels are white too, so smooth scaling does not mix a dark rim
            // into the letters.
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = row[x];
            any = any || row[x] != 0;
        }
    }
    return any;
}

} // namespace

FontBaker::FontBaker() : m_library(new Library()) {}

FontBaker::~FontBaker()
{
    // The face goes first: FT_Done_FreeType also destroys the faces of its library, and releasing
    // one afterwards would use freed memory.
    if (m_library->face)
        FT_Done_Face(m_library->face);
    if (m_library->library)
        FT_Done_FreeType(m_library->library);
    delete m_library;
}

// The differing text before the id makes the region and texture hashes of one font come from
// different input.
uint32_t FontBaker::PageRegionId(uint32_t _fontId) { return Fnv1a("font page region " + HexId(_fontId)); }

uint32_t FontBaker::PageTextureId(uint32_t _fontId) { return Fnv1a("font page texture " + HexId(_fontId)); }

bool FontBaker::Open(const std::string& _fontPath, std::string& _error)
{
    // The library starts on the first call and is shared by later ones; only the face is replaced.
    if (!m_library->library && FT_Init_FreeType(&m_library->library) != 0) {
        _error = "FreeType cannot start";
        return false;
    }
    if (m_library->face) {
        FT_Done_Face(m_library->face);
        // Cleared so that, if the next load fails, no released handle stays behind for Bake or the
        // destructor.
        m_library->face = nullptr;
    }
    if (FT_New_Face(m_library->library, _fontPath.c_str(), 0, &m_library->face) != 0) {
        _error = _fontPath + ": not a font FreeType can read";
        return false;
    }
    return true;
}

bool FontBaker::Bake(uint32_t _fontId, uint32_t _pixelSize, const std::vector<uint32_t>& _characters,
                     BakedFont& _font, std::string& _error)
{
    FT_Face face = m_library->face;
    if (!face) {
        _error = "no font open";
        return false;
    }
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(face, 0, _pixelSize) != 0) {
        _error = "the font has no size " + std::to_string(_pixelSize);
        return false;
    }
    _font = BakedFont();
    _font.fontId = _fontId;
    _font.pageRegionId = PageRegionId(_fontId);
    _font.pageTextureId = PageTextureId(_fontId);
    // FreeType metrics here are in 64ths of a pixel; the shift rounds down, so 1000 becomes 15.
    const int32_t ascender = int32_t(face->size->metrics.ascender >> 6);

    AtlasPacker packer;
    // BakedGlyph has no field for a turned box, so glyphs must stay upright.
    packer.SetRotation(false);
    std::vector<size_t> packedGlyphs; // glyph index of each picture given to the packer
    for (uint32_t code : _characters) {
        // Index 0 is the font's missing-glyph box, which would otherwise be baked as if it were
        // the character.
        if (FT_Get_Char_Index(face, code) == 0 || FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        BakedGlyph glyph;
        glyph.id = code;
        glyph.xOffset = slot->bitmap_left;
        // bitmap_top counts upwards from the baseline and yOffset downwards from the ascender:
        // with an ascender of 30 and a top of 22 the glyph starts 8 rows down.
        glyph.yOffset = ascender - slot->bitmap_top;
        glyph.xAdvance = int32_t(slot->advance.x >> 6);
        Image picture;
        if (ToImage(slot->bitmap, picture)) {
            packer.Add(code, picture);
            // Taken before the glyph is appended, so the current size is the index it will get.
            packedGlyphs.push_back(_font.glyphs.size());
        } else {
            glyph.xOffset = glyph.yOffset = 0;
        }
        _font.glyphs.push_back(glyph);
    }
    // The search for '0' further down is dereferenced without a test and relies on this check.
    if (std::none_of(_font.glyphs.begin(), _font.glyphs.end(), [](const BakedGlyph& _g) { return _g.id == '0'; })) {
        _error = "the font has no glyph for '0'";
        return false;
    }

    AtlasPacker::Packed packed;
    if (!packer.Pack(_font.pageTextureId, packed, _error))
        return false;
    for (size_t i = 0; i < packed.regions.size(); ++i) {
        // The packer trims transparent borders: the box moves by what was cut.
        const RegionRecord& region = packed.regions[i];
        // Regions are matched by position, so they must come back in the order the pictures were
        // added.
        BakedGlyph& glyph = _font.glyphs[packedGlyphs[i]];
        glyph.x = region.x;
        glyph.y = region.y;
        glyph.width = region.width;
        glyph.height = region.height;
        glyph.xOffset += region.offsetX;
        glyph.yOffset += region.offsetY;
    }
    // The line's top is the digits' top: a label centres the box from its tallest letter to the
    // baseline, which holds only when the '0' glyph starts the line.
    const auto zero = std::find_if(_font.glyphs.begin(), _font.glyphs.end(), [](const BakedGlyph& _g) { return _g.id == '0'; });
    // Copied first, because the loop also changes the '0' glyph. If '0' starts at 8 and another
    // letter at 7, they end at 0 and -1. Blank glyphs stay at 0.
    const int32_t lineTop = zero->yOffset;
    for (BakedGlyph& glyph : _font.glyphs) {
        if (glyph.width > 0)
            glyph.yOffset -= lineTop;
    }
    _font.page = std::move(packed.atlas);

    if (FT_HAS_KERNING(face)) {
        for (const BakedGlyph& left : _font.glyphs) {
            for (const BakedGlyph& right : _font.glyphs) {
                // Only pairs of characters up to '~' are tried, which bounds the pair count for
                // large character sets.
                if (left.id > 0x7E || right.id > 0x7E)
                    continue;
                FT_Vector delta;
                // FT_KERNING_DEFAULT gives scaled, grid-fitted distances in 64ths: -128 is stored
                // as -2, and pairs without a shift are left out.
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left.id), FT_Get_Char_Index(face, right.id),
                                   FT_KERNING_DEFAULT, &delta) == 0
                    && (delta.x >> 6) != 0)
                    _font.kerning.push_back({left.id, right.id, int32_t(delta.x >> 6)});
            }
        }
    }
    return true;
}

} // namespace Kelvane::Tools
