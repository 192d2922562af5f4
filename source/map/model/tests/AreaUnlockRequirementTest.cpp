#include "source/map/model/WorldDataModel.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;

// Map 1 with five areas of five levels each (area n holds levels 5n - 4 to 5n).
class AreaUnlockRequirementTest : public ::testing::Test {
public:
    AreaUnlockRequirementTest()
    {
        map = world.GetMap(1);
        for (uint32_t level = 1; level <= 25; ++level)
            map->AddLevel(level, (level + 4) / 5);
    }

    const AreaUnlockRequirement& Of(uint32_t _area) { return map->GetArea(_area)->GetRequirement(); }
    uint32_t RequiredLevel(uint32_t _area)
    {
        const MapDescriptionLevel* level = Of(_area).GetRequiredLevel();
        return level ? level->GetNumber() : 0;
    }

    WorldDataModel world;
    MapDescription* map = nullptr;
};

TEST_F(AreaUnlockRequirementTest, AreasTakeTheirGatesAndRequiredLevels)
{
    world.ApplyRemoteMapSettings(Parse(R"({"maps": {"map_base": {"area": {
        "1": {"stars": 5, "level": {"map": 1, "level": 3}},
        "2": {"stars": 20},
        "3": {"gold": 100, "level": {"map": 1, "level": 7}},
        "4": {"level": {"map": 1, "level": 99}},
        "5": {"level": {"map": 42, "level": 1}},
        "0": {"stars": 9}, "17": {"stars": 9}}}}})"));
    struct Case {
        uint32_t area;
        bool gate;
        uint32_t stars;
        uint32_t requiredLevel; // 0: none
    };
    const Case cases[] = {
        {1, true, 5, 0},    // area 1 never requires a level
        {2, true, 20, 5},   // no "level": the previous area's last level
        {3, true, 0, 7},    // gold only is a gate too
        {4, false, 0, 15},  // a level that does not exist: logged, the default
        {5, false, 0, 20},  // a map that does not exist: the same
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Of(c.area).IsGate(), c.gate) << "area " << c.area;
        EXPECT_EQ(Of(c.area).GetStars(), c.stars) << "area " << c.area;
        EXPECT_EQ(RequiredLevel(c.area), c.requiredLevel) << "area " << c.area;
    }
    EXPECT_EQ(Of(3).GetGold(), 100u);
}

TEST_F(AreaUnlockRequirementTest, WithoutMapSettingsNoAreaAsksAnything)
{
    world.ApplyRemoteMapSettings(Parse(R"({"maps": {"map_base": {"area": {"2": {"stars": 20}}}}})"));
    ASSERT_TRUE(Of(2).IsGate());
    world.ApplyRemoteMapSettings(Parse(R"({"game": {}})"));
    for (uint32_t area = 1; area <= 5; ++area) {
        EXPECT_FALSE(Of(area).IsGate()) << area;
        EXPECT_EQ(Of(area).GetRequiredLevel(), nullptr) << area;
    }
    // Maps without the main map's entry still give every area its default.
    world.ApplyRemoteMapSettings(Parse(R"({"maps": {}})"));
    EXPECT_EQ(RequiredLevel(1), 0u);
    EXPECT_EQ(RequiredLevel(3), 10u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
