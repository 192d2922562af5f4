#pragma once
#include "engine/Collections/Map.h"

#include <cstdint>

namespace Kelvane::Engine {

class AssetManager;
class Object;

// One character's rectangle on the font's page and how it sits on the pen.
struct Glyph {
    int32_t id;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t xOffset;
    int32_t yOffset; // y grows downwards
    int32_t xAdvance;
};

// A bitmap font: glyphs by code point on one page image. Every font a label
// uses has a glyph for '0', whose height is the line height.
class Font {
public:
    explicit Font(uint32_t _pageId) : m_PageId(_pageId) {}
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // A code point already present keeps its first glyph.
    void AddGlyph(int32_t _id, int32_t _x, int32_t _y, int32_t _width, int32_t _height, int32_t _xOffset,
                  int32_t _yOffset, int32_t _xAdvance);
    // The glyph of exactly this code point, or null.
    const Glyph* GetGlyph(uint64_t _code) const;
    const Glyph* FindGlyph(uint64_t _code) const { return GetGlyph(_code); }

    // Kerning of a pair of 16-bit characters; the first amount given stays.
    // Layout does not apply it.
    void AddKerning(uint16_t _first, uint16_t _second, int32_t _amount);
    int32_t GetKerning(uint16_t _first, uint16_t _second) const;

    uint32_t GetPageId() const { return m_PageId; }
    // The page image among the loaded assets (a texture region), remembered;
    // null while the page's pack is not loaded.
    Object* GetPageRegion(const AssetManager& _assets);
    Object* GetCachedPage() const { return m_pPage; }

private:
    Object* m_pPage = nullptr;
    uint32_t m_PageId;
    Map<uint64_t, Glyph*> m_Glyphs;
    Map<uint32_t, int32_t> m_Kerning; // first << 16 | second
};

} // namespace Kelvane::Engine
