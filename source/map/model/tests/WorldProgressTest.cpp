/*
 * Checks a player's progress over the world's maps: stars, scores, locks and gates, how they are
 * saved, read back and merged with a cloud copy, and when a finished level opens the next. The
 * first fixture works on the data alone. The second installs an owner in the static
 * WorldProgress::s_owner, through which the progress reaches the tile layout and asks for unlocks,
 * and it clears that owner and the singletons again afterwards. An unlock passes several checks:
 * the release maximum, the area's gate and the pack of the next area.
 */
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"

#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/map/model/ArchiveManager.h"
#include "source/map/model/LevelReleaseManager.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/tests/ContentTesting.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;
using Testing::Parse;
using Testing::Text;

// Map 1 with two areas of five levels each.
struct WorldProgressTest : ::testing::Test {
    WorldProgressTest()
    {
        MapDescription* map = world.GetMap(1);
        for (uint32_t level = 1; level <= 10; ++level)
            map->AddLevel(level, level <= 5 ? 1 : 2);
        // Linking comes after the last level is added. The unlock rules follow these links, for
        // example from level 5 in area 1 to level 6 in area 2.
        map->LinkLevels();
        progress = std::make_unique<WorldProgress>(world);
        progress->statChanged.Connect({this, &WorldProgressTest::OnStat});
    }
    void OnStat(int32_t _statId) { stats.push_back(_statId); }

    // Declared before progress, which is built on it, so it is destroyed after it.
    WorldDataModel world;
    std::unique_ptr<WorldProgress> progress;
    std::vector<int32_t> stats;
};

TEST_F(WorldProgressTest, StarsAndScoresOnlyRiseAndStarsAnnounceThemselves)
{
    // Level 1 counts as reached even when no level is unlocked, while a map without progress gives
    // 0.
    EXPECT_EQ(progress->GetLevelReached(1), 1u) << "no level unlocked yet";
    EXPECT_EQ(progress->GetLevelReached(3), 0u) << "a map without progress";
    EXPECT_TRUE(progress->SetStars(1, 2, 2));
    // A gain in stars announces three statistics. The lower value below is refused and announces
    // nothing, so the count stays at 3.
    EXPECT_EQ(stats, (std::vector<int32_t>{0, 4, 6}));
    EXPECT_FALSE(progress->SetStars(1, 2, 1));
    EXPECT_EQ(stats.size(), 3u);
    EXPECT_TRUE(progress->SetStars(1, 2, 5));
    // The 5 is cut to 3, the most a level can hold.
    EXPECT_EQ(progress->GetStars(1, 2), 3u);

    LevelProgress* level = progress->GetMapProgress(1)->GetLevelProgress(2);
    EXPECT_TRUE(level->SetScore(500));
    // Set by hand so the next call can show whether it stored anything: a cleared flag would mean
    // the equal score was written again.
    level->scoreSynced = true;
    EXPECT_FALSE(level->SetScore(500));
    EXPECT_TRUE(level->scoreSynced) << "an equal score is not stored";
    progress->AddSpecialBirdFlags(1, 2, 4);
    progress->AddSpecialBirdFlags(1, 2, 8);
    EXPECT_EQ(stats.back(), 9);
    // Two additions to the same level announce statistic 9 once in total.
    EXPECT_EQ(std::count(stats.begin(), stats.end(), 9), 1);
}

TEST_F(WorldProgressTest, SavesInTheArrayLayoutAndReadsBackEqual)
{
    MapProgress* map = progress->GetMapProgress(1);
    // The level reached, 8, has no star: reading unlocks nothing after it.
    for (uint32_t level = 1; level <= 8; ++level) {
        progress->SetLevelLocked(1, level, false);
        // Gives the stars 1, 2, 3, 0, 1, 2, 3, 0, so levels 4 and 8 are unlocked without any.
        progress->SetStars(1, level, level % 4);
        progress->SetScore(1, level, level * 1000);
    }
    map->GetLevelProgress(3)->isOfferBought = true;
    map->GetLevelProgress(4)->numLosses = 6;
    map->GetLevelProgress(9)->numLosses = 2; // locked: not saved
    AreaProgress* area = map->GetAreaProgress(1);
    // The status has to be non-zero, or the area and the gate set up below would be left out of
    // the save.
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
    // The layout is a set of parallel arrays with one element per unlocked level. Levels 9 and 10
    // are locked and absent, so an array of another length would shift values to the wrong level.
    EXPECT_EQ(saved["levelIdArray"].size(), 8u);
    EXPECT_EQ(saved["areaIdArray"].size(), 1u) << "only areas whose status is not 0";
    for (const char* key : {"isLockedArray", "scoreArray", "numStarsArray", "notificationFlagsArray", "isBoughtArray",
                            "scoreSyncedFlagsArray", "numConsecutiveLostArray", "gemsSpentArray", "goldSpentArray",
                            "numWinsArray", "numLossesArray", "numQuitsArray", "specialBirdFlagsArray"})
        EXPECT_EQ(saved[key].size(), 8u) << key;

    // Reads into a second tree and saves that one again. Comparing the two saves covers every
    // stored field at once, including those no line here names.
    WorldProgress loaded(world);
    loaded.Deserialise(json);
    Json::Value again;
    loaded.Serialise(again);
    EXPECT_EQ(again, json);
    // Level 7 was set without naming an area; area 2 follows from the world description.
    EXPECT_EQ(loaded.GetPosition(), (LevelPosition{1, 2, 7}));
    EXPECT_EQ(loaded.GetMapProgress(1)->GetAreaProgress(1)->gate.usedCash, 90u);
    EXPECT_TRUE(loaded.GetMapProgress(1)->GetLevelProgress(3)->isOfferBought);
    EXPECT_EQ(loaded.GetScore(1, 7), 7000u);
}

TEST_F(WorldProgressTest, ReadingOpensTheFirstAreaAndLevelAndReadsTheObjectLayout)
{
    // A save without "ver" is read as lists of objects. The values test the limits: status 7
    // becomes 2, 9 stars become 3 and a score of -5 becomes 0. Level 0 and map 42 do not exist and
    // must not stop the reading.
    progress->Deserialise(Parse(R"({"currentMapId": 0, "maps": [{"mapId": 1, "currentLevelId": 3,
        "areas": [{"areaId": 2, "areaStatus": 7}], "levels": [{"levelId": 3, "isLocked": false, "numStars": 9,
        "score": -5}, {"levelId": 0, "isLocked": false}]}, {"mapId": 42, "ver": 2}]})"));
    // The save does not mention area 1 or level 1. Reading opens both, so a player always has
    // somewhere to start.
    EXPECT_EQ(progress->GetAreaStatus(1, 1), 2);
    EXPECT_FALSE(progress->IsLevelLocked(1, 1));
    EXPECT_EQ(progress->GetAreaStatus(1, 2), 2) << "status clamped to 0..2";
    EXPECT_EQ(progress->GetStars(1, 3), 3u);
    EXPECT_EQ(progress->GetScore(1, 3), 0u);
    // The saved map id of 0 gives way to map 1, and the area follows from level 3.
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
    // Each side is ahead in something: this copy has fewer stars and wins, but a score, a
    // purchase, one more unlocked level and progress in area 2.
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
    // Merging must be repeatable, because the same cloud copy can come in more than once. That is
    // why counters take the larger value: 4 and 2 wins stay 4, while a sum of 6 would grow with
    // each merge.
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

// A gate's helpers as one device and the cloud copy hold them: the slots in the order the
// helpers came, the sent-life flags and the friends counted.
struct GateHelpers {
    const char* ids[3];
    // Each flag belongs to the helper in the same slot, so the two have to move together.
    bool sent[3];
    uint32_t usedFriends;
};

GateProgress MakeGate(const GateHelpers& _helpers)
{
    GateProgress gate;
    // The gate keeps its helpers in three named fields. The pointers let the loop fill them by
    // slot, next to the flag of the same index.
    Engine::String* ids[] = {&gate.fbIdOne, &gate.fbIdTwo, &gate.fbIdThree};
    for (size_t slot = 0; slot < 3; ++slot) {
        *ids[slot] = _helpers.ids[slot];
        gate.sentLives[slot] = _helpers.sent[slot];
    }
    gate.usedFriends = _helpers.usedFriends;
    return gate;
}

TEST(GateProgressMerge, HelpersAreMatchedByIdWhicheverSlotEachCopyGaveThem)
{
    struct Case {
        GateHelpers ours, theirs, merged;
    };
    // The count has to cover the distinct helpers as well as both sides' counts. In the first case
    // both sides say 1, but X and Y are two people, so the result is 2. In the last case W finds
    // no free slot and is dropped.
    const Case cases[] = {
        // Another friend helped on the other device: both count.
        {{{"X", "", ""}, {false, false, false}, 1},
         {{"Y", "", ""}, {true, false, false}, 1},
         {{"X", "Y", ""}, {false, true, false}, 2}},
        // The same friend in another slot is one helper; its sent life follows it.
        {{{"X", "", ""}, {false, false, false}, 1},
         {{"Y", "X", ""}, {false, true, false}, 2},
         {{"X", "Y", ""}, {true, false, false}, 2}},
        // Three helpers are all a gate keeps; the count stays the larger one.
        {{{"X", "Y", "Z"}, {true, false, false}, 3},
         {{"W", "", ""}, {false, false, false}, 1},
         {{"X", "Y", "Z"}, {true, false, false}, 3}},
    };
    for (const Case& test : cases) {
        GateProgress gate = MakeGate(test.ours);
        Json::Value cloud;
        // The other side goes through JSON, as a cloud copy would, so writing a gate is tested
        // together with merging it.
        MakeGate(test.theirs).WriteJson(cloud);
        gate.MergeJson(cloud);
        EXPECT_TRUE(gate == MakeGate(test.merged)) << Text(cloud);
        gate.MergeJson(cloud);
        EXPECT_TRUE(gate == MakeGate(test.merged)) << "merging the same copy again changes nothing";
    }
}

TEST_F(WorldProgressTest, TheChallengeTowerTakesOnlyNewerProgress)
{
    MapProgress* tower = progress->GetMapProgress(kChallengeTowerMapId);
    tower->GetLevelProgress(1)->SetLocked(false);
    tower->GetLevelProgress(2)->SetLocked(false);
    // The stamp is set before the copy is written, so both sides carry the same time and the first
    // merge has to be refused.
    tower->StampProgressTime();
    Json::Value copy;
    tower->WriteJson(copy);
    copy["levelIdArray"] = Parse("[5]");
    copy["isLockedArray"] = Parse("[false]");
    tower->MergeJson(copy);
    EXPECT_EQ(tower->FindLevelProgress(5), nullptr) << "the same time stamp changes nothing";
    // One step newer is enough. The tower is then replaced and not combined, which is why level 2
    // is gone afterwards, unlike on the other maps.
    copy["progressTimestamp"] = tower->GetProgressTimestamp() + 1;
    tower->MergeJson(copy);
    EXPECT_NE(tower->FindLevelProgress(5), nullptr);
    EXPECT_EQ(tower->FindLevelProgress(2), nullptr) << "newer progress replaces the tower's levels";
}


// The world's owner as the progress tree sees it: the stream model of both areas, the
// level-blast best score and a record of the unlocks it was asked for.
struct RecordingOwner : IWorldProgressOwner {
    RecordingOwner()
    {
        // The position arrays are as long as the level lists, because markers past the end of the
        // shortest array are dropped.
        stream.Deserialise(Parse(R"({"mapTiles": [{"txt": 1, "AId": 1, "Lvls": {"No": [1, 2, 3, 4, 5],
            "PX": [0, 0, 0, 0, 0], "PY": [0, 0, 0, 0, 0]}}, {"txt": 2, "AId": 2, "Lvls": {"No": [6, 7, 8, 9, 10],
            "PX": [0, 0, 0, 0, 0], "PY": [0, 0, 0, 0, 0]}}]})"));
    }
    const MapStreamModel* GetStreamModel() const override { return &stream; }
    // Notes the request and also carries it out on the tree that progress points to, so a test can
    // check both what was asked for and what came of it.
    void UnlockLevel(int32_t _mapId, uint32_t _level) override
    {
        unlocked.push_back(_level);
        progress->SetLevelLocked(_mapId, _level, false);
    }
    uint32_t GetLevelBlastBestScore() const override { return 777; }
    void ApplyGateStates(const MapProgress& _progress) override { stream.ApplyGateStates(_progress); }

    MapStreamModel stream;
    // Not owned. It must be set before an unlock is asked for, and a test that reads a save into a
    // second tree has to point it there.
    WorldProgress* progress = nullptr;
    std::vector<uint32_t> unlocked;
};

struct ProgressRulesTest : WorldProgressTest {
    ProgressRulesTest()
    {
        owner.progress = progress.get();
        // The owner is a static pointer, so it would outlast this fixture if the destructor did
        // not clear it.
        WorldProgress::s_owner = &owner;
    }
    ~ProgressRulesTest() override
    {
        WorldProgress::s_owner = nullptr;
        LevelReleaseManager::Release();
        Crosslane_Legacy::ServiceManager::DestroyInstance();
    }
    // Remote settings of the bundle, read as the game reads them.
    void Settings(const std::string& _text)
    {
        // The file has to be in place before the service that reads it is created.
        Engine::Testing::TempFolders::Put(folders.Bundle() / "remoteSettings.default", _text);
        Crosslane_Legacy::ServiceManager::GetInstance()->AddService(
            new Crosslane_Legacy::RemoteSettingsService("remoteSettings.default", "remotesettings.dat"));
        // The release schedule is read again from the new service.
        LevelReleaseManager::Release();
    }
    // One star is enough for a level to count as completed.
    void Complete(uint32_t _level) { progress->SetStars(1, _level, 1); }
    // The result tells what happened: 0 nothing, 1 the next level of the same area was unlocked, 2
    // the first level of the next area was unlocked, 3 a closed gate is in the way, 4 the next
    // area's pack is missing.
    int32_t Update(uint32_t _level) { return progress->UpdateLevelRecord(*world.GetLevel(1, _level)); }
    // Puts a new gate on area 1 and returns a reference to it. The tile layout owns the gate, so
    // the test may change its state later.
    MapGate& AttachGate()
    {
        owner.stream.FindAreaTile(1)->gate = std::make_shared<MapGate>();
        return *owner.stream.FindAreaTile(1)->gate;
    }

    Engine::Testing::TempFolders folders;
    RecordingOwner owner;
};

TEST_F(ProgressRulesTest, ACompletedLevelUnlocksTheNextOrStopsAtTheGate)
{
    Complete(3);
    EXPECT_EQ(Update(3), 1);
    EXPECT_EQ(owner.unlocked, (std::vector<uint32_t>{4}));
    EXPECT_EQ(Update(3), 0) << "already unlocked";
    EXPECT_EQ(Update(10), 0) << "the last level of the map";

    MapGate& gate = AttachGate();
    gate.waitSeconds = 3600;
    EXPECT_EQ(Update(5), 3) << "the gate of area 1 is closed";
    // A reference, so the checks further down see what each later call writes to the player's side
    // of the gate.
    const GateProgress& progressGate = progress->GetMapProgress(1)->GetAreaProgress(1)->gate;
    EXPECT_EQ(gate.state, 1);
    EXPECT_EQ(progressGate.state, 1);
    // The stamp is the current time plus the wait, so it has to be larger than the 3600 seconds
    // alone.
    EXPECT_GT(progressGate.unlockTimestamp, 3600u);
    // The first call put the map's gate and the player's record in state 1. With both waiting
    // there is nothing new to report.
    EXPECT_EQ(Update(5), 0) << "both wait already";

    // Opens the map's gate only. The update has to carry state 2 over to the player's record and
    // then unlock level 6.
    gate.state = 2;
    EXPECT_EQ(Update(5), 2) << "an open gate: the first level of area 2";
    EXPECT_TRUE(progressGate.unlocked);
    EXPECT_EQ(progressGate.state, 2);
    EXPECT_EQ(owner.unlocked, (std::vector<uint32_t>{4, 6}));
}

// The map's pack manager with the release's area packs listed, the given areas' archives in
// the cache and verified.
MapDLCManager& InstallAreas(const WorldDataModel& _world, const TempFolders& _folders, std::vector<int> _areas)
{
    // Lists both packs whichever are installed, so a missing archive is a known pack that has not
    // arrived and not an unknown one.
    std::string list = R"({"dlc": [)";
    for (int area = 1; area <= 2; ++area)
        list += std::string(area > 1 ? "," : "") + R"({"name": "dlc_map_area_0000)" + std::to_string(area)
            + R"(.dz", "id": "area)" + std::to_string(area) + R"(", "areaId": )" + std::to_string(area) + "}";
    TempFolders::Put(_folders.Bundle() / "locale/EN/dlc/dlc_map.dat", list + "]}");
    for (int area : _areas) {
        // The number is appended to four zeros, so this only works for areas of one digit.
        const Testing::ReleaseArchive archive("dlc_map_area_0000" + std::to_string(area) + ".dz");
        TempFolders::Put(_folders.Caches() / "map" / archive.fileName, archive.bytes);
    }
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    auto* archives = new ArchiveManager();
    services->AddService(archives);
    // It gets neither a downloader nor a connectivity service. These tests only ask which packs
    // are installed and fetch none.
    auto* packs = new MapDLCManager(nullptr, nullptr, archives, "cache://map/");
    services->AddService(packs);
    // The lambda keeps a reference to the caller's world, which therefore has to outlive the
    // manager. The fixture sees to that by destroying the services in its destructor.
    packs->SetWorldMap([&_world] { return _world.GetMap(kMainMapId); });
    packs->Initialise();
    packs->VerifyArchives();
    return *packs;
}

TEST_F(ProgressRulesTest, TheNextLevelWaitsForItsAreasPackWhateverTheLayoutPlaces)
{
    Complete(5);
    Complete(3);
    MapDLCManager& packs = InstallAreas(world, folders, {1});
    // Area 1 holds levels 1 to 5, so its pack covers the step from 3 to 4 but not the one from 5
    // to 6.
    ASSERT_EQ(packs.GetLastInstalledLevel(), 5u);
    EXPECT_EQ(Update(3), 1) << "area 1 is installed";
    EXPECT_EQ(Update(5), 4) << "area 2's pack has not arrived";
    EXPECT_TRUE(progress->IsLevelLocked(1, 6));

    // A second set of services needs the first one gone. The new manager then checks the cache
    // again and finds both archives.
    Crosslane_Legacy::ServiceManager::DestroyInstance();
    InstallAreas(world, folders, {1, 2});
    EXPECT_EQ(Update(5), 2);
    EXPECT_FALSE(progress->IsLevelLocked(1, 6));
}

TEST_F(ProgressRulesTest, ALevelReadWaitingForItsAreaOpensWhenThePackLandsInTheSession)
{
    InstallAreas(world, folders, {1});
    // Level 5 is saved as unlocked and completed with level 6 still locked, so reading the profile
    // has to try the step into area 2.
    progress->SetLevelLocked(1, 5, false);
    Complete(5);
    Json::Value saved;
    progress->WriteJson(saved);
    WorldProgress read(world);
    // Reading may ask the owner for an unlock, and that has to reach the tree being read and not
    // the fixture's own.
    owner.progress = &read;
    read.Deserialise(saved);
    ASSERT_EQ(read.GetLastGateResult(), 4) << "area 2's pack is missing as the profile is read";

    // Called while area 2 is still missing, as happens when some other pack lands. The waiting
    // result of 4 has to survive this, or the later arrival would open nothing.
    read.OnAreaContentInstalled();
    EXPECT_EQ(read.GetLastGateResult(), 4) << "another area's pack opens nothing";
    EXPECT_TRUE(read.IsLevelLocked(1, 6));

    Crosslane_Legacy::ServiceManager::DestroyInstance();
    InstallAreas(world, folders, {1, 2});
    read.OnAreaContentInstalled();
    EXPECT_FALSE(read.IsLevelLocked(1, 6));
    EXPECT_EQ(read.GetLastGateResult(), 2) << "the map shows the new area";
    // Clears the result as if it had been dealt with. A further call must not bring the 2 back or
    // ask for level 6 again.
    read.SetLastGateResult(0);
    read.OnAreaContentInstalled();
    EXPECT_EQ(read.GetLastGateResult(), 0) << "decided once";
    EXPECT_EQ(owner.unlocked, (std::vector<uint32_t>{6}));
}

TEST_F(ProgressRulesTest, TheReleaseMaximumStopsUnlocking)
{
    // Only the first entry is in force, so the limit is 4. The second lies in the future, and the
    // third has a text for its time and must not raise the limit to 9.
    Settings(R"({"updatedAt": 5, "level_release_data": [{"release_time": 1, "new_max_level": 4},
        {"release_time": 4000000000, "new_max_level": 9}, {"release_time": "soon", "new_max_level": 9}]})");
    Complete(4);
    // Level 4 is completed, but level 5 is above the limit. The step from 3 to 4 is still allowed,
    // as 4 itself is released.
    EXPECT_EQ(Update(4), 0);
    Complete(3);
    EXPECT_EQ(Update(3), 1);
    EXPECT_TRUE(owner.unlocked == std::vector<uint32_t>{4});
}

TEST_F(ProgressRulesTest, TheLatestEntryReleasedAtTheServerTimeHoldsAndOnlyABooleanHidesHardLevels)
{
    LevelReleaseManager& release = *LevelReleaseManager::GetInstance();
    // The 7 and the null are not entries and are passed over.
    release.ReadSettings(Parse(R"({"level_release_data": [{"release_time": 100, "new_max_level": 500},
        {"release_time": 200, "new_max_level": 600}, 7, null], "show_hard_levels": "false"})"));
    // An entry holds from its own second on, so 200 already gives 600. At 50 nothing is released
    // yet and the limit is -1. The times go up and down to show that the limit is worked out anew
    // for each one.
    const std::pair<uint32_t, int32_t> times[] = {{150, 500}, {250, 600}, {200, 600}, {50, -1}};
    for (const auto& [time, limit] : times) {
        release.OnServerTime(time);
        EXPECT_EQ(release.GetMaxLevel(), limit) << "at " << time;
    }
    EXPECT_TRUE(release.ShowHardLevels()) << "a text is not a boolean";

    release.ReadSettings(Parse(R"({"level_release_data": [{"release_time": 100, "new_max_level": 500},
        {"release_time": 120}, {"release_time": 130.0, "new_max_level": 9}], "show_hard_levels": false})"));
    // At 125 the entries of 100 and 120 have both been released. The later one holds, and it names
    // no maximum.
    release.OnServerTime(125);
    EXPECT_EQ(release.GetMaxLevel(), -1) << "an entry without a limit releases everything";
    // The 130.0 is not a whole number, so its entry counts as released at 0. At 5 it is the only
    // one in force and gives 9.
    release.OnServerTime(5);
    EXPECT_EQ(release.GetMaxLevel(), 9) << "a real time counts as missing: 0";
    EXPECT_FALSE(release.ShowHardLevels());
    // The mark is stored but not shown while hard levels are hidden. It appears again once empty
    // settings restore the defaults.
    world.GetLevel(1, 2)->SetHardLevel(true);
    EXPECT_FALSE(world.GetLevel(1, 2)->IsHardLevel());
    release.ReadSettings(Json::Value());
    EXPECT_TRUE(world.GetLevel(1, 2)->IsHardLevel());
    EXPECT_EQ(release.GetMaxLevel(), -1);
}

TEST_F(ProgressRulesTest, AreasAnswerForTheirLevelsRequirementsAndCosts)
{
    // Area 2 now asks for 20 stars on top of its default requirement, the last level of area 1,
    // which is 5.
    world.ApplyRemoteMapSettings(Parse(R"({"maps": {"map_base": {"area": {"2": {"stars": 20}}}}})"));
    EXPECT_EQ(progress->GetAreaUnlockState(1, 2), 0) << "level 5 is not completed";
    EXPECT_FALSE(progress->IsAreaRequirementDone(1, 2));
    EXPECT_TRUE(progress->IsAreaRequirementDone(1, 1));
    // An unknown area or map counts as not done, so a wrong id cannot open anything.
    EXPECT_FALSE(progress->IsAreaRequirementDone(1, 9));
    EXPECT_FALSE(progress->IsAreaRequirementDone(4, 1));

    for (uint32_t level = 1; level <= 4; ++level)
        progress->SetStars(1, level, 3);
    // Level 5 has no stars, but its purchase completes it and with it area 1. That meets the level
    // part of the requirement and leaves only the stars.
    progress->SetBought(1, 5, true);
    EXPECT_TRUE(progress->IsBought(1, 5));
    EXPECT_TRUE(progress->IsAreaCompleted(1, 1)) << "a bought level counts";
    EXPECT_FALSE(progress->IsAreaCompleted(1, 2));
    EXPECT_FALSE(progress->IsAreaCompleted(1, 7));
    EXPECT_EQ(progress->GetAreaStars(1, 1), 12u);
    EXPECT_EQ(progress->GetAreaLevelCount(1, 2), 5u);
    EXPECT_EQ(progress->GetAreaUnlockState(1, 2), 1) << "12 stars of 20";
    // Adds 15 stars to the 12 of area 1, which makes 27 of the 20 required and lifts the state
    // from 1 to 2.
    for (uint32_t level = 6; level <= 10; ++level)
        progress->SetStars(1, level, 3);
    EXPECT_EQ(progress->GetAreaUnlockState(1, 2), 2);
    progress->SetStars(1, 6, 0);
    progress->SetAreaStatus(1, 2, 2);
    EXPECT_EQ(progress->GetAreaUnlockState(1, 2), 2) << "an open area asks nothing more";
    EXPECT_FALSE(progress->IsAreaNotOpen(1, 2));
    EXPECT_EQ(progress->GetHighestReachedArea(1), 2u);

    // Having stars does not unlock a level. All levels of area 2 are still locked at this point,
    // so the answer is 0.
    EXPECT_EQ(progress->GetHighestUnlockedLevelInArea(1, 2), 0u);
    progress->SetLevelLocked(1, 7, false);
    EXPECT_EQ(progress->GetHighestUnlockedLevelInArea(1, 2), 7u);
    // With false one mark stays on the level, flag 1; with true that one goes as well.
    progress->ClearLevelNotification(1, 7, false);
    EXPECT_EQ(progress->GetMapProgress(1)->GetLevelProgress(7)->notificationFlags, 1u);
    progress->ClearLevelNotification(1, 7, true);
    EXPECT_EQ(progress->GetMapProgress(1)->GetLevelProgress(7)->notificationFlags, 0u);
    progress->ClearAreaNotification(1, 2, true);
    EXPECT_EQ(progress->GetMapProgress(1)->GetAreaProgress(2)->notificationFlags, 0u);
}

TEST_F(ProgressRulesTest, BirdFlagsCountUpToTheLevelReached)
{
    for (uint32_t level = 1; level <= 3; ++level)
        progress->SetLevelLocked(1, level, false);
    progress->AddSpecialBirdFlags(1, 1, 2 | 8);
    progress->AddSpecialBirdFlags(1, 2, 8);
    progress->AddSpecialBirdFlags(1, 9, 2 | 8); // beyond the level reached
    // Levels 1 and 2 both carry flag 8, but only level 1 carries both 2 and 8, since all the flags
    // asked for must be present. Level 9 has them too and is not counted, because level 3 is the
    // highest reached.
    EXPECT_EQ(progress->CountLevelsWithBirdFlags(1, 8), 2u);
    EXPECT_EQ(progress->CountLevelsWithBirdFlags(1, 2 | 8), 1u);
    EXPECT_TRUE(progress->HasAllSpecialBirdFlags(1, 1, 2 | 8));
    EXPECT_FALSE(progress->HasAllSpecialBirdFlags(1, 2, 2 | 8));
    EXPECT_EQ(progress->IncrementConsecutiveLosses(1, 3), 1u);
    // The score for map 7 comes from the owner and not from the progress tree, so the result is
    // the 777 of RecordingOwner.
    EXPECT_EQ(progress->GetLevelHighScore(MapDescriptionLevel(7, 1, nullptr)), 777u);
}

TEST_F(ProgressRulesTest, ReadingAProfileAtACompletedLevelRunsTheGateCheck)
{
    MapGate& gate = AttachGate();
    progress->SetLevelLocked(1, 5, false);
    progress->SetStars(1, 5, 2);
    Json::Value saved;
    progress->WriteJson(saved);
    WorldProgress read(world);
    owner.progress = &read;
    // Reading finds the player at a completed level 5 and runs the same check as an update, which
    // stops at the closed gate and leaves 5 as the level reached.
    read.Deserialise(saved);
    EXPECT_EQ(read.GetLastGateResult(), 3) << "at the closed gate";
    EXPECT_EQ(read.GetLevelReached(1), 5u);

    // A gate the save holds as open opens the map's gate as the profile is read.
    gate.state = 0;
    progress->SetAreaStatus(1, 1, 2); // saved with its gate
    progress->GetMapProgress(1)->GetAreaProgress(1)->gate.state = 2;
    progress->WriteJson(saved);
    // The saved state has to reach the map's gate before the check runs. Only then does the check
    // find the gate open and unlock level 6.
    read.Deserialise(saved);
    EXPECT_EQ(gate.state, 2);
    EXPECT_EQ(read.GetLastGateResult(), 2);
    EXPECT_EQ(read.GetLevelReached(1), 6u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
