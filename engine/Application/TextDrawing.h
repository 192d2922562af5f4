#pragma once
#include "engine/Core/Matrix.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {

class Font;
class GlyphBuffer;
class Texture;
struct GlyphPage;

// Drawing of laid-out text in a bitmap font, for the nodes that show text.

// The font's page texture among the running application's assets; null without
// a font or an application, or while the page's pack is not loaded.
Texture* GetFontPageTexture(Font* _font);
// Where the font's page lies in that texture, with the inset; false while it is not loaded.
bool FindGlyphPage(Font* _font, uint32_t _inset, GlyphPage& _page);
// Queues the glyphs as one draw of quads on the page texture, placed by the world transform
// and moved by the offset, on whole pixels. Texts past a draw call's index count are cut.
void DrawGlyphs(GlyphBuffer& _glyphs, Texture& _page, const Mtx44& _world, const Vec2& _offset);

} // namespace Kelvane::Engine
