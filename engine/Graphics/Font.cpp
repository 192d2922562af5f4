#include "engine/Graphics/Font.h"

#include "engine/Graphics/KeyedLookup.h"
#include "engine/Serialisation/AssetManager.h"

namespace Kelvane::Engine {

Font::~Font() { m_Glyphs.DeleteAll(); }

void Font::AddGlyph(int32_t _id, int32_t _x, int32_t _y, int32_t _width, int32_t _height, int32_t _xOffset,
                    int32_t _yOffset, int32_t _xAdvance)
{
    // Keyed by the id widened with its sign, as the files write it.
    const uint64_t code = uint64_t(int64_t(_id));
    if (m_Glyphs.ContainsKey(code))
        return;
    m_Glyphs.Insert(code, new Glyph{_id, _x, _y, _width, _height, _xOffset, _yOffset, _xAdvance});
}

const Glyph* Font::GetGlyph(uint64_t _code) const { return FindRecord(m_Glyphs, _code); }

void Font::AddKerning(uint16_t _first, uint16_t _second, int32_t _amount)
{
    m_Kerning.Insert(uint32_t(_first) << 16 | _second, _amount);
}

int32_t Font::GetKerning(uint16_t _first, uint16_t _second) const
{
    int32_t amount = 0;
    m_Kerning.TryGetValue(uint32_t(_first) << 16 | _second, amount);
    return amount;
}

Object* Font::GetPageRegion(const AssetManager& _assets)
{
    // Only the page's own id: a neighbouring asset is never taken for it.
    m_pPage = _assets.GetAsset(m_PageId);
    return m_pPage;
}

} // namespace Kelvane::Engine
