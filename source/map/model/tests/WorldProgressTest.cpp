#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;
using Testing::Text;

// Map 1 with two areas of five levels each.
struct WorldProgressTest : ::testing::Test {
    WorldProgressTest()
    {
        MapDescription* map = world.GetMap(1);
        for (uint32_t level = 1; level <= 10; ++level)
            map->AddLevel(level, level <= 5 ? 1 : 2);
        progress = std::make_unique<WorldProgress>(world);
        progress->statChanged.Connect({this, &WorldProgressTest::OnStat});
    }
    void OnStat(int32_t _statId) { stats.push_back(_statId); }

    WorldDataModel world;
    std::unique_ptr<WorldProgress> progress;
    std::vector<int32_t> stats;
};

TEST_F(WorldProgressTest, StarsAndScoresOnlyRiseAndStarsAnnounceThemselves)
{
    EXPECT_EQ(progress->GetLevelReached(1), 1u) << "no level unlocked yet";
    EXPECT_EQ(progress->GetLevelReached(3), 0u) << "a map without progress";
    EXPECT_TRUE(progress->SetStars(1, 2, 2));
    EXPECT_EQ(stats, (std::vector<int32_t>{0, 4, 6}));
    EXPECT_FALSE(progress->SetStars(1, 2, 1));
    EXPECT_EQ(stats.size(), 3u);
    EXPECT_TRUE(progress->SetStars(1, 2, 5));
    EXPECT_EQ(progress->GetStars(1, 2), 3u);

    LevelProgress* level = progress->GetMapProgress(1)->GetLevelProgress(2);
    EXPECT_TRUE(level->SetScore(500));
    level->scoreSynced = true;
    EXPECT_FALSE(level->SetScore(500));
    EXPECT_TRUE(level->scoreSynced) << "an equal score is not stored";
    progress->AddSpecialBirdFlags(1, 2, 4);
    progress->AddSpecialBirdFlags(1, 2, 8);
    EXPECT_EQ(stats.back(), 9);
    EXPECT_EQ(std::count(stats.begin(), stats.end(), 9), 1);
}

TEST_F(WorldProgressTest, SavesInTheArrayLayoutAndReadsBackEqual)
{
    MapProgress* map = progress->GetMapProgress(1);
    for (uint32_t level = 1; level <= 7; ++level) {
        progress->SetLevelLocked(1, level, false);
        progress->SetStars(1, level, level % 4);
        progress->SetScore(1, level, level * 1000);
    }
    map->GetLevelProgress(3)->isOfferBought = true;
    map->GetLevelProgress(4)->numLosses = 6;
    map->GetLevelProgress(9)->numLosses = 2; // locked: not saved
    AreaProgress* area = map->GetAreaProgress(1);
    area->SetStatus(2);
    area->gate.usedCash = 90;
    area->gate.state = 2;
    area->gate.fbIdTwo = "friend";
    area->gate.sentLives[1] = true;
    progress->SetCurrentLevel(1, 7);
    // Reading clears the new-level marks of area 1 and level 1; start without them.
    area->notificationFlags = 0;
    map->GetLevelProgress(1)->notificationFlags = 0;

    Json::Value json;
    progress->Serialise(json);
    const Json::Value& saved = json["maps"][0];
    EXPECT_EQ(saved["ver"].asInt(), 2);
    EXPECT_EQ(saved["levelIdArray"].size(), 7u);
    EXPECT_EQ(saved["areaIdArray"].size(), 1u) << "only areas whose status is not 0";
    for (const char* key : {"isLockedArray", "scoreArray", "numStarsArray", "notificationFlagsArray", "isBoughtArray",
                            "scoreSyncedFlagsArray", "numConsecutiveLostArray", "gemsSpentArray", "goldSpentArray",
                            "numWinsArray", "numLossesArray", "numQuitsArray", "specialBirdFlagsArray"})
        EXPECT_EQ(saved[key].size(), 7u) << key;

    WorldProgress loaded(world);
    loaded.Deserialise(json);
    Json::Value again;
    loaded.Serialise(again);
    EXPECT_EQ(again, json);
    EXPECT_EQ(loaded.GetPosition(), (LevelPosition{1, 2, 7}));
    EXPECT_EQ(loaded.GetMapProgress(1)->GetAreaProgress(1)->gate.usedCash, 90u);
    EXPECT_TRUE(loaded.GetMapProgress(1)->GetLevelProgress(3)->isOfferBought);
    EXPECT_EQ(loaded.GetScore(1, 7), 7000u);
}

TEST_F(WorldProgressTest, ReadingOpensTheFirstAreaAndLevelAndReadsTheObjectLayout)
{
    progress->Deserialise(Parse(R"({"currentMapId": 0, "maps": [{"mapId": 1, "currentLevelId": 3,
        "areas": [{"areaId": 2, "areaStatus": 7}], "levels": [{"levelId": 3, "isLocked": false, "numStars": 9,
        "score": -5}, {"levelId": 0, "isLocked": false}]}, {"mapId": 42, "ver": 2}]})"));
    EXPECT_EQ(progress->GetAreaStatus(1, 1), 2);
    EXPECT_FALSE(progress->IsLevelLocked(1, 1));
    EXPECT_EQ(progress->GetAreaStatus(1, 2), 2) << "status clamped to 0..2";
    EXPECT_EQ(progress->GetStars(1, 3), 3u);
    EXPECT_EQ(progress->GetScore(1, 3), 0u);
    EXPECT_EQ(progress->GetPosition(), (LevelPosition{1, 1, 3}));

    progress->Deserialise(Parse(R"({"maps": [{"mapId": 1, "ver": 3, "levelIdArray": [4],
        "isLockedArray": [false]}]})"));
    EXPECT_TRUE(progress->IsLevelLocked(1, 4)) << "a layout from a later version is not read";
}

TEST_F(WorldProgressTest, MergeKeepsWhatEitherCopyEarned)
{
    progress->SetLevelLocked(1, 2, false);
    progress->SetStars(1, 2, 3);
    progress->GetMapProgress(1)->GetLevelProgress(2)->numWins = 4;

    WorldProgress other(world);
    other.SetLevelLocked(1, 2, false);
    other.SetLevelLocked(1, 3, false);
    other.SetStars(1, 2, 1);
    other.SetScore(1, 2, 900);
    other.GetMapProgress(1)->GetLevelProgress(2)->isBought = true;
    other.GetMapProgress(1)->GetLevelProgress(2)->numWins = 2;
    other.GetMapProgress(1)->GetAreaProgress(2)->SetStatus(1);
    other.GetMapProgress(1)->GetAreaProgress(2)->gate.usedFriends = 2;
    Json::Value cloud;
    other.Serialise(cloud);

    progress->Merge(cloud);
    Json::Value once;
    progress->Serialise(once);
    progress->Merge(cloud);
    Json::Value twice;
    progress->Serialise(twice);
    EXPECT_EQ(twice, once) << "merging the same copy again changes nothing";

    EXPECT_FALSE(progress->IsLevelLocked(1, 3)) << "an unlock on either side wins";
    EXPECT_FALSE(progress->IsLevelLocked(1, 2));
    EXPECT_EQ(progress->GetStars(1, 2), 3u);
    EXPECT_EQ(progress->GetScore(1, 2), 900u);
    const LevelProgress* level = progress->GetMapProgress(1)->FindLevelProgress(2);
    EXPECT_TRUE(level->isBought);
    EXPECT_EQ(level->numWins, 4u);
    EXPECT_EQ(progress->GetAreaStatus(1, 2), 1);
    EXPECT_EQ(progress->GetMapProgress(1)->FindAreaProgress(2)->gate.usedFriends, 2u);
}

TEST_F(WorldProgressTest, TheChallengeTowerTakesOnlyNewerProgress)
{
    MapProgress* tower = progress->GetMapProgress(kChallengeTowerMapId);
    tower->GetLevelProgress(1)->SetLocked(false);
    tower->GetLevelProgress(2)->SetLocked(false);
    tower->StampProgressTime();
    Json::Value copy;
    tower->WriteJson(copy);
    copy["levelIdArray"] = Parse("[5]");
    copy["isLockedArray"] = Parse("[false]");
    tower->MergeJson(copy);
    EXPECT_EQ(tower->FindLevelProgress(5), nullptr) << "the same time stamp changes nothing";
    copy["progressTimestamp"] = tower->GetProgressTimestamp() + 1;
    tower->MergeJson(copy);
    EXPECT_NE(tower->FindLevelProgress(5), nullptr);
    EXPECT_EQ(tower->FindLevelProgress(2), nullptr) << "newer progress replaces the tower's levels";
}

} // namespace
} // namespace Kelvane::Fizzgrove
