// The tower event's settings and the reader of its challenge folders, over map files
// written into a fresh Documents folder.
#include "source/SpecialEvent/ChallengeTowerMapReader.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"

#include "engine/IO/tests/TempFolders.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/audio/AudioManager.h"
#include "assets/tests/BundleTesting.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldProgress.h"
#include "testsupport/JsonTesting.h"

#include <json/reader.h>

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;

// Four tiles; "No" lengths 2, 2, 1, 0; one decoration on tiles 1 and 4.
constexpr const char* kFiveLevelMap = R"({"mapTiles": [
  {"txt": 1, "Lvls": {"No": [1, 2], "PX": [10, 20], "PY": [-30, 40]},
   "Deco": {"SrcN": ["one.webp"], "SrcH": [11], "PX": [1.5], "PY": [2], "SX": [1], "SY": [2]}},
  {"txt": 2, "Lvls": {"No": [3, 4], "PX": [-50, 60], "PY": [70, -80]}},
  {"txt": 3, "Lvls": {"No": [5], "PX": [0], "PY": [5]}},
  {"txt": 4, "Deco": {"SrcN": ["four.webp", "four_b.webp"], "SrcH": [44, 45], "PX": [3, 4], "PY": [0, 0],
                      "SX": [1, 1], "SY": [1, 1]}}]})";

// A text that doesn't parse fails the test, but the value is still returned and the test goes on
// with what was read.
Json::Value TowerSettings(const std::string& _text)
{
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(_text, value)) << _text;
    return value;
}

// Takes the folder from the reader's own GetFolder, so the file lands where a reader of the same
// number looks for it. The text is written as it is, which lets tests store broken maps too.
void PutMap(const TempFolders& _folders, int32_t _challenge, const std::string& _text)
{
    TempFolders::Put(_folders.Documents() / ChallengeTowerMapReader::GetFolder(_challenge).CStr() / "map.json", _text);
}

TEST(ChallengeTowerMapReader, PathsAreZeroPaddedUnderTheTowerFolder)
{
    TempFolders folders;
    // No map has been written for challenge 7 at this point: the paths follow from the number
    // alone.
    ChallengeTowerMapReader reader(7);
    EXPECT_STREQ(reader.GetMapFilePath().CStr(), "locale/EN/world/map_challenge_tower/challenge_0007/map.json");
    EXPECT_STREQ(reader.GetLevelFilePath(3).CStr(),
                 "locale/EN/world/map_challenge_tower/challenge_0007/level_0003.itx");
    // Challenge and level numbers are padded to four digits, tile numbers are not: tile 2 is plain
    // "2.webp".
    EXPECT_STREQ(reader.GetTileTexturePath(2).CStr(),
                 "locale/EN/world/map_challenge_tower/challenge_0007/textures/2.webp");
    EXPECT_STREQ(reader.GetLevelBackgroundPath().CStr(),
                 "locale/EN/world/map_challenge_tower/challenge_0007/textures/level_background.webp");

    // Past four digits the number is written in full, and its map is read from there.
    PutMap(folders, 12345, kFiveLevelMap);
    ChallengeTowerMapReader longer(12345);
    EXPECT_STREQ(longer.GetMapFilePath().CStr(), "locale/EN/world/map_challenge_tower/challenge_12345/map.json");
    EXPECT_TRUE(longer.IsValid());
    // The sum of the "No" lengths: 2 + 2 + 1 + 0.
    EXPECT_EQ(longer.GetLevelCount(), 5u);
}

TEST(ChallengeTowerMapReader, NumbersLevelsInTileOrderAndDecorationsFromTheLastTile)
{
    TempFolders folders;
    PutMap(folders, 7, kFiveLevelMap);
    ChallengeTowerMapReader reader(7);
    ASSERT_TRUE(reader.IsValid());
    EXPECT_EQ(reader.GetLevelCount(), 5u);
    EXPECT_EQ(reader.GetLevelPosition(3), Engine::Vec2(-50, 70)); // the second tile's first level
    // Level 2 is the second entry of the first tile, so it takes the second value of each array:
    // 20 from "PX" and 40 from "PY".
    EXPECT_EQ(reader.GetLevelPosition(2), Engine::Vec2(20, 40));
    EXPECT_EQ(reader.GetLevelTile(3), 2);
    // Tiles 1 and 2 hold four levels between them, so level 5 is the only one of tile 3.
    EXPECT_EQ(reader.GetLevelTile(5), 3);

    // Tile 4 brings two decorations and tile 1 one. The count is asserted because the lines below
    // read all three.
    ASSERT_EQ(reader.GetDecorationCount(), 3u);
    const ChallengeTowerDecoration first = reader.GetDecoration(0);
    EXPECT_EQ(first.tile, 4);
    EXPECT_STREQ(first.imageName.CStr(), "four.webp");
    EXPECT_EQ(first.imageId, 44u);
    // Only the tiles run backwards; within tile 4 the images keep their array order, 44 before 45.
    EXPECT_EQ(reader.GetDecoration(1).imageId, 45u);
    const ChallengeTowerDecoration last = reader.GetDecoration(2);
    EXPECT_EQ(last.tile, 1);
    EXPECT_FLOAT_EQ(last.x, 1.5f);
    EXPECT_FLOAT_EQ(last.scaleY, 2.0f);
}

TEST(ChallengeTowerMapReader, BadMapsAndLevelsOutOfRangeAreHarmless)
{
    TempFolders folders;
    // Challenges 1 to 3 are an empty file, JSON cut off in the middle and a root that is an array.
    // Challenge 4 parses, but its arrays are too short or hold the wrong kind of value.
    PutMap(folders, 1, "");
    PutMap(folders, 2, "{\"mapTiles\": [");
    PutMap(folders, 3, "[]");
    PutMap(folders, 4, R"({"mapTiles": [{"txt": 1, "Lvls": {"No": [1, 2], "PX": [5]}, "Deco": {"SrcN": [7]}}]})");
    // 5, -1 and 10000 have no map file at all and have to end the same way as the unreadable ones.
    for (const int32_t challenge : {1, 2, 3, 5, -1, 10000}) {
        ChallengeTowerMapReader reader(challenge);
        EXPECT_FALSE(reader.IsValid()) << challenge;
        EXPECT_EQ(reader.GetLevelCount(), 0u) << challenge;
        EXPECT_EQ(reader.GetDecorationCount(), 0u) << challenge;
    }
    // Short parallel arrays read as 0; a name of the wrong kind as empty.
    ChallengeTowerMapReader reader(4);
    // The length of "No" decides the count, not the number of positions.
    ASSERT_EQ(reader.GetLevelCount(), 2u);
    // "PX" has a single value and "PY" is missing, so both coordinates of level 2 fall back to 0.
    EXPECT_EQ(reader.GetLevelPosition(2), Engine::Vec2(0, 0));
    EXPECT_EQ(reader.GetDecoration(0).imageName, "");
    // Levels count from 1, so 0 lies below the range and 3 just past the two levels; 4000000000
    // would turn negative in a signed 32-bit index.
    for (const uint32_t level : {0u, 3u, 4000000000u}) {
        EXPECT_EQ(reader.GetLevelPosition(level), Engine::Vec2(0, 0)) << level;
        EXPECT_EQ(reader.GetLevelTile(level), 0) << level;
    }
    // The map has one decoration, so index 1 is the first one past the end.
    EXPECT_EQ(reader.GetDecoration(1).imageId, 0u);
}

TEST(EventChallengeTowerProperties, ReadsItsSettingsWithTheirDefaults)
{
    struct Case {
        const char* settings;
        int32_t hardChallenge;
        uint32_t prizes;
        bool loseLife;
        int32_t totalAds;
    };
    // The rows are: optional keys missing, all of them given, texts in place of a number and a
    // boolean, and a fraction and a number in their place. A value of the wrong kind keeps the
    // default, so "lose_life": 0 still costs a life.
    const Case cases[] = {
        {R"({"challenge_id": 7})", 0, 1, true, 0},
        {R"({"challenge_id": 7, "hard_challenge_id": 8, "lose_life": false, "total_ad_limit": 3})", 8, 2, false, 3},
        {R"({"challenge_id": 7, "hard_challenge_id": "8", "lose_life": "no"})", 0, 1, true, 0},
        {R"({"challenge_id": 7, "hard_challenge_id": 8.5, "lose_life": 0})", 0, 1, true, 0},
    };
    for (const Case& test : cases) {
        // A new object for each row, so no value is carried over from the row before.
        EventChallengeTowerProperties tower;
        tower.ReadSettings(TowerSettings(test.settings));
        EXPECT_EQ(tower.GetChallengeId(), 7) << test.settings;
        EXPECT_EQ(tower.GetHardChallengeId(), test.hardChallenge) << test.settings;
        EXPECT_EQ(tower.GetGrandPrizeCount(), test.prizes) << test.settings;
        EXPECT_EQ(tower.LoseLifeOnFail(), test.loseLife) << test.settings;
        EXPECT_EQ(tower.GetTotalAdLimit(), test.totalAds) << test.settings;
    }

    EventChallengeTowerProperties tower;
    // The list starts at level 1: level 1 reads the first entry and level 2 the second, while
    // level 5, past the end, and level 0 give 0.
    tower.ReadSettings(TowerSettings(R"({"level_ad_limits": [1, 2]})"));
    EXPECT_EQ(tower.GetLevelAdLimit(1), 1);
    EXPECT_EQ(tower.GetLevelAdLimit(2), 2);
    EXPECT_EQ(tower.GetLevelAdLimit(5), 0);
    EXPECT_EQ(tower.GetLevelAdLimit(0), 0);
}

TEST(EventChallengeTowerProperties, OnlyANegativeChallengeNumberInvalidatesTheEvent)
{
    // The times are in order, countdown 50 before start 100 before end 200, so the challenge
    // numbers alone decide whether a case is valid.
    const char* base = R"("event_type": "Challenge_Tower", "event_name": "t", "timestamp_start": 100,
                          "timestamp_end": 200, "countdown_timestamp_start": 50)";
    struct Case {
        const char* ids;
        bool valid;
        uint32_t prizes;
    };
    // A hard mode is counted from the JSON type and not from the value: 8.0 is a real and leaves
    // one prize, while -2 is an integer and gives two, though its sign makes the event invalid.
    // Numbers of five digits stay valid.
    for (const Case& test : {Case{R"("challenge_id": 7)", true, 1},
                             Case{R"("challenge_id": 10000)", true, 1},
                             Case{R"("challenge_id": 7, "hard_challenge_id": 99999)", true, 2},
                             Case{R"("challenge_id": 7, "hard_challenge_id": 8.0)", true, 1},
                             Case{R"("challenge_id": 7, "hard_challenge_id": "8")", true, 1},
                             Case{R"("challenge_id": -1)", false, 1},
                             Case{R"("challenge_id": 7, "hard_challenge_id": -2)", false, 2}}) {
        EventChallengeTowerProperties tower;
        tower.ReadSettings(TowerSettings(std::string("{") + base + ", " + test.ids + "}"));
        tower.AddEventDLCPackNames();
        EXPECT_EQ(tower.IsScheduleValid(), test.valid) << test.ids;
        EXPECT_EQ(tower.GetGrandPrizeCount(), test.prizes) << test.ids << ": a hard mode only from a JSON integer";
    }
}

TEST(EventChallengeTowerProperties, FollowsThePlayersModeAndCountsUnlockedLevels)
{
    TempFolders folders;
    PutMap(folders, 7, kFiveLevelMap);
    PutMap(folders, 8, R"({"mapTiles": [{"txt": 1, "Lvls": {"No": [1, 2], "PX": [0, 0], "PY": [0, 0]}}]})");
    ProgressLogic& progress = ProgressLogic::GetInstance();
    TQNPlayer& player = *progress.GetPlayer();
    // The rest of the test works on the tower map's progress, so it stops here if the player has
    // none.
    ASSERT_NE(player.GetWorldProgress().GetMapProgress(kChallengeTowerMapId), nullptr);

    EventChallengeTowerProperties tower;
    tower.ReadSettings(TowerSettings(R"({"challenge_id": 7, "hard_challenge_id": 8})"));
    const std::shared_ptr<ChallengeTowerMapReader> normal = tower.GetMapReader();
    EXPECT_EQ(normal->GetChallengeId(), 7);
    // The reader is kept between calls: the same object comes back while the mode stays the same.
    EXPECT_EQ(tower.GetMapReader(), normal);
    EXPECT_EQ(tower.GetTargetCount(), 5u);

    // Puts the tower back to its start, so the count below begins at 0 whatever the player did
    // before.
    player.CheckChallengeTowerReset(true);
    EXPECT_EQ(tower.GetCollectedCount(), 0u);
    // The collected count follows the unlocked levels, not the won ones: unlocking level 1 is
    // enough to make it 1.
    player.GetWorldProgress().SetLevelLocked(kChallengeTowerMapId, 1, false);
    EXPECT_EQ(tower.GetCollectedCount(), 1u);

    // The mode is kept in the player's save data and not in the event, so the tower has to notice
    // the change on its next call and switch from map 7 to map 8.
    player.GetEventSaveDataService().SetChallengeTowerHardMode(true);
    EXPECT_TRUE(EventChallengeTowerProperties::IsHardMode());
    EXPECT_EQ(tower.GetMapReader()->GetChallengeId(), 8);
    EXPECT_EQ(tower.GetTargetCount(), 2u);
    EXPECT_EQ(normal->GetLevelCount(), 5u); // the old reader lives on for whoever holds it
    EXPECT_EQ(tower.GetIconId(), 2217931362u);
    // The player belongs to the single ProgressLogic, so the hard mode and unlocked level set here
    // would reach later tests without this.
    progress.ResetPlayer();

}

TEST(EventChallengeTowerProperties, GrantsEachModesGrandPrizeOnceTheLastLevelIsWon)
{
    TempFolders folders;
    PutMap(folders, 7, kFiveLevelMap);
    PutMap(folders, 8, R"({"mapTiles": [{"txt": 1, "Lvls": {"No": [1, 2], "PX": [0, 0], "PY": [0, 0]}}]})");
    ProgressLogic& progress = ProgressLogic::GetInstance();
    TQNPlayer& player = *progress.GetPlayer();
    EventChallengeTowerProperties tower;
    // In this event a tier's requirement is the number of the prize: 1 for the normal tower and 2
    // for the hard one. Prize 1 is therefore 30 gold with 2 gems, and prize 2 is 5 gold.
    tower.ReadSettings(TowerSettings(R"({"event_type": "Challenge_Tower", "timestamp_start": 100,
        "challenge_id": 7, "hard_challenge_id": 8, "reward_tiers": [
        {"rewardID": "gold", "rewardAmount": 30, "requirement": 1}, {"rewardID": "gold", "rewardAmount": 5, "requirement": 2},
        {"rewardID": "gem", "rewardAmount": 2, "requirement": 1}]})"));
    ASSERT_EQ(tower.GetGrandPrizeTiers(1).size(), 2u);
    EXPECT_EQ(tower.GetGrandPrizeTiers(1)[1]->GetRewardId(), "gem");
    tower.SetState(EventProperties::kStateActive);
    player.CheckChallengeTowerReset(true);
    MapProgress& map = *player.GetWorldProgress().GetMapProgress(kChallengeTowerMapId);
    // Kept so that the check below measures the gain and doesn't depend on what the player starts
    // with.
    const int32_t gold = player.GetGold();

    // Level 4 is the last but one of the five, so winning it must grant nothing.
    map.GetLevelProgress(4)->numWins = 1;
    EXPECT_TRUE(player.GrantEventRewards(tower).empty()) << "the last level is not won";
    map.GetLevelProgress(5)->numWins = 1;
    // The last level is won by now, so only the state can hold the prize back. The refused call
    // must not use the prize up, as the same win is paid once the state is Active again.
    tower.SetState(EventProperties::kStateTimeOver);
    EXPECT_TRUE(player.GrantEventRewards(tower).empty()) << "only while the event is Active";
    tower.SetState(EventProperties::kStateActive);
    const std::vector<PendingEventReward> normal = player.GrantEventRewards(tower);
    ASSERT_EQ(normal.size(), 2u);
    EXPECT_EQ(normal[0].rewardName, "gold");
    EXPECT_EQ(normal[0].amount, 30);
    EXPECT_EQ(player.GetGold(), gold + 30);
    EXPECT_TRUE(player.GrantEventRewards(tower).empty()) << "once per mode";
    // What is stored is the prize number, once for the whole prize, although two tiers were
    // granted for it.
    EXPECT_EQ(player.GetEventSaveDataService().GetRewardTiersCollected("Challenge_Tower"), std::vector<int32_t>{1});

    // Hard mode starts the tower again on the hard map; its last level gives prize 2.
    player.GetEventSaveDataService().SetChallengeTowerHardMode(true);
    // The progress reference taken earlier is used again after this reset, so the test also relies
    // on the reset keeping that object.
    player.CheckChallengeTowerReset(true);
    EXPECT_TRUE(player.GrantEventRewards(tower).empty());
    // The hard map has two levels, so here level 2 is the last one.
    map.GetLevelProgress(2)->numWins = 1;
    const std::vector<PendingEventReward> hard = player.GrantEventRewards(tower);
    ASSERT_EQ(hard.size(), 1u);
    EXPECT_EQ(hard[0].amount, 5);
    // The normal prize stays on record beside the hard one, so changing the mode doesn't open it
    // again.
    EXPECT_EQ(player.GetEventSaveDataService().GetRewardTiersCollected("Challenge_Tower"), (std::vector<int32_t>{1, 2}));
    progress.ResetPlayer();
}

TEST(ChallengeTowerMapReader, BindsTheWorldsTowerLevelsToTheChallengesFiles)
{
    TempFolders folders;
    PutMap(folders, 7, R"({"mapTiles": [{"txt": 1, "Lvls": {"No": [1, 2, 3], "PX": [0, 0, 0], "PY": [0, 0, 0]}}]})");
    const std::string folder = ChallengeTowerMapReader::GetFolder(7).CStr();
    // Only levels 1 and 2 get a file. The map names three levels, so level 3 exists in the tower
    // without one.
    TempFolders::Put(folders.Documents() / folder / "level_0001.itx", R"({"gameObjective": 4})");
    TempFolders::Put(folders.Documents() / folder / "level_0002.itx", R"({"gameObjective": 9})");
    ProgressLogic& progress = ProgressLogic::GetInstance();
    progress.GetPlayer();
    ChallengeTowerMapReader reader(7);
    // 4 lies within 0-5 and is returned as it is; the other cases all read as 0, so a caller can't
    // tell a missing file from objective 0.
    EXPECT_EQ(reader.GetLevelObjective(1), 4);
    EXPECT_EQ(reader.GetLevelObjective(2), 0) << "an objective outside 0-5 is not taken";
    EXPECT_EQ(reader.GetLevelObjective(3), 0) << "a missing file";
    EXPECT_EQ(reader.GetLevelObjective(4), 0) << "beyond the tower";
    // Looks at the world's own model and not at the reader: level 3 must point into challenge 7's
    // folder even though its file was never written.
    const MapDescriptionLevel* level = progress.GetWorldDataModel().GetLevel(kChallengeTowerMapId, 3);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetDetailsPath(), folder + "/level_0003.itx");
    progress.ResetPlayer();
}

TEST(EventChallengeTowerProperties, AMapThatArrivesLaterMakesTheContentReadyAndABrokenOneDoesNot)
{
    TempFolders folders;
    EventChallengeTowerProperties tower;
    tower.ReadSettings(TowerSettings(R"({"challenge_id": 7})"));
    // Asked before the map is written, so the same event object has to look again later instead of
    // keeping this first answer.
    EXPECT_FALSE(tower.IsContentReady()) << "its pack is not mounted yet";
    PutMap(folders, 7, kFiveLevelMap);
    EXPECT_TRUE(tower.IsContentReady());
    EXPECT_EQ(tower.GetTargetCount(), 5u);

    EventChallengeTowerProperties broken;
    broken.ReadSettings(TowerSettings(R"({"challenge_id": 8})"));
    // The map is there from the first question on but breaks off in the middle, so unlike the
    // missing one above it can't become ready by waiting.
    PutMap(folders, 8, "{\"mapTiles\": [");
    EXPECT_FALSE(broken.IsContentReady());
    EXPECT_FALSE(broken.IsContentReady()) << "read once, not again every frame";
}

// The chest's two sounds, registered for the whole run, outlive the event.
TEST(EventChallengeTowerProperties, LoadsThePopupSoundsWhileActive)
{
    AudioKit::Tests::UseWaveOutput();
    Content::Testing::UseBuiltBundle();
    EventChallengeTowerProperties tower;
    // The hooks are called directly, so the event needs neither a schedule nor the event service
    // here.
    tower.OnActivated();
    EXPECT_NE(AudioManager::GetInstance().FindClip(343), nullptr);
    EXPECT_NE(AudioManager::GetInstance().FindClip(348), nullptr);
    tower.OnDeactivated();
    EXPECT_NE(AudioManager::GetInstance().FindClip(343), nullptr) << "the chest's landing";
    EXPECT_NE(AudioManager::GetInstance().FindClip(344), nullptr) << "the chest's opening";
    EXPECT_EQ(AudioManager::GetInstance().FindClip(345), nullptr);
    // Clip 348 was found while the event was active, so its absence now shows that deactivation
    // released it, while 343 stayed.
    EXPECT_EQ(AudioManager::GetInstance().FindClip(348), nullptr);
}

} // namespace
} // namespace Kelvane::Fizzgrove
