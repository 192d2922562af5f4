#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Colour.h"
#include "engine/Core/Matrix.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {

class Font;
struct GlyphPage;

// The geometry of one copy of a text: four corners per character relative to
// the text's origin, their texture coordinates, colours and draw order. Line
// breaks keep their slots at the end of the arrays but are not drawn.
class GlyphBuffer {
public:
    GlyphBuffer(uint32_t _characters, Colour _colour);

    // Lays out the shown text (every character has a glyph, or is a line break).
    void LayOut(const Font& _font, const String& _shown, const GlyphPage& _page);

    // The alpha byte of every vertex; the stored alpha is left as it is.
    void SetAlpha(float _alpha);
    // The colour with r, g and b dimmed by the draw alpha, on every vertex.
    void SetColour(Colour _colour, float _drawAlpha);

    float GetAlpha() const { return m_alpha; }
    void SetStoredAlpha(float _alpha) { m_alpha = _alpha; }
    uint32_t GetVertexCount() const { return m_vertexCount; }
    uint32_t GetDrawCount() const { return m_drawCount; }
    Colour GetColour() const { return m_colour; }

    // The corners placed on screen by _world after moving them by _offset, in whole pixels
    // towards 0. A text drawn where it was drawn last is not placed again.
    const Vec2* PlaceOnScreen(const Mtx44& _world, const Vec2& _offset);

    const Vec2* GetPositions() const { return m_positions.GetItems(); }
    const Vec2* GetScreenPositions() const { return m_screenPositions.GetItems(); }
    const Vec2* GetTexCoords() const { return m_texCoords.GetItems(); }
    const Colour* GetColours() const { return m_colours.GetItems(); }
    const uint16_t* GetIndices() const { return m_indices.GetItems(); }

private:
    Array<Vec2> m_positions;
    Array<Vec2> m_screenPositions;
    Array<Vec2> m_texCoords;
    Array<Colour> m_colours;
    Array<uint16_t> m_indices;
    // What the screen positions were placed with; none until the first placing.
    bool m_placed = false;
    Mtx44 m_placedWorld;
    Vec2 m_placedOffset{0.0f, 0.0f};
    float m_alpha = 0.0f;
    uint32_t m_vertexCount;
    uint32_t m_drawCount;
    Colour m_colour;
};

} // namespace Kelvane::Engine
