#include "engine/Graphics/Font.h"
#include "engine/Graphics/FontIds.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>

namespace Kelvane::Engine {
namespace {

std::string Character(int _id, const std::string& _extra = "")
{
    const std::string n = std::to_string(_id);
    return "{\"id\":" + n + ",\"x\":" + n + ",\"y\":1,\"width\":8,\"height\":16,\"xOffset\":0,\"yOffset\":4,"
        + "\"xAdvance\":10,\"page\":0" + _extra + "}";
}

// Two fonts; the second id written unsigned, as the baker writes ids above 2^31.
const std::string kFonts = "{\"fonts\":["
                           "{\"name\":968433317,\"pages\":[77,78],\"characters\":["
    + Character(48) + "," + Character(65) + ",{\"id\":65,\"x\":99,\"y\":0,\"width\":1,\"height\":1,\"xOffset\":0,"
      "\"yOffset\":0,\"xAdvance\":1,\"page\":0}],"
      "\"kerningPairs\":[{\"first\":\"A\",\"second\":\"V\",\"amount\":-2}]},"
      "{\"name\":3429536797,\"pages\":[5],\"characters\":[" + Character(48) + "],\"kerningPairs\":[]}]}";

class FontFiles : public testing::Test {
protected:
    void TearDown() override { DestroyFontMap(); }

    void Put(const std::string& _name, const std::string& _text) { Testing::TempFolders::Put(m_folders.Bundle() / _name, _text); }

    Testing::TempFolders m_folders;
};

TEST(FontIds, TableBySize)
{
    EXPECT_EQ(GetJPFontAssetId(2), 0x4FEEDF8Eu);
    EXPECT_EQ(GetENFontAssetId(0), 0x39B91EA5u);
    EXPECT_EQ(GetENFontAssetId(3), 0xCC6A941Du);
    EXPECT_EQ(GetRUFontAssetId(1), 0xA8EF9A5Cu);
}

TEST(FontIdsDeathTest, SizeOutsideTableStops)
{
    EXPECT_DEATH(GetENFontAssetId(4), "");
    EXPECT_DEATH(GetENFontAssetId(-1), "");
}

TEST_F(FontFiles, LoadsGlyphsKerningAndPages)
{
    Put("fonts_EN.json", kFonts);
    ASSERT_TRUE(LoadFonts(GetFontMap(), "fonts_EN.json"));

    Font* font = FindFont(GetENFontAssetId(0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetPageId(), 77u);
    const Glyph* a = font->GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 65) << "a character listed twice keeps its first definition";
    EXPECT_EQ(a->yOffset, 4);
    EXPECT_EQ(a->xAdvance, 10);
    EXPECT_EQ(font->GetGlyph('B'), nullptr);
    EXPECT_EQ(font->GetGlyph('/'), nullptr);
    EXPECT_EQ(font->GetKerning('A', 'V'), -2);
    EXPECT_EQ(font->GetKerning('V', 'A'), 0);

    ASSERT_NE(FindFont(0xCC6A941D), nullptr);
    EXPECT_EQ(FindFont(0xCC6A941D)->GetPageId(), 5u);
    EXPECT_EQ(FindFont(12345), nullptr);
}

TEST_F(FontFiles, RegisteredIdKeepsItsFirstFont)
{
    Put("fonts_EN.json", kFonts);
    ASSERT_TRUE(LoadFonts(GetFontMap(), "fonts_EN.json"));
    Font* first = FindFont(0xCC6A941D);
    ASSERT_TRUE(LoadFonts(GetFontMap(), "fonts_EN.json"));
    EXPECT_EQ(FindFont(0xCC6A941D), first);
    EXPECT_EQ(GetFontMap().GetCount(), 2u);
}

// A start reuses the set read from the same text before; a changed file is read again, and a
// faulty change is refused rather than answered from the earlier reading.
TEST_F(FontFiles, AChangedFileIsReadAgain)
{
    Put("fonts_EN.json", kFonts);
    ASSERT_TRUE(LoadFonts(GetFontMap(), "fonts_EN.json"));
    DestroyFontMap();
    ASSERT_TRUE(LoadFonts(GetFontMap(), "fonts_EN.json"));
    ASSERT_NE(FindFont(GetENFontAssetId(0)), nullptr);
    EXPECT_EQ(FindFont(GetENFontAssetId(0))->GetPageId(), 77u);
    DestroyFontMap();

    std::string changed = kFonts;
    changed.replace(changed.find("[77,78]"), 7, "[88,78]");
    Put("fonts_EN.json", changed);
    ASSERT_TRUE(LoadFonts(GetFontMap(), "fonts_EN.json"));
    ASSERT_NE(FindFont(GetENFontAssetId(0)), nullptr);
    EXPECT_EQ(FindFont(GetENFontAssetId(0))->GetPageId(), 88u);
    DestroyFontMap();

    Put("fonts_EN.json", kFonts.substr(0, kFonts.size() - 1));
    EXPECT_FALSE(LoadFonts(GetFontMap(), "fonts_EN.json"));
    EXPECT_EQ(FindFont(GetENFontAssetId(0)), nullptr);
}

TEST_F(FontFiles, UnloadRemovesOnlyItsFonts)
{
    Put("fonts_EN.json", kFonts);
    Put("other.json", "{\"fonts\":[{\"name\":1,\"pages\":[1],\"characters\":[" + Character(48) + "],\"kerningPairs\":[]}]}");
    EXPECT_TRUE(UnloadFonts(GetFontMap(), "fonts_EN.json")) << "never loaded: nothing to do";
    ASSERT_TRUE(LoadFonts(GetFontMap(), "fonts_EN.json"));
    ASSERT_TRUE(LoadFonts(GetFontMap(), "other.json"));
    EXPECT_TRUE(UnloadFonts(GetFontMap(), "fonts_EN.json"));
    EXPECT_EQ(FindFont(0xCC6A941D), nullptr);
    EXPECT_NE(FindFont(1), nullptr);
}

TEST_F(FontFiles, EmptyFontListLoadsNothing)
{
    Put("fonts.json", "{\"fonts\":[]}");
    EXPECT_TRUE(LoadFonts(GetFontMap(), "fonts.json"));
    EXPECT_EQ(GetFontMap().GetCount(), 0u);
}

TEST_F(FontFiles, FaultyFileRegistersNothingAndSaysWhy)
{
    const std::string good = "{\"name\":1,\"pages\":[1],\"characters\":[" + Character(48) + "],\"kerningPairs\":[]}";
    const struct {
        std::string text;
        std::string why;
    } cases[] = {
        {"{\"fonts\":[" + good + ",{\"name\":2,\"pages\":[1],\"characters\":[]}]}", "fonts[1]: \"kerningPairs\" is missing"},
        {"{\"fonts\":[{\"name\":2,\"pages\":[1],\"characters\":[{\"id\":48}],\"kerningPairs\":[]}]}",
         "fonts[0].characters[0]: \"x\" is missing or not an integer"},
        {"{\"fonts\":[{\"name\":2,\"pages\":[1],\"characters\":[" + Character(48).replace(Character(48).find("\"xAdvance\":10"), 13, "\"xAdvance\":2.5")
             + "],\"kerningPairs\":[]}]}",
         "\"xAdvance\" is missing or not an integer"},
        {"{\"fonts\":[{\"name\":2,\"pages\":[1],\"characters\":[" + Character(48).replace(Character(48).find("\"xAdvance\":10"), 13, "\"xAdvance\":2147483647")
             + "],\"kerningPairs\":[]}]}",
         "fonts[0].characters[0]: \"xAdvance\" is outside -8192 to 8192"},
        {"{\"fonts\":[{\"name\":2,\"pages\":[1],\"characters\":[" + Character(48).replace(Character(48).find("\"width\":8"), 9, "\"width\":4294967304")
             + "],\"kerningPairs\":[]}]}",
         "\"width\" is outside"},
        {"{\"fonts\":[{\"name\":\"big\",\"pages\":[1],\"characters\":[],\"kerningPairs\":[]}]}", "\"name\" is missing or not an integer"},
        {"{\"fonts\":[{\"name\":2,\"pages\":[],\"characters\":[],\"kerningPairs\":[]}]}", "\"pages\" is missing"},
        {"{\"fonts\":[{\"name\":2,\"pages\":[1],\"characters\":[],\"kerningPairs\":[{\"first\":\"A\",\"amount\":1}]}]}",
         "\"second\" is missing or not a string"},
        {"{\"fonts\":[{\"name\":2,\"pages\":[1],\"characters\":[" + Character(65) + "],\"kerningPairs\":[]}]}",
         "font 2 has no glyph for '0'"},
        {"{\"fonts\":[" + good + "]", "not valid JSON"},
        {"[]", "not a JSON object"},
    };
    for (const auto& c : cases) {
        Put("bad.json", c.text);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadFonts(GetFontMap(), "bad.json")) << c.text;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("bad.json"), std::string::npos) << log;
        EXPECT_NE(log.find(c.why), std::string::npos) << log;
        EXPECT_EQ(GetFontMap().GetCount(), 0u) << c.text;
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadFonts(GetFontMap(), "absent.json"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("absent.json: not found"), std::string::npos);
}

TEST_F(FontFiles, BakedFontsCarryEveryLanguagesIds)
{
    using IdTable = uint32_t (*)(int32_t);
    const struct {
        const char* file;
        IdTable ids;
    } files[] = {{"fonts_EN.json", GetENFontAssetId}, {"fonts_KR.json", GetKRFontAssetId},
                 {"fonts_RU.json", GetRUFontAssetId}, {"fonts_CS.json", GetCSFontAssetId},
                 {"fonts_CT.json", GetCTFontAssetId}, {"fonts_JP.json", GetJPFontAssetId}};
    for (const auto& f : files) {
        std::filesystem::copy_file(std::filesystem::path(KELVANE_BAKED_ASSETS) / f.file, m_folders.Bundle() / f.file);
        ASSERT_TRUE(LoadFonts(GetFontMap(), f.file)) << f.file;
        int32_t lastHeight = 0;
        for (int32_t size = 0; size < 4; ++size) {
            const Font* font = FindFont(f.ids(size));
            ASSERT_NE(font, nullptr) << f.file << " size " << size;
            const Glyph* zero = font->GetGlyph('0');
            ASSERT_NE(zero, nullptr);
            EXPECT_GT(zero->height, lastHeight) << "sizes grow with the index";
            lastHeight = zero->height;
            EXPECT_NE(font->GetGlyph('A'), nullptr);
            EXPECT_NE(font->GetGlyph(0xE9), nullptr);
        }
    }
    EXPECT_NE(FindFont(GetRUFontAssetId(0))->GetGlyph(0x416), nullptr) << "Cyrillic in the Russian fonts";
    EXPECT_EQ(FindFont(GetENFontAssetId(0))->GetGlyph(0x416), nullptr);
}

TEST(Font, NewFontIsEmpty)
{
    Font font(1234);
    EXPECT_EQ(font.GetPageId(), 1234u);
    EXPECT_EQ(font.GetCachedPage(), nullptr);
    EXPECT_EQ(font.GetGlyph(48), nullptr);
}

} // namespace
} // namespace Kelvane::Engine
