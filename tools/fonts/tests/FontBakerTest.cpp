/*
 * Bakes small character sets from a real font and checks the glyph boxes, the pixels of the page
 * and the JSON text made from the result. The fixture opens the font afresh for each test, and
 * each test bakes its own BakedFont, so no state passes between them. The JSON is read back with a
 * parser rather than compared as text, so its spacing and member order are free to change.
 */
#include "tools/fonts/FontBaker.h"
#include "tools/fonts/FontsFile.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <algorithm>
#include <memory>
#include <sstream>

namespace Kelvane::Tools {
namespace {

class Baking : public testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test bakes from an unopened font.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_baker.Open(KELVANE_FONT_SOURCE, error)) << error;
    }

    // Null when the glyph was not baked. The pointer goes into _font.glyphs and lasts only while
    // that vector is unchanged.
    const BakedGlyph* Find(const BakedFont& _font, uint32_t _id)
    {
        auto it = std::find_if(_font.glyphs.begin(), _font.glyphs.end(), [&](const BakedGlyph& _g) { return _g.id == _id; });
        return it == _font.glyphs.end() ? nullptr : &*it;
    }

    FontBaker m_baker;
};

TEST_F(Baking, GlyphBoxesHoldTheirInkTightly)
{
    BakedFont font;
    std::string error;
    ASSERT_TRUE(m_baker.Bake(0xCC6A941D, 30, {'0', 'A', 'V', 'g', ' ', 0x3042}, font, error)) << error;
    EXPECT_EQ(font.pageRegionId, FontBaker::PageRegionId(0xCC6A941D));
    EXPECT_NE(font.pageRegionId, font.pageTextureId);
    EXPECT_EQ(Find(font, 0x3042), nullptr) << "characters the font lacks are left out";

    const BakedGlyph* space = Find(font, ' ');
    ASSERT_NE(space, nullptr);
    // A space has no ink and so an empty box, yet it must still move the pen.
    EXPECT_EQ(space->width, 0);
    EXPECT_GT(space->xAdvance, 0);

    const BakedGlyph* zero = Find(font, '0');
    const BakedGlyph* g = Find(font, 'g');
    ASSERT_TRUE(zero && g);
    // Offsets grow downwards, so yOffset + height is the bottom edge of a glyph.
    EXPECT_GT(g->yOffset + g->height, zero->yOffset + zero->height) << "descenders reach below the digits";
    EXPECT_EQ(zero->yOffset, 0) << "the digits' top is the line's top";
    EXPECT_LT(Find(font, 'A')->yOffset, 2) << "capitals start at the line's top";
    for (uint32_t id : {'0', 'A', 'V', 'g'}) {
        const BakedGlyph* glyph = Find(font, id);
        ASSERT_GT(glyph->width, 0);
        ASSERT_LE(uint32_t(glyph->x + glyph->width), font.page.width);
        ASSERT_LE(uint32_t(glyph->y + glyph->height), font.page.height);
        // Trimmed: ink on the first and last row and column of the box.
        auto rowInk = [&](int32_t _y) {
            // Sums alpha, the fourth channel; a sum of zero means the box has an empty edge and
            // could be smaller.
            int sum = 0;
            for (int32_t x = glyph->x; x < glyph->x + glyph->width; ++x)
                sum += font.page.At(x, _y)[3];
            return sum;
        };
        auto columnInk = [&](int32_t _x) {
            int sum = 0;
            for (int32_t y = glyph->y; y < glyph->y + glyph->height; ++y)
                sum += font.page.At(_x, y)[3];
            return sum;
        };
        EXPECT_GT(rowInk(glyph->y), 0) << char(id);
        // The last row is one short of y + height: a box at y 10 with height 20 ends on row 29.
        EXPECT_GT(rowInk(glyph->y + glyph->height - 1), 0) << char(id);
        EXPECT_GT(columnInk(glyph->x), 0) << char(id);
        EXPECT_GT(columnInk(glyph->x + glyph->width - 1), 0) << char(id);
    }
}

TEST_F(Baking, ZeroDigitIsRequired)
{
    BakedFont font;
    std::string error;
    EXPECT_FALSE(m_baker.Bake(1, 30, {'A'}, font, error));
    EXPECT_EQ(error, "the font has no glyph for '0'");
}

TEST_F(Baking, FontsFileNamesEveryMember)
{
    BakedFont font;
    std::string error;
    ASSERT_TRUE(m_baker.Bake(0xCC6A941D, 22, {'0', 'A', 'V'}, font, error)) << error;
    // Added by hand so that the last pair is known whatever kerning the font itself has, and so
    // that one character lies outside ASCII.
    font.kerning.push_back({'A', 0x416, -3});
    Json::Value root;
    std::istringstream in(MakeFontsFileText({font}));
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &root, &error)) << error;
    const Json::Value& written = root["fonts"][0];
    // This id is above 0x7FFFFFFF, so writing it as a signed number would make it negative.
    EXPECT_EQ(written["name"].asUInt(), 0xCC6A941Du);
    EXPECT_EQ(written["pages"][0].asUInt(), font.pageRegionId);
    ASSERT_EQ(written["characters"].size(), 3u);
    for (const char* member : {"id", "x", "y", "width", "height", "xOffset", "yOffset", "xAdvance", "page"})
        EXPECT_TRUE(written["characters"][1][member].isInt()) << member;
    const Json::Value& pair = written["kerningPairs"][written["kerningPairs"].size() - 1];
    // Pairs name characters as UTF-8 text, not as numbers: 0x416 becomes the bytes D0 96.
    EXPECT_EQ(pair["second"].asString(), "\xD0\x96");
    EXPECT_EQ(pair["amount"].asInt(), -3);
}

} // namespace
} // namespace Kelvane::Tools
