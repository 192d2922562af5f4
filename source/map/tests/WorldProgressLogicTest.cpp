/*
 * Checks how wins, losses, gates and star costs change the player's world progress, using the
 * shipped world data in a temporary bundle. Start lays out the files, registers the remote
 * settings, builds the world model and then connects three channels, whose announcements are
 * recorded in order as pairs of map and number. Tests act through ProgressLogic and compare both
 * the stored progress and the recorded pairs. A win takes two steps, LevelWon to store the result
 * and UpdateLevelRecord to move the player on, and some tests leave out the second on purpose.
 */
#include "source/map/ProgressLogic.h"

#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/model/MapProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;
using Event = std::pair<int32_t, uint32_t>;

// The shipped world (area 1: levels 1-4, area 2: 5-8, area 3: 9-12) and its remote
// settings, area 3 asking for stars; the channels recorded.
class WorldProgressLogicTest : public ::testing::Test, public Crosslane_Legacy::SignalListener {
protected:
    void SetUp() override { Start(TempFolders::Get(KELVANE_ASSETS_DIR "remoteSettings.default")); }

    // Split from SetUp so that a derived fixture can run the same world with other remote
    // settings.
    void Start(const std::string& _settings)
    {
        // The three files must be in the bundle before the service and the models below read them.
        TempFolders::Put(folders.Bundle() / "mapStreaming.json",
                         TempFolders::Get(KELVANE_ASSETS_DIR "mapStreaming.json"));
        TempFolders::Put(folders.Bundle() / WorldDataModel::GetLevelsFolder(1) / "levelInfo.dat",
                         TempFolders::Get(KELVANE_ASSETS_DIR "levels/map_base/levelInfo.dat"));
        TempFolders::Put(folders.Bundle() / "remoteSettings.default", _settings);
        Crosslane_Legacy::ServiceManager::GetInstance()->AddService(
            new Crosslane_Legacy::RemoteSettingsService("remoteSettings.default", "remotesettings.dat"));
        logic.GetStreamModel().Load("mapStreaming.json");
        logic.ResetWorldModel();
        // Has to follow the reset of the world model, since the settings are applied to the
        // model's areas and a later reset would drop them.
        logic.ApplyRemoteMapSettingsAtStart();
        // Connected last, so the vectors hold only what happens after the start.
        logic.GetLevelUnlockedChannel().Connect({this, &WorldProgressLogicTest::OnUnlocked});
        logic.GetAreaReachedChannel().Connect({this, &WorldProgressLogicTest::OnReached});
        logic.GetCurrentLevelChangedChannel().Connect({this, &WorldProgressLogicTest::OnCurrent});
    }

    void TearDown() override
    {
        // The player, the services and the models are all shared beyond this test, so each is
        // dropped here to let the next one load its own.
        logic.ResetPlayer();
        Crosslane_Legacy::ServiceManager::DestroyInstance();
        logic.GetStreamModel().Reset();
        logic.ResetWorldModel();
    }

    void OnUnlocked(int32_t _map, uint32_t _level) { unlocked.emplace_back(_map, _level); }
    void OnReached(int32_t _map, uint32_t _area) { reached.emplace_back(_map, _area); }
    void OnCurrent(int32_t _map, uint32_t _level) { current.emplace_back(_map, _level); }

    // The result is dereferenced unchecked, so the number must be a level of map 1, from 1 to 12.
    const MapDescriptionLevel& Level(uint32_t _number) { return *logic.GetWorldDataModel().GetLevel(1, _number); }
    // Fetched anew at each call, because ResetPlayer replaces the player and a kept reference
    // would dangle.
    WorldProgress& Progress() { return logic.GetPlayer()->GetWorldProgress(); }
    // Every level up to _last won with three stars, unlocking as the summary screens do.
    void WinUpTo(uint32_t _last)
    {
        for (uint32_t number = 1; number <= _last; ++number) {
            // Stores score and stars; the call after it unlocks the following level, also across
            // the border from area 1 to area 2.
            logic.LevelWon(Level(number), 1000, 3, false, 0, false);
            Progress().UpdateLevelRecord(Level(number));
        }
    }

    TempFolders folders;
    ProgressLogic& logic = ProgressLogic::GetInstance();
    std::vector<Event> unlocked;
    std::vector<Event> reached;
    std::vector<Event> current;
};

TEST_F(WorldProgressLogicTest, AWinInsideAnAreaStoresStarsAndScoreOnly)
{
    EXPECT_EQ(Progress().GetLevelReached(1), 1u);
    // The result is a set of bits: 1 for a better score and 2 for more stars, so a first win gives
    // 3. Further down, 4000 points do not beat 5000 but three stars beat two, which gives 2.
    EXPECT_EQ(logic.LevelWon(Level(3), 5000, 2, false, 0, false), 3u);
    EXPECT_TRUE(unlocked.empty()) << "level 4 is in the same area";
    EXPECT_EQ(Progress().GetPosition(), (LevelPosition{1, 1, 3}));
    EXPECT_EQ(logic.LevelWon(Level(3), 4000, 1, false, 0, false), 0u) << "a lower score and fewer stars";
    EXPECT_EQ(logic.LevelWon(Level(3), 4000, 3, true, 0, false), 2u);
    EXPECT_TRUE(Progress().IsBought(1, 3));
}

TEST_F(WorldProgressLogicTest, WinningTheLastLevelOfAnAreaOpensTheNextWhenItsGateIsOpen)
{
    WinUpTo(7);
    ASSERT_TRUE(logic.IsLevelUnlocked(1, 8));
    // Drops the unlocks made on the way to level 8, so that only what winning it does is recorded.
    unlocked.clear();

    logic.LevelWon(Level(8), 1000, 1, false, 0, false);
    EXPECT_TRUE(unlocked.empty()) << "area 3 waits behind its gate";
    EXPECT_FALSE(logic.IsLevelUnlocked(1, 9));
    EXPECT_EQ(Progress().UpdateLevelRecord(Level(8)), 3) << "the player stands at the gate";
    EXPECT_EQ(Progress().GetAreaStatus(1, 3), 1) << "its level is done, its stars are not";

    // The gate that leads to area 3 is stored under 2. Once it is open, winning level 8 again is
    // enough to open the area and announce level 9.
    Progress().GetMapProgress(1)->GetAreaProgress(2)->gate.unlocked = true;
    logic.LevelWon(Level(8), 1000, 1, false, 0, false);
    EXPECT_EQ(Progress().GetAreaStatus(1, 3), 2);
    EXPECT_EQ(unlocked, (std::vector<Event>{{1, 9}}));
    logic.LevelWon(Level(8), 1000, 1, false, 0, false);
    EXPECT_EQ(unlocked.size(), 1u) << "once";
}

TEST_F(WorldProgressLogicTest, AnOpenAreaUnlocksItsFirstLevelOnTheWinBeforeIt)
{
    // Status 2 means open. With it set beforehand, the win alone unlocks level 5, without
    // UpdateLevelRecord.
    Progress().SetAreaStatus(1, 2, 2);
    logic.LevelWon(Level(4), 100, 1, false, 0, false);
    EXPECT_EQ(unlocked, (std::vector<Event>{{1, 5}}));
}

TEST_F(WorldProgressLogicTest, LossesCountAttemptsAndConsecutiveLossesOfUnfinishedLevels)
{
    // Level 1 is completed first, so its later loss is counted but starts no losing streak.
    logic.LevelWon(Level(1), 100, 1, false, 0, false);
    const LevelProgress* won = logic.LevelLost(1, 1, false);
    EXPECT_EQ(won->numConsecutiveLost, 0u);
    EXPECT_EQ(won->numLosses, 1u);
    logic.LevelLost(1, 2, false);
    // The last argument marks a quit. It extends the streak to 2 like a loss, but is counted under
    // numQuits, which is why numLosses stays at 1.
    const LevelProgress* open = logic.LevelLost(1, 2, true);
    EXPECT_EQ(open->numConsecutiveLost, 2u);
    EXPECT_EQ(open->numLosses, 1u);
    EXPECT_EQ(open->numQuits, 1u);
    EXPECT_EQ(open->quitsThisRun, 1u);
    EXPECT_EQ(logic.LevelLost(3, 1, false), nullptr) << "a map the profile does not hold";
}

TEST_F(WorldProgressLogicTest, OnlyBirdsOfTheTableMarkTheLevel)
{
    struct Case {
        int32_t character;
        uint32_t bit;
    };
    const Case cases[] = {{2, 2048}, {7, 2}, {17, 16384}, {6, 0}, {8, 0}, {14, 0}, {18, 0}, {-1, 0}};
    uint32_t number = 1;
    for (const Case& c : cases) {
        // The level must be created before it is looked up and dereferenced. Every case gets its
        // own level, so bits from an earlier character cannot mix in.
        logic.GetWorldDataModel().GetOrCreateLevel(5, number);
        logic.LevelWon(*logic.GetWorldDataModel().GetLevel(5, number), 10, 1, false, c.character, true);
        EXPECT_EQ(Progress().GetMapProgress(5)->GetLevelProgress(number)->specialBirdFlags, c.bit) << c.character;
        ++number;
    }
}

TEST_F(WorldProgressLogicTest, MovingAndUnlockingAnnounceThemselves)
{
    EXPECT_TRUE(logic.SetCurrentLocation(1, 1));
    EXPECT_EQ(current, (std::vector<Event>{{1, 1}}));
    // Level 4 closes area 1, so the next one is 5. The repeated call announces nothing because 5
    // is already open, and level 12 is the last of the world, so nothing follows it.
    logic.UnlockNextLevel(LevelPosition{1, 1, 4});
    logic.UnlockNextLevel(LevelPosition{1, 1, 4});
    logic.UnlockNextLevel(LevelPosition{1, 3, 12});
    EXPECT_EQ(unlocked, (std::vector<Event>{{1, 5}}));
    EXPECT_TRUE(logic.IsLevelUnlocked(1, 5));
    EXPECT_TRUE(logic.IsLevelUnlocked(3, 5)) << "no progress on map 3: nothing locks it";
}

// The same world, but area 3 costs 30 stars.
class CostlyAreaTest : public WorldProgressLogicTest {
protected:
    void SetUp() override { Start(R"({"updatedAt": 3, "maps": {"map_base": {"area": {"3": {"stars": 30}}}}})"); }
};

TEST_F(CostlyAreaTest, AnAreaWithACostIsReachedWithFewOrManyStarsAndAnnouncedAtEveryCheck)
{
    EXPECT_TRUE(reached.empty());
    // Three levels with three stars and one with a single star make 10, well short of the 30 asked
    // for, and still the area is reached with status 1.
    WinUpTo(3);
    logic.LevelWon(Level(8), 1000, 1, false, 0, false); // the required level of area 3
    EXPECT_EQ(Progress().GetTotalStars(), 10u);
    EXPECT_EQ(Progress().GetAreaStatus(1, 3), 1);
    EXPECT_EQ(reached, (std::vector<Event>{{1, 3}}));

    // Adds 33 stars on another map for a total of 43, since the total counts all maps. Even above
    // the cost the status stays 1, and the check announces the area a second time.
    for (uint32_t number = 1; number <= 11; ++number)
        Progress().SetStars(5, number, 3);
    ASSERT_GE(Progress().GetTotalStars(), 40u);
    logic.CheckAreaUnlocks();
    EXPECT_EQ(Progress().GetAreaStatus(1, 3), 1) << "still to be paid at its gate";
    EXPECT_EQ(reached, (std::vector<Event>{{1, 3}, {1, 3}}));
    EXPECT_EQ(Progress().GetAreaStatus(1, 2), 0) << "area 2 has no cost: it opens through its gate only";
}

TEST_F(WorldProgressLogicTest, ASavedProfileReloadedAndMergedWithAnOlderCloudCopyKeepsTheBest)
{
    WinUpTo(3);
    // Taken before the better win on level 2 and the first win on level 4, so the copy is behind
    // the saved profile in both.
    Json::Value older;
    logic.GetPlayer()->Serialise(older);
    logic.LevelWon(Level(2), 9000, 3, false, 0, false);
    logic.LevelWon(Level(4), 700, 2, false, 0, false);
    ASSERT_TRUE(logic.GetPlayer()->Save());

    logic.ResetPlayer();
    TQNPlayer* again = logic.GetPlayer();
    // Without a loaded profile the merge would run on an empty player and prove nothing about
    // keeping the best.
    ASSERT_EQ(again->GetLoadState(), TQNPlayer::kLoaded);
    again->MergeCloudCopy(older);
    const WorldProgress& progress = again->GetWorldProgress();
    // The cloud copy holds 1000 for this level; the merge keeps the higher local score.
    EXPECT_EQ(progress.GetScore(1, 2), 9000u);
    EXPECT_EQ(progress.GetStars(1, 4), 2u);
    EXPECT_EQ(progress.GetScore(1, 1), 1000u);
    EXPECT_FALSE(progress.IsLevelLocked(1, 4));
    EXPECT_EQ(progress.GetLevelReached(1), 5u) << "reading at completed level 4 opened area 2's first";
    EXPECT_EQ(progress.GetLastGateResult(), 2);
}

} // namespace
} // namespace Kelvane::Fizzgrove
