/*
 * Resolves a font's page to a texture and queues glyph quads on it. FindGlyphPage builds on
 * GetFontPageTexture, and DrawGlyphs takes the texture from its caller.
 */
#include "engine/Application/TextDrawing.h"

#include "engine/Application/Application.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/Font.h"
#include "engine/Graphics/GlyphBuffer.h"
#include "engine/Graphics/TextLayout.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"

namespace Kelvane::Engine {

namespace {

constexpr uint32_t kTextMaterial = 1;
// Index counts of a draw call are kept in 11 bits: longer texts are cut there.
constexpr uint32_t kMaxDrawnIndices = DrawCall::kMaxIndexCount & ~3u;

} // namespace

Texture* GetFontPageTexture(Font* _font)
{
    if (!_font || !Application::s_current)
        return nullptr;
    Object* page = _font->GetPageRegion(Application::s_current->GetAssetManager());
    if (!IsInstanceOf<TextureRegion>(page))
        return nullptr;
    return static_cast<TextureRegion*>(page)->GetTexture();
}

bool FindGlyphPage(Font* _font, uint32_t _inset, GlyphPage& _page)
{
    Texture* texture = GetFontPageTexture(_font);
    if (!texture)
        return false;
    // The lookup above must come first: it asks the font for the page and checks its type, which
    // this unchecked cast relies on.
    const auto* region = static_cast<const TextureRegion*>(_font->GetCachedPage());
    // Both operands are made signed before subtracting, so an offset beyond the position gives a
    // negative origin: 2 minus 5 is -3, not a huge unsigned number.
    _page.originX = int32_t(region->m_x) - int32_t(region->m_offsetX);
    _page.originY = int32_t(region->m_y) - int32_t(region->m_offsetY);
    _page.shiftX = texture->GetUVShiftX();
    _page.shiftY = texture->GetUVShiftY();
    _page.inset = _inset;
    return true;
}

void DrawGlyphs(GlyphBuffer& _glyphs, Texture& _page, const Mtx44& _world, const Vec2& _offset)
{
    const uint32_t vertices = _glyphs.GetVertexCount();
    const Vec2* screen = _glyphs.PlaceOnScreen(_world, _offset);
    DrawCall* call = DrawCall::Add();
    call->Init(_page.GetMaterial(kTextMaterial), DrawCall::kPrimitiveQuads, _world[11]);
    call->colours = _glyphs.GetColours();
    call->uvs = _glyphs.GetTexCoords();
    Vec2* target = call->AllocPositions(vertices);
    if (!target) {
        // The call is already queued at this point, so it is taken back rather than left without
        // positions.
        DrawCall::RemoveLast();
        return;
    }
    for (uint32_t i = 0; i < vertices; ++i)
        target[i] = screen[i];
    const uint32_t drawn = _glyphs.GetDrawCount();
    // The limit is rounded down to a multiple of four, so a cut falls between quads: 2047 would
    // become 2044.
    call->SetIndices(_glyphs.GetIndices(), drawn < kMaxDrawnIndices ? drawn : kMaxDrawnIndices);
}

} // namespace Kelvane::Engine
