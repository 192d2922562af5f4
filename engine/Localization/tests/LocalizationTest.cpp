/*
 * Tests the text table with small English and French files in a temporary bundle. The fixture
 * writes the files but loads nothing, so each test chooses its language and can also look at the
 * state before a load. As the table, the fonts and the texture folder belong to the process, the
 * fixture clears them after each test. The tests outside the fixture use only the built-in
 * language data.
 */
#include "engine/Localization/Localization.h"

#include "engine/Graphics/FontIds.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/Graphics/Texture.h"
#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Engine {
namespace {

// Googletest makes a new fixture for each test. The folders are a member, so they are in place
// before SetUp writes into them and outlast TearDown.
class Texts : public testing::Test {
public:
    void OnChanged(int32_t _index) { m_changedTo = _index; }

protected:
    void SetUp() override
    {
        // Eight entries: the empty line does not count, and the first lines end in "\r\n" to cover
        // that form. The third entry repeats the key of the first. A doubled backslash puts a real
        // backslash into the file, for the escapes.
        Put("text/en.txt", "Play Now\r\n\r\nYou\nPlay now\nLine\\nTwo\na\\tb\n%s Days, %s Hours\nGreet %s\nBad %s\n");
        // Also eight entries, so that loading French logs no mismatch.
        Put("text/fr.txt", "Jouer\nVous\nJouer encore\nLigne\\nDeux\nab\n%s h %s j\nSalut %s\n%s%s%n\n");
    }
    void TearDown() override
    {
        // Drops the listener connected to this fixture along with the table.
        Localization::DestroyInstance();
        DestroyFontMap();
        Texture::SetPathPrefix(String());
    }

    void Put(const std::string& _name, const std::string& _text) { Testing::TempFolders::Put(m_folders.Bundle() / _name, _text); }

    Testing::TempFolders m_folders;
    int32_t m_changedTo = -1;
};

TEST_F(Texts, KeysIgnoreSpacesAndCase)
{
    Localization::LoadLanguage(3);
    for (const char* key : {"Play Now", "play now", "PLAYNOW", "Play  Now", "playnow\t"})
        EXPECT_STREQ(Localization::GetText(key).CStr(), "Jouer") << key;
    EXPECT_STREQ(Localization::GetTextByLine(1).CStr(), "Jouer");
    EXPECT_STREQ(Localization::GetYouText().CStr(), "Vous");
    // The space at the end of the key survives, since only the copy used for searching is reduced.
    EXPECT_STREQ(Localization::GetText("Not There ").CStr(), "Not There ") << "unknown keys show themselves";
    EXPECT_STREQ(Localization::GetInstance()->GetCurrentLanguageCode().CStr(), "FR");
}

// Entries 1 and 3 both reduce to "playnow". The key finds the first, but the repeated entry keeps
// its own line number.
TEST_F(Texts, FirstEntryOfARepeatedKeyWins)
{
    Localization::LoadLanguage(3);
    EXPECT_STREQ(Localization::GetText("PLAY NOW").CStr(), "Jouer");
    EXPECT_STREQ(Localization::GetTextByLine(3).CStr(), "Jouer encore");
}

TEST_F(Texts, EscapesInEntries)
{
    Localization::LoadLanguage(0);
    EXPECT_STREQ(Localization::GetTextByLine(4).CStr(), "Line\nTwo");
    EXPECT_STREQ(Localization::GetTextByLine(5).CStr(), "ab");
    // Would fail if keys were made from the raw entry, as the backslash and the "n" would then be
    // part of the key.
    EXPECT_STREQ(Localization::GetText("LineTwo").CStr(), "Line\nTwo") << "keys come from the unescaped text";
    Localization::LoadLanguage(3);
    // A real line break in the asked key is white space and is removed like a space.
    EXPECT_STREQ(Localization::GetText("Line\nTwo").CStr(), "Ligne\nDeux");
}

TEST_F(Texts, ParametersFollowTheTranslationsOrder)
{
    // Has to come before the load: with an empty table the wording itself is the format and the
    // values keep their order.
    EXPECT_STREQ(Localization::GetDaysHoursText("02", "05").CStr(), "02 Days, 05 Hours") << "no table yet";
    Localization::LoadLanguage(3);
    EXPECT_STREQ(Localization::GetDaysHoursText("02", "05").CStr(), "05 h 02 j");
    EXPECT_STREQ(Localization::GetText("Greet %s", "You").CStr(), "Salut Vous") << "found: the parameter is looked up";
    EXPECT_STREQ(Localization::GetText("Hello %s", "You").CStr(), "Hello You");

    ObjectArray<String> five;
    for (const char* p : {"1", "2", "3", "4", "5"})
        five.Add(p);
    Array<int32_t> order;
    for (int32_t i : {0, 1, 2, 3, 4})
        order.Add(i);
    // The order has five entries as well, so it is the limit of four that refuses this call; the
    // next one fails because the two counts differ.
    EXPECT_STREQ(Localization::FormatText("%s Days, %s Hours", five, order).CStr(), "Invalid Params");
    ObjectArray<String> two;
    two.Add("1");
    two.Add("2");
    Array<int32_t> one;
    one.Add(0);
    EXPECT_STREQ(Localization::FormatText("%s Days, %s Hours", two, one).CStr(), "Invalid Params");
}

TEST_F(Texts, TranslatedFormatDirectivesStayText)
{
    Localization::LoadLanguage(3);
    // The French entry is "%s%s%n": the first conversion takes "x", the second has no argument
    // left and becomes empty, and "%n" is kept as text.
    EXPECT_STREQ(Localization::GetText("Bad %s", "x").CStr(), "x%n");
}

TEST_F(Texts, ShortTranslationsFallBackToEnglish)
{
    Put("text/de.txt", "Jetzt spielen\n");
    // Capturing has to start before the load, which is what logs the mismatch.
    testing::internal::CaptureStderr();
    Localization::LoadLanguage(5);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("text/de.txt has 1 texts"), std::string::npos);
    EXPECT_STREQ(Localization::GetText("Play Now").CStr(), "Jetzt spielen");
    EXPECT_STREQ(Localization::GetText("You").CStr(), "You");
}

TEST_F(Texts, LoadingTellsListeners)
{
    // GetInstance makes the table here and LoadLanguage refills the same one, so the connection
    // survives the load.
    Localization::GetInstance()->OnLanguageChanged.Connect({this, &Texts::OnChanged});
    Localization::LoadLanguage(3);
    EXPECT_EQ(m_changedTo, 3);
    EXPECT_STREQ(Texture::GetPathPrefix().CStr(), "locale/EN/tex/wp/");
}

// A region moves Simplified Chinese to the traditional texts only when it is Hong Kong, in either
// case. A language without a row, such as "nl", gives English.
TEST(LanguageChoice, DeviceTagsPickTheirLanguage)
{
    const struct {
        const char* tag;
        int32_t index;
    } cases[] = {{"zh-Hant", 10}, {"zh-Hans", 9}, {"zh-Hans_HK", 10}, {"zh-Hans_hk", 10}, {"zh-Hans_TW", 9},
                 {"pt-BR", 4},    {"nl", 0},       {"en-GB", 0},       {"ko-KR", 1},       {"ja", 11}};
    for (const auto& c : cases)
        EXPECT_EQ(Localization::ChooseLanguageFor(c.tag), c.index) << c.tag;
}

TEST(LanguageTable, FontsPacksAndPaths)
{
    EXPECT_EQ(Localization::GetFontPackId(4), 17);
    EXPECT_EQ(Localization::GetFontPackId(10), 21);
    EXPECT_EQ(Localization::GetFontPackId(99), 17);
    EXPECT_STREQ(Localization::GetFontsFileName(3).CStr(), "fonts_EN.json");
    EXPECT_STREQ(Localization::GetFontsFileName(2).CStr(), "fonts_RU.json");
    EXPECT_STREQ(Localization::GetFontsFileName(-1).CStr(), "fonts_EN.json");
    EXPECT_STREQ(Localization::GetLanguageCode(11).CStr(), "JP");
    EXPECT_STREQ(Localization::GetLocalisedPath("a.png").CStr(), "locale/EN/a.png");
    EXPECT_STREQ(Localization::GetTrainingAdsPath("b").CStr(), "locale/EN/trainingads/b");
    // Relies on no table being left from an earlier test, as the language must still be -1, which
    // gives the English fonts.
    EXPECT_EQ(Localization::GetFontAssetId(1), GetENFontAssetId(1)) << "no language loaded yet";
    // The call above made an instance, and there is no fixture here to remove it.
    Localization::DestroyInstance();
}

TEST_F(Texts, LanguageFontsLoadWithTheCommonFile)
{
    // A font with a single character; "%ID%" marks the place where fontsFile puts the font's id,
    // by which FindFont looks it up.
    const std::string font = "{\"name\":%ID%,\"pages\":[1],\"characters\":[{\"id\":48,\"x\":0,\"y\":0,\"width\":1,"
                             "\"height\":1,\"xOffset\":0,\"yOffset\":0,\"xAdvance\":1,\"page\":0}],\"kerningPairs\":[]}";
    auto fontsFile = [&](uint32_t _id) {
        std::string text = font;
        text.replace(text.find("%ID%"), 4, std::to_string(_id));
        return "{\"fonts\":[" + text + "]}";
    };
    Put("fonts.json", fontsFile(7));
    Put("fonts_RU.json", fontsFile(GetRUFontAssetId(0)));
    // Eight lines, to match the English file.
    Put("text/ru.txt", "a\nb\nc\nd\ne\nf\ng\nh\n");
    Localization::LoadLanguage(2);
    EXPECT_EQ(Localization::GetFontAssetId(0), GetRUFontAssetId(0));
    EXPECT_EQ(Localization::GetFontPackId(), 19);
    Localization::LoadLanguageFonts(2, true);
    EXPECT_NE(FindFont(7), nullptr);
    EXPECT_NE(FindFont(GetRUFontAssetId(0)), nullptr);
    // Without the common flag only the Russian file is unloaded, so font 7 has to remain.
    Localization::UnloadLanguageFonts(2, false);
    EXPECT_NE(FindFont(7), nullptr);
    EXPECT_EQ(FindFont(GetRUFontAssetId(0)), nullptr);
}

} // namespace
} // namespace Kelvane::Engine
