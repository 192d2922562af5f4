/*
 * Checks the path of fonts from a file to the font map: reading the JSON text or the baked form,
 * registering each font under its id, and finding glyphs, kerning and pages there. Most tests
 * write small files into a temporary bundle folder and load them by name; others read the real
 * baked assets. The font map is shared by the whole process, so the fixture destroys it after each
 * test. Faulty input must register nothing from that file and name its fault in the log.
 */
#include "engine/Graphics/Font.h"
#include "engine/Graphics/FontIds.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/Graphics/FontSet.h"
#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Kelvane::Engine {
namespace {

// The id doubles as the x position, so a test can tell from x which definition a glyph came from.
// _extra goes in before the closing brace.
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

// A baked fonts file of the given words after its tag and size.
std::string Baked(const std::vector<uint32_t>& _words)
{
    // The size word counts the whole file, tag and size word included: the 27 words of kBakedFont
    // give 8 + 108 = 116. Words are written low byte first. A font is its id, a page count and the
    // pages, a character count and nine words a character, then a kerning count and three words a
    // pair.
    std::string bytes = "FSET";
    auto put = [&](uint32_t _word) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += char((_word >> shift) & 0xFF);
    };
    put(uint32_t(8 + 4 * _words.size()));
    for (uint32_t word : _words)
        put(word);
    return bytes;
}

// One font, id 7 on page 9: '0' and 'A', with 'A' 'V' kerned by -2.
const std::vector<uint32_t> kBakedFont = {1, 7, 1, 9, 2, 48, 1, 2, 8, 16, 0, 4, 10, 0, 65, 11, 2, 8, 16, 0, 4, 12, 0,
                                          1, 65, 86, uint32_t(-2)};

std::string ReadBytes(const std::filesystem::path& _path)
{
    // Binary mode, because a text mode that translates line ends would alter the baked words.
    std::ifstream in(_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FontFiles : public testing::Test {
protected:
    // Fonts left in the shared map would keep their ids taken, and the next test would find them
    // instead of its own.
    void TearDown() override { DestroyFontMap(); }

    void Put(const std::string& _name, const std::string& _text) { Testing::TempFolders::Put(m_folders.Bundle() / _name, _text); }

    Testing::TempFolders m_folders;
};

TEST(FontIds, TableBySize)
{
    // The ids for sizes 0 and 3 of the English table are the two font names in kFonts, 968433317
    // and 3429536797 in decimal, which is why the tests below can look fonts up either way.
    EXPECT_EQ(GetJPFontAssetId(2), 0x4FEEDF8Eu);
    EXPECT_EQ(GetENFontAssetId(0), 0x39B91EA5u);
    EXPECT_EQ(GetENFontAssetId(3), 0xCC6A941Du);
    EXPECT_EQ(GetRUFontAssetId(1), 0xA8EF9A5Cu);
}

TEST(FontIdsDeathTest, SizeOutsideTableStops)
{
    // The table has sizes 0 to 3, so 4 and -1 are the nearest indices on either side. An index
    // outside must stop the program rather than return a neighbouring word.
    EXPECT_DEATH(GetENFontAssetId(4), "");
    EXPECT_DEATH(GetENFontAssetId(-1), "");
}

TEST_F(FontFiles, LoadsGlyphsKerningAndPages)
{
    Put("fonts_EN.json", kFonts);
    ASSERT_TRUE(LoadFonts(GetFontMap(), "fonts_EN.json"));

    Font* font = FindFont(GetENFontAssetId(0));
    ASSERT_NE(font, nullptr);
    // The font lists pages 77 and 78; GetPageId gives the first.
    EXPECT_EQ(font->GetPageId(), 77u);
    const Glyph* a = font->GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 65) << "a character listed twice keeps its first definition";
    EXPECT_EQ(a->yOffset, 4);
    EXPECT_EQ(a->xAdvance, 10);
    // 'B' lies above both listed characters and '/' is 47, just below '0' at 48, so a lookup must
    // not settle for the nearest glyph.
    EXPECT_EQ(font->GetGlyph('B'), nullptr);
    EXPECT_EQ(font->GetGlyph('/'), nullptr);
    // Kerning depends on the order of the pair: A before V is listed, V before A is not and gives
    // 0.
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
    // Loading the same file twice succeeds but replaces nothing, so pointers to fonts handed out
    // before the second load stay good. The count stays at the file's two fonts.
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
    // With the map emptied, the second load has to register the fonts again, whether or not the
    // text is parsed a second time.
    DestroyFontMap();
    ASSERT_TRUE(LoadFonts(GetFontMap(), "fonts_EN.json"));
    ASSERT_NE(FindFont(GetENFontAssetId(0)), nullptr);
    EXPECT_EQ(FindFont(GetENFontAssetId(0))->GetPageId(), 77u);
    DestroyFontMap();

    std::string changed = kFonts;
    // The replacement is as long as what it replaces, so the two files have equal length and
    // differ in content alone.
    changed.replace(changed.find("[77,78]"), 7, "[88,78]");
    Put("fonts_EN.json", changed);
    ASSERT_TRUE(LoadFonts(GetFontMap(), "fonts_EN.json"));
    ASSERT_NE(FindFont(GetENFontAssetId(0)), nullptr);
    EXPECT_EQ(FindFont(GetENFontAssetId(0))->GetPageId(), 88u);
    DestroyFontMap();

    // Dropping the last character removes the closing brace, which leaves invalid JSON under a
    // name that loaded before.
    Put("fonts_EN.json", kFonts.substr(0, kFonts.size() - 1));
    EXPECT_FALSE(LoadFonts(GetFontMap(), "fonts_EN.json"));
    EXPECT_EQ(FindFont(GetENFontAssetId(0)), nullptr);
}

TEST_F(FontFiles, UnloadRemovesOnlyItsFonts)
{
    Put("fonts_EN.json", kFonts);
    // The id 1 occurs in no other file here, so it shows whether unloading one file touches the
    // fonts of another.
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
    // An empty list is valid: the load returns true and registers nothing, unlike the faulty files
    // below.
    Put("fonts.json", "{\"fonts\":[]}");
    EXPECT_TRUE(LoadFonts(GetFontMap(), "fonts.json"));
    EXPECT_EQ(GetFontMap().GetCount(), 0u);
}

TEST_F(FontFiles, FaultyFileRegistersNothingAndSaysWhy)
{
    // This font is valid and stands first in some cases, so a loader that registered fonts as it
    // read them would leave it in the map and fail the count of 0.
    const std::string good = "{\"name\":1,\"pages\":[1],\"characters\":[" + Character(48) + "],\"kerningPairs\":[]}";
    // Each text has one fault, paired with the words the log must contain. The width 4294967304 is
    // 2^32 + 8: cut to 32 bits it would pass as a plain 8, so the range has to be checked on the
    // full number. A font without '0' is refused even when the rest of it is well formed.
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
        // The fault is reported on stderr alone, the return value being just false, so capturing
        // must start before the load and end before the log is searched.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadFonts(GetFontMap(), "bad.json")) << c.text;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("bad.json"), std::string::npos) << log;
        EXPECT_NE(log.find(c.why), std::string::npos) << log;
        // The map is not destroyed between cases; the count staying at 0 is what keeps them
        // independent.
        EXPECT_EQ(GetFontMap().GetCount(), 0u) << c.text;
    }
    testing::internal::CaptureStderr();
    // A file that does not exist fails like a faulty one, and the log gives its name.
    EXPECT_FALSE(LoadFonts(GetFontMap(), "absent.json"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("absent.json: not found"), std::string::npos);
}

TEST_F(FontFiles, BakedFontsCarryEveryLanguagesIds)
{
    using IdTable = uint32_t (*)(int32_t);
    // Each language's file is paired with the function that gives its ids, so a file baked with
    // ids the engine does not ask for fails here.
    const struct {
        const char* file;
        IdTable ids;
    } files[] = {{"fonts_EN.json", GetENFontAssetId}, {"fonts_KR.json", GetKRFontAssetId},
                 {"fonts_RU.json", GetRUFontAssetId}, {"fonts_CS.json", GetCSFontAssetId},
                 {"fonts_CT.json", GetCTFontAssetId}, {"fonts_JP.json", GetJPFontAssetId}};
    for (const auto& f : files) {
        // The text form alone is copied, so it is the text that gets loaded here and not a baked
        // file beside it.
        std::filesystem::copy_file(std::filesystem::path(KELVANE_BAKED_ASSETS) / f.file, m_folders.Bundle() / f.file);
        ASSERT_TRUE(LoadFonts(GetFontMap(), f.file)) << f.file;
        // Starting at 0 for each file also demands that the smallest '0' has some height.
        int32_t lastHeight = 0;
        for (int32_t size = 0; size < 4; ++size) {
            const Font* font = FindFont(f.ids(size));
            ASSERT_NE(font, nullptr) << f.file << " size " << size;
            const Glyph* zero = font->GetGlyph('0');
            ASSERT_NE(zero, nullptr);
            EXPECT_GT(zero->height, lastHeight) << "sizes grow with the index";
            lastHeight = zero->height;
            EXPECT_NE(font->GetGlyph('A'), nullptr);
            // 0xE9 is a Latin letter with an accent, asked of each language's fonts and not just
            // the English ones.
            EXPECT_NE(font->GetGlyph(0xE9), nullptr);
        }
    }
    EXPECT_NE(FindFont(GetRUFontAssetId(0))->GetGlyph(0x416), nullptr) << "Cyrillic in the Russian fonts";
    // The English fonts lack the Cyrillic letter, so the check above cannot pass by every font
    // carrying every letter.
    EXPECT_EQ(FindFont(GetENFontAssetId(0))->GetGlyph(0x416), nullptr);
}

// The baker writes every fonts file twice; both forms must give the same fonts (the empty
// file, the Latin one with kerning, the Cyrillic one).
TEST_F(FontFiles, BakedFormHoldsWhatTheTextHolds)
{
    for (const char* stem : {"fonts", "fonts_EN", "fonts_RU"}) {
        const std::filesystem::path folder(KELVANE_BAKED_ASSETS);
        const std::string text = ReadBytes(folder / (std::string(stem) + ".json"));
        const std::string baked = ReadBytes(folder / (std::string(stem) + FontSet::kBakedExtension));
        // Both forms are read straight into font sets, without the font map, so the comparison
        // covers all they hold and not just what lookups would show.
        FontSet fromText;
        FontSet fromBaked;
        String error;
        ASSERT_TRUE(FontSet::ReadJson(String(text.c_str()), fromText, error)) << stem << ": " << error.CStr();
        ASSERT_TRUE(FontSet::ReadBaked(reinterpret_cast<const uint8_t*>(baked.data()), uint32_t(baked.size()), fromBaked,
                                       error))
            << stem << ": " << error.CStr();
        EXPECT_TRUE(fromBaked.fonts == fromText.fonts) << stem;
    }
}

TEST_F(FontFiles, LoadReadsTheBakedFormBesideTheText)
{
    // The two files hold different ids, the text the English ones and the baked form 7, so the
    // font that is found tells which file was read.
    Put("fonts_EN.json", kFonts);
    Put("fonts_EN.fontset", Baked(kBakedFont));
    ASSERT_TRUE(LoadFonts(GetFontMap(), "fonts_EN.json"));
    EXPECT_EQ(FindFont(GetENFontAssetId(0)), nullptr) << "the text was not read";
    const Font* font = FindFont(7);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetPageId(), 9u);
    ASSERT_NE(font->GetGlyph('A'), nullptr);
    EXPECT_EQ(font->GetGlyph('A')->xAdvance, 12);
    EXPECT_EQ(font->GetKerning('A', 'V'), -2);
    // Fonts are unloaded under the name they were asked for, the text's, even though the baked
    // form supplied them.
    EXPECT_TRUE(UnloadFonts(GetFontMap(), "fonts_EN.json"));
    EXPECT_EQ(FindFont(7), nullptr);
}

// A faulty baked file is named with its fault, and the text beside it is read instead.
TEST_F(FontFiles, FaultyBakedFormFallsBackToTheText)
{
    std::vector<uint32_t> outside = kBakedFont;
    // Word 12 follows the font count, the id, the page count, one page, the character count and
    // the first seven words of '0'. Changing it to 9000 breaks the range but not the layout.
    outside[12] = 9000; // '0' xAdvance
    std::vector<uint32_t> noZero = kBakedFont;
    // Word 5 is the id of the first character, so '0' becomes '1' and the font loses the glyph it
    // must have.
    noZero[5] = 49;
    const std::string whole = Baked(kBakedFont);
    std::string wrongSize = whole;
    // Byte 4 is the low byte of the size word: 116 becomes 120 while the file still holds 116
    // bytes.
    wrongSize[4] = char(wrongSize[4] + 4);
    // Counts are checked against the words left before they are used: 0x10000000 characters of 36
    // bytes would need more than 32 bits can count. In the case with two fonts the file ends right
    // after the second one's page count of 1. The case with a spare word has no '0' either, yet
    // the 4 bytes left over are what must be reported.
    const struct {
        std::string bytes;
        std::string why;
    } cases[] = {
        {"", "not a baked fonts file"},
        {"{\"fonts\":[]}", "not a baked fonts file"},
        {wrongSize, "the blob says"},
        {whole.substr(0, whole.size() - 4), "the blob says"},
        {Baked({1000000}), "the font count is more than the file holds"},
        {Baked({1, 7, 0, 0, 0, 0}), "font 0: the page count is 0"},
        {Baked({1, 7, 1, 9, 0x10000000, 0}), "font 0: the character count is more"},
        {Baked({2, 7, 1, 9, 1, 48, 0, 0, 1, 1, 0, 0, 1, 0, 0, 8, 1}), "font 1: the page count"},
        {Baked(outside), "font 0 character 0: \"xAdvance\" is outside -8192 to 8192"},
        {Baked({1, 7, 1, 9, 0, 0, 5}), "4 bytes after the last font"},
        {Baked(noZero), "font 7 has no glyph for '0'"},
    };
    Put("fonts_EN.json", kFonts);
    for (const auto& c : cases) {
        Put("fonts_EN.fontset", c.bytes);
        testing::internal::CaptureStderr();
        // The load still succeeds, because the valid text takes over; the fault shows in the log
        // alone.
        EXPECT_TRUE(LoadFonts(GetFontMap(), "fonts_EN.json"));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("fonts_EN.fontset: " + c.why), std::string::npos) << log;
        EXPECT_NE(FindFont(GetENFontAssetId(0)), nullptr) << c.why;
        // Without this the English font from one round would satisfy the lookup in the next, even
        // if the fallback had failed.
        DestroyFontMap();
    }
}

TEST(Font, NewFontIsEmpty)
{
    // The constructor takes the page id and nothing else. No page texture is cached yet, and a
    // lookup among no glyphs gives null.
    Font font(1234);
    EXPECT_EQ(font.GetPageId(), 1234u);
    EXPECT_EQ(font.GetCachedPage(), nullptr);
    EXPECT_EQ(font.GetGlyph(48), nullptr);
}

} // namespace
} // namespace Kelvane::Engine
