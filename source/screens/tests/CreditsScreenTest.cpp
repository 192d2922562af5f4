/*
 * Checks how a credits JSON document becomes the formats and entries of the credits screen,
 * without making a screen. Each case passes literal text through Read, which parses it and hands
 * the root to ReadCredits. The expectations fix what happens to values of the wrong JSON type:
 * they fall back to a default or are skipped, and reading carries on with the rest.
 */
#include "source/screens/Settings/CreditsScreen.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

CreditsScreen::Credits Read(const std::string& _text)
{
    Json::Value root;
    std::string error;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns credits.
    EXPECT_TRUE(reader->parse(_text.data(), _text.data() + _text.size(), &root, &error)) << error;
    return CreditsScreen::ReadCredits(root);
}

} // namespace

TEST(CreditsFile, ReadsEachKeyOnlyInItsOwnJsonType)
{
    const CreditsScreen::Credits credits = Read(R"({
        "scrolling_speed": 1,
        "unread": 0,
        "composite_formats": [
            {"id": "whole", "scale": 2, "y_before_offset": 10.5, "y_after_offset": 7},
            {"id": "real", "scale": 2.0, "is_image": true, "y_before_offset": -4},
            {"id": "whole", "scale": 3.0},
            {"scale": "big"},
            7
        ],
        "credits": [{"format": "real", "text": "A"}, {"text": 5}, {}]
    })");
    EXPECT_EQ(credits.scrollSpeed, 100.0f) << "an integer speed counts as absent";
    // Five elements give three formats: "whole", "real" and the one without an id. The repeated
    // "whole" adds nothing, and the bare 7 is skipped.
    ASSERT_EQ(credits.formats.size(), 3u);
    const auto& whole = credits.formats.at("whole");
    EXPECT_EQ(whole.scale, 1.0f) << "2 is an integer: scale 1; and the first of two ids holds";
    EXPECT_EQ(whole.yBefore, 0.0f) << "10.5 is no integer";
    EXPECT_EQ(whole.yAfter, 7.0f);
    const auto& real = credits.formats.at("real");
    EXPECT_EQ(real.scale, 2.0f);
    EXPECT_TRUE(real.isImage);
    EXPECT_EQ(real.yBefore, -4.0f);
    EXPECT_EQ(credits.formats.count("ID"), 1u) << "a format without an id";
    ASSERT_EQ(credits.entries.size(), 3u);
    EXPECT_EQ(credits.entries[0].format, "real");
    EXPECT_EQ(credits.entries[0].text, "A");
    // An entry without a format gets "name" as its format, and the empty object after it still
    // counts as an entry.
    EXPECT_EQ(credits.entries[1].format, "name");
    EXPECT_EQ(credits.entries[1].text, "name") << "a text that is no string";
    EXPECT_EQ(credits.entries[2].text, "name");
}

TEST(CreditsFile, AnythingButAnObjectReadsAsNoCredits)
{
    // The third text is an object, but its two members are not arrays, so each of them yields
    // nothing.
    for (const char* text : {"[]", "3", R"({"credits": {"format": "x"}, "composite_formats": "x"})"}) {
        const CreditsScreen::Credits credits = Read(text);
        EXPECT_TRUE(credits.formats.empty()) << text;
        EXPECT_TRUE(credits.entries.empty()) << text;
    }
}
