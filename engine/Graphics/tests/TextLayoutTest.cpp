/*
 * Checks text measuring and quad building against sums done by hand, using a font of small round
 * glyph boxes. MeasureText goes first, and the text it reports as shown then feeds a GlyphBuffer.
 * The last test needs no font and looks only at the buffer's colours.
 */
#include "engine/Graphics/Font.h"
#include "engine/Graphics/GlyphBuffer.h"
#include "engine/Graphics/TextLayout.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

// '0' 20 high at y offset 2; a to d advance 10, 8 by 16 at y offset 4.
class Layout : public testing::Test {
protected:
    Layout() : m_font(1)
    {
        m_font.AddGlyph('0', 0, 0, 12, 20, 0, 2, 14);
        for (int32_t c = 'a'; c <= 'd'; ++c)
            m_font.AddGlyph(c, (c - 'a') * 10, 30, 8, 16, 1, 4, 10);
    }

    Font m_font;
};

TEST_F(Layout, MeasuresLinesByTheZeroGlyph)
{
    // Heights come to 20 a line less 2, so 18, 38 and 58, with the line after a trailing break
    // counted too. The third text holds a character without a glyph, which is left out of the
    // shown text; its literal is split so that b isn't taken as one more hex digit.
    const struct {
        const char* text;
        float width;
        float height;
        const char* shown;
    } cases[] = {
        {"ab", 20, 18, "ab"},
        {"ab\ncd", 20, 38, "ab\ncd"},
        {"a\xE2\x82\xAC" "b", 20, 18, "ab"},
        {"abc\nd\n", 30, 58, "abc\nd\n"},
        {"", 0, 0, ""},
    };
    for (const auto& c : cases) {
        const TextMetrics metrics = MeasureText(m_font, c.text);
        EXPECT_EQ(metrics.size.x, c.width) << c.text;
        EXPECT_EQ(metrics.size.y, c.height) << c.text;
        EXPECT_STREQ(metrics.shown.CStr(), c.shown) << c.text;
    }
    EXPECT_EQ(MeasureText(m_font, "0a").topOffset, 2);
}

TEST_F(Layout, SecondLineStartsOneAndAHalfZerosLower)
{
    const TextMetrics metrics = MeasureText(m_font, "ab\ncd");
    GlyphBuffer buffer(uint32_t(metrics.shown.NumChars()), Colour(uint32_t(0xFFFFFFFF)));
    GlyphPage page;
    page.shiftX = page.shiftY = 2; // a 1024 page
    buffer.LayOut(m_font, metrics.shown, page);

    // Vertices are made for all 5 characters, the line break included, but only the 4 glyphs are
    // drawn, with 4 indices each.
    EXPECT_EQ(buffer.GetVertexCount(), 20u);
    EXPECT_EQ(buffer.GetDrawCount(), 16u);
    const Vec2* p = buffer.GetPositions();
    // b: pen x 10, offsets (1, 4), 8 by 16.
    EXPECT_EQ(p[4].x, 11.0f);
    EXPECT_EQ(p[4].y, 4.0f);
    EXPECT_EQ(p[7].x, 19.0f);
    EXPECT_EQ(p[7].y, 20.0f);
    // c: the next line, pen y 30.
    EXPECT_EQ(p[8].x, 1.0f);
    EXPECT_EQ(p[8].y, 34.0f);
    const uint16_t* indices = buffer.GetIndices();
    // Corners 4 and 7 are opposite, so 4, 6, 7, 5 walks round the edge of b.
    EXPECT_EQ(indices[4], 4);
    EXPECT_EQ(indices[5], 6);
    EXPECT_EQ(indices[6], 7);
    EXPECT_EQ(indices[7], 5);
    // b lies at (10, 30) on a 1024 page: two shifts make 1/4096 units.
    const Vec2* uv = buffer.GetTexCoords();
    EXPECT_FLOAT_EQ(uv[4].x, 10.0f / 1024.0f);
    EXPECT_FLOAT_EQ(uv[4].y, 30.0f / 1024.0f);
    EXPECT_FLOAT_EQ(uv[7].x, 18.0f / 1024.0f);
    EXPECT_FLOAT_EQ(uv[7].y, 46.0f / 1024.0f);
}

TEST(GlyphBufferColour, AlphaAndDimming)
{
    GlyphBuffer buffer(2, Colour(uint8_t(200), uint8_t(100), uint8_t(50), uint8_t(255)));
    // Half of 255 is 127.5, cut to 127.
    buffer.SetAlpha(0.5f);
    for (uint32_t i = 0; i < buffer.GetVertexCount(); ++i)
        EXPECT_EQ(buffer.GetColours()[i].a, 127);
    EXPECT_EQ(buffer.GetAlpha(), 0.0f) << "the stored alpha stays";

    buffer.SetColour(Colour(uint8_t(200), uint8_t(100), uint8_t(50), uint8_t(255)), 0.5f);
    EXPECT_EQ(buffer.GetAlpha(), 0.5f);
    // The second argument dims red, green and blue but leaves the colour's own alpha at 255.
    EXPECT_EQ(buffer.GetColours()[7], Colour(uint8_t(100), uint8_t(50), uint8_t(25), uint8_t(255)));
}

} // namespace
} // namespace Kelvane::Engine
