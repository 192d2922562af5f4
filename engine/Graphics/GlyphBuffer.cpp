/*
 * Turns a text into arrays of quad corners, texture coordinates, colours and indices that a draw
 * can read directly. The constructor sizes the arrays once and the other methods overwrite them in
 * place. Layout fills corners relative to the text's origin; placing transforms these into a
 * second array, so moving a text needs no new layout. Colour and alpha changes touch the colour
 * array alone.
 */
#include "engine/Graphics/GlyphBuffer.h"

#include "engine/Graphics/Font.h"
#include "engine/Graphics/TextLayout.h"

#include <bit>
#include <cmath>

namespace Kelvane::Engine {

namespace {

// A shifted page coordinate of 4096 becomes texture coordinate 1.0.
constexpr float kUnit = 1.0f / 4096.0f;

template <typename T>
void Fill(Array<T>& _array, uint32_t _count, const T& _value)
{
    _array.SetCapacity(_count);
    for (uint32_t i = 0; i < _count; ++i)
        _array.Add(_value);
}

// Unlike ==, this tells 0.0 from -0.0 and matches a NaN with the same bits.
bool SameBits(const float* _a, const float* _b, uint32_t _count)
{
    for (uint32_t i = 0; i < _count; ++i) {
        if (std::bit_cast<uint32_t>(_a[i]) != std::bit_cast<uint32_t>(_b[i]))
            return false;
    }
    return true;
}

} // namespace

GlyphBuffer::GlyphBuffer(uint32_t _characters, Colour _colour)
    : m_vertexCount(_characters * 4)
    , m_drawCount(_characters * 4)
    , m_colour(_colour)
{
    Fill(m_positions, m_vertexCount, Vec2(0.0f, 0.0f));
    Fill(m_screenPositions, m_vertexCount, Vec2(0.0f, 0.0f));
    Fill(m_texCoords, m_vertexCount, Vec2(0.0f, 0.0f));
    Fill(m_colours, m_vertexCount, m_colour);
    Fill(m_indices, m_vertexCount, uint16_t(0));
}

void GlyphBuffer::LayOut(const Font& _font, const String& _shown, const GlyphPage& _page)
{
    // New corners make the old screen positions stale even when the matrix and offset stay the
    // same.
    m_placed = false;
    const int32_t lineAdvance = LineAdvance(_font);
    const float e = float(_page.inset) * kUnit;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t i = 0;
    for (const char* cursor = _shown.CStr(); *cursor && i + 4 <= m_vertexCount;) {
        const uint32_t code = String::DecodeChar(cursor);
        if (code == '\n') {
            x = 0;
            y += lineAdvance;
            // A break takes no slot, as i stays put: "A\nB" has 12 vertices, B fills 4 to 7 and
            // the draw count drops to 8.
            m_drawCount -= 4;
            continue;
        }
        const Glyph& g = *_font.GetGlyph(code);
        const int32_t left = x + g.xOffset;
        const int32_t top = y + g.yOffset;
        m_positions[i] = Vec2(float(left), float(top));
        m_positions[i + 1] = Vec2(float(left + g.width), float(top));
        m_positions[i + 2] = Vec2(float(left), float(top + g.height));
        m_positions[i + 3] = Vec2(float(left + g.width), float(top + g.height));

        // With g.x 10, originX 6, shiftX 2 and no inset: 16 << 2 is 64, and 64 / 4096 gives
        // 0.015625. The inset moves both edges inwards.
        const float u0 = (float((g.x + _page.originX) << _page.shiftX) + e) * kUnit;
        const float u1 = (float((g.x + _page.originX + g.width) << _page.shiftX) - e) * kUnit;
        const float v0 = (float((g.y + _page.originY) << _page.shiftY) + e) * kUnit;
        const float v1 = (float((g.y + _page.originY + g.height) << _page.shiftY) - e) * kUnit;
        m_texCoords[i] = Vec2(u0, v0);
        m_texCoords[i + 1] = Vec2(u1, v0);
        m_texCoords[i + 2] = Vec2(u0, v1);
        m_texCoords[i + 3] = Vec2(u1, v1);

        // Walks round the quad's edge: top-left, bottom-left, bottom-right, top-right.
        m_indices[i] = uint16_t(i);
        m_indices[i + 1] = uint16_t(i + 2);
        m_indices[i + 2] = uint16_t(i + 3);
        m_indices[i + 3] = uint16_t(i + 1);
        x += g.xAdvance;
        i += 4;
    }
}

const Vec2* GlyphBuffer::PlaceOnScreen(const Mtx44& _world, const Vec2& _offset)
{
    // Compared bit for bit, so a placing skipped is one that would give the same bits.
    const float offset[2] = {_offset.x, _offset.y};
    const float placedOffset[2] = {m_placedOffset.x, m_placedOffset.y};
    if (m_placed && SameBits(m_placedWorld.GetData(), _world.GetData(), 16) && SameBits(placedOffset, offset, 2))
        return m_screenPositions.GetItems();
    for (uint32_t i = 0; i < m_vertexCount; ++i) {
        const Vec2 p = _world.TransformPoint(Vec2(m_positions[i].x + _offset.x, m_positions[i].y + _offset.y));
        m_screenPositions[i] = Vec2(std::trunc(p.x), std::trunc(p.y));
    }
    m_placed = true;
    m_placedWorld = _world;
    m_placedOffset = _offset;
    return m_screenPositions.GetItems();
}

void GlyphBuffer::SetAlpha(float _alpha)
{
    // Truncates, so 0.5 gives 127; _alpha must lie in 0 to 1 to fit the byte.
    const uint8_t a = uint8_t(int32_t(_alpha * 255.0f));
    for (Colour& colour : m_colours)
        colour.a = a;
}

// Replaces whole colours, alpha byte included, so an alpha set earlier through SetAlpha is lost
// and must be set again afterwards.
void GlyphBuffer::SetColour(Colour _colour, float _drawAlpha)
{
    m_alpha = _drawAlpha;
    m_colour = _colour.Scaled(_drawAlpha);
    for (Colour& colour : m_colours)
        colour = m_colour;
}

} // namespace Kelvane::Engine
