// GameHelper's texts, names, packs and parsers that need no running level.
#include "source/game/GameHelper.h"

#include "engine/Core/Platform.h"
#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Engine::Testing::TempFolders;

TEST(GameHelperText, NumbersAndOrdinals)
{
    const struct {
        int64_t number;
        const char* text;
    } commas[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-1234, "-1,234"},
                  {INT64_MIN, "-9,223,372,036,854,775,808"}};
    for (const auto& c : commas)
        EXPECT_EQ(GameHelper::FormatNumberWithCommas(c.number), c.text) << c.number;

    const struct {
        int32_t number;
        const char* text;
    } ordinals[] = {{1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},   {11, "11th"}, {12, "12th"},
                    {13, "13th"},   {19, "19th"},   {21, "21st"},   {22, "22nd"}, {23, "23rd"}, {101, "101st"},
                    {111, "111th"}, {112, "112th"}, {1013, "1013th"}, {0, "0"},   {-3, "-3"}};
    for (const auto& c : ordinals) {
        EXPECT_EQ(GameHelper::GetOrdinalText(c.number), c.text) << c.number;
        EXPECT_EQ(GameHelper::FormatOrdinal(c.number), c.text) << c.number;
    }
}

TEST(GameHelperText, MapAndLevelNames)
{
    EXPECT_EQ(GameHelper::GetMapName(1), "map_base");
    EXPECT_EQ(GameHelper::GetMapName(9), "map_challenge_tower");
    EXPECT_EQ(GameHelper::GetMapName(10), "unknown_map_10");
    EXPECT_EQ(GameHelper::GetMapName(-1), "unknown_map_-1");
    EXPECT_EQ(GameHelper::GetLevelsFolder(1), "locale/EN/world/map_base/levels/");
    EXPECT_EQ(GameHelper::GetLevelKey(7), "level_0007");
    EXPECT_EQ(GameHelper::GetLevelFilePath(4, 123), "locale/EN/world/map_ext_hauntedhill/levels/level_0123.itx");
    EXPECT_EQ(GameHelper::GetLevelIdentifier(1, 12, false, false), "M1L12");
    EXPECT_EQ(GameHelper::GetLevelIdentifier(7, 3, false, true), "BM7L3");
    EXPECT_EQ(GameHelper::GetLevelIdentifier(8, 3, true, false), "Infinite_Level");
    const struct {
        int32_t map;
        const char* name;
    } boards[] = {{1, "1"}, {4, "4"}, {5, "Event"}, {6, "Development"}, {7, ""}, {0, "x0"}, {10, "x10"}};
    for (const auto& c : boards)
        EXPECT_EQ(GameHelper::GetMapLeaderboardName(c.map), c.name) << c.map;
}

TEST(GameHelperText, QueryValuesAreWholeKeys)
{
    std::string value;
    EXPECT_TRUE(GameHelper::GetQueryValue("a=1&b=two&c=", "b", value));
    EXPECT_EQ(value, "two");
    EXPECT_TRUE(GameHelper::GetQueryValue("a=1&b=two&c=", "c", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(GameHelper::GetQueryValue("game://open?userid=5&id=9", "id", value));
    EXPECT_EQ(value, "9");
    EXPECT_FALSE(GameHelper::GetQueryValue("a=1&b", "b", value));
    EXPECT_FALSE(GameHelper::GetQueryValue("a=1", "z", value));
    EXPECT_FALSE(GameHelper::GetQueryValue("a=1", "", value));
    std::vector<std::string> list;
    EXPECT_TRUE(GameHelper::GetQueryList("to=1&x=0&to=2&to=3", "to", list));
    EXPECT_EQ(list, (std::vector<std::string>{"1", "2", "3"}));
}

TEST(GameHelperText, RequestDialogResults)
{
    std::string id;
    std::vector<std::string> to;
    ASSERT_TRUE(GameHelper::ParseGameRequestResult(R"({"request": "77", "to": ["1", "2", 3, {}]})", id, to));
    EXPECT_EQ(id, "77");
    EXPECT_EQ(to, (std::vector<std::string>{"1", "2", "3"}));
    id.clear();
    to.clear();
    for (const char* bad : {"", "not json", "[1]", R"({"to": "1"})"}) {
        GameHelper::ParseRequestResult(bad, id, to);
        EXPECT_TRUE(id.empty() && to.empty()) << bad;
    }
}

TEST(GameHelperText, ScaledImagesPreferFourThenTwo)
{
    TempFolders folders;
    EXPECT_EQ(GameHelper::GetScaledImagePath("news.webp"), "images/news.webp");
    TempFolders::Put(folders.Bundle() / "images/x2/news.webp", "2");
    EXPECT_EQ(GameHelper::GetScaledImagePath("news.webp"), "images/x2/news.webp");
    TempFolders::Put(folders.Bundle() / "images/x4/news.webp", "4");
    EXPECT_EQ(GameHelper::GetScaledImagePath("news.webp"), "images/x4/news.webp");
}

TEST(GameHelperText, ScreenAndVersionQueries)
{
    const struct {
        uint32_t width, height, side;
    } screens[] = {{1536, 100, 200}, {100, 2048, 200}, {640, 960, 100}, {1242, 2208, 200}, {640, 959, 50}};
    for (const auto& c : screens) {
        Engine::SetScreenSize(c.width, c.height);
        EXPECT_EQ(GameHelper::GetProfilePictureSize(), c.side | (c.side << 16)) << c.width << "x" << c.height;
    }
    EXPECT_EQ(GameHelper::GetAppVersionText(), "1.0.0");
    EXPECT_TRUE(GameHelper::IsAppVersionBelow(1, 0, 1));
    EXPECT_TRUE(GameHelper::IsAppVersionBelow(2, 0, 0));
    EXPECT_FALSE(GameHelper::IsAppVersionBelow(1, 0, 0));
    EXPECT_FALSE(GameHelper::IsAppVersionBelow(0, 9, 9));
}

TEST(GameHelperPacks, TheTableMatchesTheContentsPackList)
{
    std::ifstream packs("assets/packs.tsv");
    ASSERT_TRUE(packs) << "assets/packs.tsv";
    std::string line;
    int rows = 0;
    while (std::getline(packs, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int32_t number = 0;
        std::string name;
        fields >> number >> name;
        EXPECT_EQ(GameHelper::GetResourcePackPath(number), ("locale/EN/" + name).c_str()) << line;
        ++rows;
    }
    EXPECT_GT(rows, 10);
    EXPECT_EQ(GameHelper::GetResourcePackPath(GameHelper::eResourcePack_GuestDromund), "locale/EN/GuestDromund");
    EXPECT_EQ(GameHelper::GetResourcePackPath(17), "locale/EN/fonts_EN");
    EXPECT_TRUE(GameHelper::GetResourcePackPath(1).IsEmpty());
    EXPECT_EQ(GameHelper::GetSaleResourcePack(0), 240);
    EXPECT_EQ(GameHelper::GetSaleResourcePack(15), 257);
    EXPECT_EQ(GameHelper::GetSaleResourcePack(23), 256);
    EXPECT_EQ(GameHelper::GetSaleResourcePack(24), GameHelper::eResourcePack_None);
    EXPECT_EQ(GameHelper::GetSaleResourcePack(-1), GameHelper::eResourcePack_None);
}
