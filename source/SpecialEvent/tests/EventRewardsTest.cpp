/*
 * Checks the special-event code by parsing small JSON entries into reward tiers, events and level
 * pools, then comparing what their getters return with literal values. Events pass through
 * ReadEvent, which creates the kind, reads its settings and then names its packs; kinds that
 * depend on progress read it from records the fixture hands to EventService. Calls made on the
 * player profile are captured as strings by RecordingProfile, and analytics reports by a hook that
 * one test installs. Much of this state is shared by the whole process, such as the service's save
 * data, the release limit, the hook and the service manager, so the tests set it before use and
 * put it back afterwards.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Application/Application.h"
#include "engine/Core/Random.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventLevelBlastProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/SpecialEvent/LevelEvent.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/SpecialEvent/tests/RecordingProfile.h"
#include "source/common/GameProgressHelper.h"
#include "crosslane/ServiceManager.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/LevelReleaseManager.h"
#include "source/map/model/WorldDataModel.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::RecordingProfile;

// Reads one list that mixes complete, partial and mistyped entries, then grants each tier on its
// own to see which profile call it turns into.
TEST(RewardTiers, ReadFromAListEachGrantingItsOwnProfileFieldOnceAndSaving)
{
    // The entries cover the fallbacks. Without a rewardID the tier is unlimitedLives, and without
    // a rewardAmount the amount comes from "value", as with the 3 lives. When both are present
    // rewardAmount wins, so fireball grants 2 and not 9, and its "Type" has no effect. The last
    // entry has the wrong type for every key and ends up as unlimitedLives with amount 0 and
    // requirement 0.
    const auto tiers = RewardUtils::ReadRewardTiers(Testing::Parse(R"([
        {"rewardID": "gold", "rewardAmount": 50, "requirement": 10},
        {"rewardAmount": 3600},
        {"rewardID": "fireball", "Type": "gold", "rewardAmount": 2, "value": 9, "requirement": 30},
        {"rewardID": "Extra_Life", "value": 3},
        {"rewardID": "guestBirdTicket", "rewardAmount": 4},
        {"rewardID": "infiniteLevelTicket", "rewardAmount": 5},
        {"rewardID": "gem", "rewardAmount": 7},
        7,
        {"rewardID": ["gold"], "rewardAmount": "many", "requirement": "ten"}])"));
    struct Expected {
        const char* rewardId;
        uint32_t requirement;
        std::vector<std::string> calls;
    };
    // The profile records a power-up by its enum number, so the expected text is built from the
    // enum and stays right if the enum is renumbered.
    const std::string fireball = "powerup" + std::to_string(GameProgressHelper::ePowerUp_Fireball);
    const Expected expected[] = {
        {"gold", 10, {"gold 50", "save"}},
        {"unlimitedLives", 0, {"unlimited 3600", "save"}},
        {"fireball", 30, {fireball + " 2", "save"}},
        {"Extra_Life", 0, {"lives 3", "save"}},
        {"guestBirdTicket", 0, {"guestBirdTickets 4", "save"}},
        {"infiniteLevelTicket", 0, {"endlessTickets 5", "save"}},
        {"gem", 0, {}},
        {"unlimitedLives", 0, {"unlimited 0", "save"}},
    };
    // This has to be fatal: the loop runs over the tiers and indexes expected with the same
    // number, so a longer list would read past the array.
    ASSERT_EQ(tiers.size(), std::size(expected)) << "the element that is not an object is left out";
    for (size_t i = 0; i < tiers.size(); ++i) {
        SCOPED_TRACE(expected[i].rewardId);
        // Grant is not given a profile, yet its calls show up here, so the reward code finds the
        // RecordingProfile that currently exists. A fresh one for each tier keeps the calls of
        // earlier tiers out of the comparison.
        RecordingProfile profile;
        EXPECT_EQ(tiers[i]->GetRewardId(), Engine::String(expected[i].rewardId));
        EXPECT_EQ(tiers[i]->GetRequirement(), expected[i].requirement);
        // Grant returns true even for "gem", which makes no profile call and no save, and for an
        // amount of 0, which is still passed on and saved.
        EXPECT_TRUE(tiers[i]->Grant("test"));
        EXPECT_EQ(profile.calls, expected[i].calls);
    }
}

TEST(RewardUIData, WritesCountsAsTimesAndWholeHoursAndShowsNothingForAnUnknownReward)
{
    struct Case {
        const char* type;
        uint32_t amount;
        const char* text;
        uint32_t iconId;
    };
    // Timed rewards divide the seconds by 3600 and drop the rest: 7200 gives +2H, while 3599 is
    // one second short of an hour and gives +0H. Counted rewards show the plain number, even 0.
    // The unknown "diamonds" keeps its id but has no text and icon 0.
    const Case cases[] = {
        {"Triple_Swap", 7200, "+2H", 0x0EC7FF49},
        {"Triple_Swap", 3599, "+0H", 0x0EC7FF49},
        {"unlimitedLives", 10800, "+3H", 0xA5EAFF9E},
        {"gold", 0, "x0", 0x10355F06},
        {"infiniteLevelTicket", 12, "x12", 0xB63C836E},
        {"gem", 5, "x5", 0xBF99971A},
        {"diamonds", 5, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.amount));
        const RewardUIData data = RewardUtils::GetRewardUIData(c.type, c.amount);
        EXPECT_EQ(data.m_rewardId, Engine::String(c.type));
        EXPECT_EQ(data.m_text, Engine::String(c.text));
        EXPECT_EQ(data.m_iconId, c.iconId);
    }
}

// An event of the kind made by the factory and read from _entry, its packs named.
template <typename T>
Engine::SharedPtr<T> ReadEvent(const std::string& _entry)
{
    const Json::Value entry = Testing::Parse(_entry);
    // The entry must hold event_type as a string, because asCString fails on any other JSON type.
    Engine::SharedPtr<EventProperties> event(EventProperties::Create(entry["event_type"].asCString()));
    // EXPECT is used because the fatal ASSERT form only compiles in functions that return void.
    EXPECT_TRUE(Engine::IsInstanceOf<T>(event.Get()));
    event->ReadSettings(entry);
    // Must follow ReadSettings: pack names depend on values read there, such as the theme, the
    // guest bird id or the blast level.
    event->AddEventDLCPackNames();
    // This builds a second shared pointer from the raw one while the first is about to be
    // released, which relies on the reference count living in the object itself. With a separate
    // count for each pointer the event would be deleted on return.
    return Engine::SharedPtr<T>(static_cast<T*>(event.Get()));
}

// Returns the names in the event's own order with repeats kept, so callers compare the exact list.
// An event without packs gives an empty vector, and its name list is not touched.
std::vector<std::string> PackNames(const EventProperties& _event)
{
    std::vector<std::string> names;
    if (_event.HasDLCPacks())
        for (const Engine::String& name : _event.GetEventDLCPackNames())
            names.push_back(name.CStr());
    return names;
}

std::vector<int32_t> AssetPacks(const EventProperties& _event)
{
    std::vector<int32_t> packs;
    _event.GetAssetPackIds(packs);
    return packs;
}

// The event service over records of the test's own, for the kinds that read progress.
class EventKindsTest : public ::testing::Test {
protected:
    // SetUp goes through Application::s_current, so the application has to be there before the
    // first test of the suite runs.
    static void SetUpTestSuite() { Content::Testing::TestApplication(); }
    void SetUp() override
    {
        // The service is added once and stays in the application for later tests; only the save
        // data it points to changes from test to test.
        if (EventService::Find() == nullptr)
            Engine::Application::s_current->AddComponent(new EventService());
        EventService::Find()->SetSaveData(&m_saves);
    }
    // m_saves is destroyed with the fixture while the service lives on, so the pointer must be
    // cleared here or the service would keep one to a dead object.
    void TearDown() override { EventService::Find()->SetSaveData(nullptr); }

    EventSaveDataService m_saves;
};

TEST_F(EventKindsTest, ACollectionCountsTiersInListOrderUpToTheFirstNotReached)
{
    struct Case {
        std::vector<int32_t> requirements;
        uint32_t collected;
        uint32_t reached;
    };
    // A requirement equal to the count is reached, so 30 collected gives 3. Counting stops at the
    // first tier that is not reached: with {10, 40, 20} and 25 collected, 10 counts, 40 ends the
    // walk, and 20 is not looked at, giving 1.
    const Case cases[] = {{{10, 20, 30}, 25, 2}, {{10, 20, 30}, 30, 3}, {{10, 20, 30}, 9, 0}, {{10, 40, 20}, 25, 1}};
    for (const Case& c : cases) {
        std::string entry = R"({"event_type": "Collection_Mini", "reward_tiers": [)";
        for (int32_t requirement : c.requirements)
            entry += R"({"rewardID": "gold", "requirement": )" + std::to_string(requirement) + "},";
        // Replaces the comma after the last tier with the closing bracket. It needs at least one
        // requirement; with none it would overwrite the opening bracket instead.
        entry.back() = ']';
        entry += "}";
        SCOPED_TRACE(entry + " with " + std::to_string(c.collected));
        const auto event = ReadEvent<EventCollectionProperties>(entry);
        // Each case starts from empty records, so the 9 collected in the third case is not counted
        // on top of the 25 and 30 before it.
        m_saves.Reset();
        m_saves.AddCollectionProgress(c.collected);
        EXPECT_EQ(event->GetCollectedCount(), c.reached);
        EXPECT_EQ(event->GetTargetCount(), 3u);
    }
}

// The next tier follows from which tier indices are recorded as collected under the event's type
// name, not from the collected count, which stays at zero throughout this test.
TEST_F(EventKindsTest, ACollectionHandsOutTheTierAfterThoseCollectedAndNoneWithoutTiers)
{
    const auto event = ReadEvent<EventCollectionProperties>(R"({"event_type": "Collection_Mini", "reward_tiers": [
        {"rewardID": "gold", "requirement": 10}, {"rewardID": "gem", "requirement": 20},
        {"rewardID": "fireball", "requirement": 30}]})");
    m_saves.Reset();
    EXPECT_EQ(event->GetNextRewardTier(), event->GetRewardTiers()[0]);
    m_saves.AddRewardTierCollected("Collection_Mini", 0);
    m_saves.AddRewardTierCollected("Collection_Mini", 1);
    EXPECT_EQ(event->GetNextRewardTier(), event->GetRewardTiers()[2]);
    EXPECT_EQ(event->GetFinalRewardTier(), event->GetRewardTiers()[2]);
    m_saves.AddRewardTierCollected("Collection_Mini", 2);
    EXPECT_EQ(event->GetNextRewardTier(), nullptr);
    // The goal is the requirement of the last tier in the list, here 30.
    EXPECT_EQ(event->goalCount, 30) << "what the progress bar draws";

    // A reward_tiers value that is not a list is read as no tiers. Every tier getter then has to
    // answer with 0 or null, since there is no first or last element to return.
    const auto bare = ReadEvent<EventCollectionProperties>(R"({"event_type": "Collection_Mini", "reward_tiers": 5})");
    EXPECT_EQ(bare->GetTargetCount(), 0u);
    EXPECT_EQ(bare->GetCollectedCount(), 0u);
    EXPECT_EQ(bare->GetNextRewardTier(), nullptr);
    EXPECT_EQ(bare->GetFinalRewardTier(), nullptr);
}

// Three outcomes are told apart: a known theme has its own pack and art, no theme uses the base
// pack with its own asset pack, and an unknown theme falls back to the base pack name but gets
// neither asset packs nor images.
TEST_F(EventKindsTest, ACollectionsThemeNamesItsPackAndArtAndAnUnknownThemeHasNoArt)
{
    const auto halloween = ReadEvent<EventCollectionProperties>(
        R"({"event_type": "Collection_Mini", "event_theme": "halloween"})");
    EXPECT_EQ(PackNames(*halloween), std::vector<std::string>{"dlc_event_collect_the_eggs_halloween"});
    EXPECT_EQ(AssetPacks(*halloween), std::vector<int32_t>{279});
    EXPECT_EQ(halloween->GetIconId(), 0x3B12425Du);
    EXPECT_EQ(halloween->GetCollectibleImageId(), 0x1A6D68EDu);
    EXPECT_EQ(halloween->GetCollectibleColourImageIds(),
              (std::vector<uint32_t>{0xC8FDE216, 0xC8FDE217, 0xC8FDE218, 0xC8FDE219, 0xC8FDE21A, 0xC8FDE21B}));
    EXPECT_EQ(halloween->collectibleTextureId, 0x1A6D68EDu) << "what the in-level counter draws";

    const auto regular = ReadEvent<EventCollectionProperties>(R"({"event_type": "Collection_Mini"})");
    EXPECT_EQ(PackNames(*regular), std::vector<std::string>{"dlc_event_collect_the_eggs"});
    EXPECT_EQ(AssetPacks(*regular), std::vector<int32_t>{266});

    const auto christmas = ReadEvent<EventCollectionProperties>(
        R"({"event_type": "Collection_Mini", "event_theme": "christmas"})");
    EXPECT_EQ(PackNames(*christmas), std::vector<std::string>{"dlc_event_collect_the_eggs"});
    EXPECT_TRUE(AssetPacks(*christmas).empty());
    EXPECT_EQ(christmas->GetIconId(), 0u);
    EXPECT_EQ(christmas->GetCounterBackgroundImageId(), 0u);
    EXPECT_TRUE(christmas->GetCollectibleColourImageIds().empty());
}

// A main map of three areas, one level each, backgrounds 4, 5 and 6.
void AddThreeAreas(WorldDataModel& _world)
{
    MapDescription& base = *_world.GetMap(kMainMapId);
    // Level and area numbers are kept equal, so level 2 lies in area 2 with background 5. The gate
    // test depends on that pairing.
    for (uint32_t area = 1; area <= 3; ++area)
        base.AddLevel(area, area)->SetBackground(int32_t(area + 3));
}

TEST_F(EventKindsTest, ALevelBlastNeedsEveryMainMapAreaPackAndABlastLevel)
{
    RecordingProfile profile;
    // The entry is left without its closing brace so that each use can append further keys before
    // closing it.
    const char* kEntry = R"({"event_type": "Level_Blast", "timestamp_start": 100, "timestamp_end": 200,
        "event_name": "blast", "blast_level": 3)";
    const auto bare = ReadEvent<EventLevelBlastProperties>(std::string(kEntry) + "}");
    EXPECT_EQ(PackNames(*bare), std::vector<std::string>{"dlc_event_level_blast"});
    EXPECT_FALSE(bare->IsScheduleValid()) << "no area packs";

    AddThreeAreas(profile.world);
    // The same entry is read a second time because pack names are gathered while an event is being
    // read; the areas just added show up only in an event read after them.
    const auto blast = ReadEvent<EventLevelBlastProperties>(std::string(kEntry) + "}");
    // The area packs under the names the map's pack list gives them, or the event would wait for ever.
    EXPECT_EQ(PackNames(*blast),
              (std::vector<std::string>{"dlc_event_level_blast", "dlc_map_area_00001", "dlc_map_area_00002",
                                        "dlc_map_area_00003"}));
    EXPECT_TRUE(blast->IsScheduleValid());
    EXPECT_TRUE(blast->LoseLifeOnFail());
    EXPECT_EQ(AssetPacks(*blast), std::vector<int32_t>{272});
    EXPECT_NE(profile.world.GetLevel(kLevelBlastMapId, 3), nullptr) << "the blast level is added to its map";

    // Each of these leaves the event without a blast level: zero, a number written as a fraction
    // even though 2.0 is whole, a negative number, and no key at all. The text "no" for lose_life
    // is ignored and the default of true stays.
    for (const char* level : {R"(, "blast_level": 0)", R"(, "blast_level": 2.0)", R"(, "blast_level": -2)", ""}) {
        SCOPED_TRACE(level);
        const auto broken = ReadEvent<EventLevelBlastProperties>(
            R"({"event_type": "Level_Blast", "timestamp_start": 100, "timestamp_end": 200, "event_name": "blast")"
            + std::string(level) + R"(, "lose_life": "no"})");
        EXPECT_FALSE(broken->IsScheduleValid());
        EXPECT_EQ(broken->GetBlastLevel(), nullptr);
        EXPECT_TRUE(broken->LoseLifeOnFail()) << "a lose_life that is not a boolean";
    }
    // Checked after all the broken entries, since reading a valid entry does add its level to the
    // blast map, and a bad value must not do the same under number 0.
    EXPECT_EQ(profile.world.GetLevel(kLevelBlastMapId, 0), nullptr) << "no level 0 is made or unlocked";
}

TEST_F(EventKindsTest, ALevelBlastsGateComesFromItsThemeOrTheAreaSharingItsBackground)
{
    RecordingProfile profile;
    AddThreeAreas(profile.world);
    // The blast level gets background 5 before any event is read. Area 2 of the main map has the
    // same background, which is how the regular theme below arrives at the AreaUnlock2 gate.
    profile.world.GetOrCreateLevel(kLevelBlastMapId, 3)->SetBackground(5);
    const auto themed = [](const char* _theme) {
        return ReadEvent<EventLevelBlastProperties>(
            std::string(R"({"event_type": "Level_Blast", "blast_level": 3, "event_theme": ")") + _theme + "\"}");
    };
    const auto halloween = themed("halloween");
    EXPECT_EQ(halloween->GetIconId(), 0xA91C04F0u);
    EXPECT_EQ(halloween->GetGateImagePath(), Engine::String("images/gates/wp/halloween.webp"));
    EXPECT_EQ(halloween->GetSecondIconId(), 0x96966E9Du);
    // The profile has recorded level 3 being unlocked on the blast's own map, numbered 7 here; the
    // player could not otherwise open a level that lies outside the main map's progress.
    EXPECT_EQ(profile.calls.back(), "unlock map 7 level 3");

    // An unknown theme has no icon and no gate, even though the background would match area 2. The
    // search by background is therefore not a fallback for unknown themes.
    const auto summer = themed("summer");
    EXPECT_EQ(summer->GetIconId(), 0u);
    EXPECT_TRUE(summer->GetGateImagePath().IsEmpty());

    // Only the regular theme uses the background search. Its main icon is the same id that the
    // halloween event gives as its second icon.
    const auto regular = themed("regular");
    EXPECT_EQ(regular->GetIconId(), 0x96966E9Du);
    const std::string path = regular->GetGateImagePath().CStr();
    EXPECT_TRUE(path.ends_with("gates/wp/AreaUnlock2.webp")) << path;
}

TEST_F(EventKindsTest, ALevelBlastCountsTiersByTheBestScoreAndEndsEarlyAtThreeCollected)
{
    RecordingProfile profile;
    const auto blast = ReadEvent<EventLevelBlastProperties>(R"({"event_type": "Level_Blast", "blast_level": 3,
        "reward_tiers": [{"rewardID": "gold", "requirement": 1000}, {"rewardID": "gold", "requirement": 4000},
                         {"rewardID": "gold", "requirement": 9000}]})");
    m_saves.Reset();
    // A score of 5000 passes 1000 and 4000 but not 9000, so two of the three tiers count. This
    // count follows the score alone; no tier has been recorded as collected yet.
    m_saves.SetLevelBlastScore(5000);
    EXPECT_EQ(blast->GetCollectedCount(), 2u);
    EXPECT_EQ(blast->GetTargetCount(), 3u);
    m_saves.AddRewardTierCollected("Level_Blast", 0);
    m_saves.AddRewardTierCollected("Level_Blast", 1);
    profile.world.LoadAllLevelsDetails(kLevelBlastMapId);
    // Ending early follows the recorded tiers, not the score: the score stays at 5000 here and the
    // answer changes only when the third tier is recorded.
    EXPECT_FALSE(blast->IsCompletedEarly());
    m_saves.AddRewardTierCollected("Level_Blast", 2);
    EXPECT_TRUE(blast->IsCompletedEarly());
}

TEST_F(EventKindsTest, AWantedPigsGangReadsItsModeAndFirstRuleOfEachIndexAndNeedsItsNames)
{
    // The first member is raw JSON, quotes included, so that the number 7 can stand in for a
    // selection of the wrong type. It gets mode 2, the same as an unrecognised word.
    const std::pair<const char*, int32_t> modes[] = {{R"("last")", 1}, {R"("first")", 0}, {R"("middle")", 2}, {"7", 2}};
    for (const auto& [selection, mode] : modes) {
        const auto event = ReadEvent<EventWantedPigsProperties>(
            std::string(R"({"event_type": "Wanted_Pigs", "wanted_pigs": {"gangName": "g", "pigLevelSelection": )")
            + selection + "}}");
        EXPECT_EQ(event->GetWantedPigMode(), mode) << selection;
    }

    const auto event = ReadEvent<EventWantedPigsProperties>(R"({"event_type": "Wanted_Pigs", "event_theme": "pirates",
        "wanted_pigs": {"gangName": "Hogs", "pigs": ["A", "B", "C"], "spawnRules": [
            {"pigSpawnIndex": 1, "firstAppearanceRange": 4}, {"pigSpawnIndex": 1, "firstAppearanceRange": 9},
            {"pigSpawnIndex": 2, "escapeRange": 3}, {"firstAppearanceRange": 1}]}})");
    EXPECT_EQ(event->GetGangName(), Engine::String("Hogs"));
    EXPECT_EQ(event->pigs.size(), 3u);
    EXPECT_EQ(event->GetSpawnIndex(), 0);
    event->UpdateSpawnIndex();
    EXPECT_EQ(event->GetSpawnIndex(), 2);
    // A theme adds its pack to the base one here, whereas a themed collection replaces the base
    // pack with its own.
    EXPECT_EQ(PackNames(*event), (std::vector<std::string>{"dlc_event_wanted_pigs", "dlc_event_wanted_pigs_pirates"}));
    EXPECT_EQ(AssetPacks(*event), (std::vector<int32_t>{274, 276}));
    EXPECT_EQ(event->GetSkinName(), Engine::String("Piggy_Wanted_Pirates"));
    EXPECT_EQ(event->GetPigAssetValue(2), 1);

    const char* kSchedule = R"({"event_type": "Wanted_Pigs", "timestamp_start": 100, "timestamp_end": 200,
        "event_name": "w")";
    // Three ways to be unschedulable: no wanted_pigs block, a block without gangName, and a pigs
    // list holding something other than a string. The check after the loop shows that leaving out
    // the pigs list altogether is accepted.
    for (const char* gang : {"", R"(, "wanted_pigs": {"pigs": ["A"]})", R"(, "wanted_pigs": {"gangName": "g", "pigs": [1]})"}) {
        SCOPED_TRACE(gang);
        EXPECT_FALSE(ReadEvent<EventWantedPigsProperties>(std::string(kSchedule) + gang + "}")->IsScheduleValid());
    }
    EXPECT_TRUE(ReadEvent<EventWantedPigsProperties>(std::string(kSchedule) + R"(, "wanted_pigs": {"gangName": "g"}})")
                    ->IsScheduleValid());
}

// A running wanted-pigs event of three pigs over a main map of levels 1 to 60, the player at
// _reached; the levels in _pigLevels are the ones a pig can hide in.
class WantedPigsTest : public EventKindsTest {
protected:
    // Builds the whole situation and may be called several times in one test. The player's
    // position and the map must be ready before the event is activated, because activation already
    // chooses a pig and its level from them. _rule is spliced in as raw JSON.
    void Start(uint32_t _reached, const std::vector<uint32_t>& _pigLevels, const char* _rule)
    {
        profile.reached = _reached;
        MapDescription& base = *profile.world.GetMap(kMainMapId);
        // Every level is set back to objective 0, which cannot hold a pig, so that pig levels from
        // an earlier Start in the same test do not remain.
        for (uint32_t level = 1; level <= 60; ++level)
            base.AddLevel(level, 1)->SetGameObjective(0);
        // Objectives 2 and 5 both allow a pig. Even levels get 2 and odd ones 5, so the cases
        // cover both: 44 gets 2 and 47 gets 5.
        for (uint32_t level : _pigLevels)
            base.GetLevel(level)->SetGameObjective(level % 2 == 0 ? 2 : 5);
        event = ReadEvent<EventWantedPigsProperties>(
            std::string(R"({"event_type": "Wanted_Pigs", "timestamp_start": 77, "wanted_pigs": {"gangName": "g",
                "pigs": ["A", "B", "C"], "spawnRules": [)") + _rule + "]}}");
        event->SetState(EventProperties::kStateActive);
        // Whatever the activation chose, each case starts with no pig placed.
        m_saves.Reset();
    }
    void TearDown() override
    {
        // The release manager is a singleton, so a limit set by one test would otherwise narrow
        // the search in the next.
        LevelReleaseManager::GetInstance()->ReadSettings(Json::Value());
        EventKindsTest::TearDown();
    }
    // The record is looked up at each use instead of being held, because Start resets the store.
    // It must exist, since the result is dereferenced without a check.
    WantedPigsEventSaveData& Record()
    {
        return static_cast<WantedPigsEventSaveData&>(*m_saves.FindEventSaveData("Wanted_Pigs"));
    }

    RecordingProfile profile;
    Engine::SharedPtr<EventWantedPigsProperties> event;
};

TEST_F(WantedPigsTest, APigHidesInTheFirstFitWithinItsWindowBelowTheReleaseLimitElseFurtherUpElseBelow)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> pigLevels;
        int32_t limit;
        uint32_t level;
    };
    // The player is at 40 with a range of 5, and the first window still includes 46, which fits
    // starting at the next level, 41, and adding 5. 47 is found only by the wider search. With a
    // limit of 43, level 44 is already out of bounds, so the search turns downwards and takes 30.
    // Going down, 30 is preferred to 12 as the closer one. A limit of -1 means none, and 0 is the
    // answer when nothing fits.
    const Case cases[] = {
        {"the window's own first fit", {44, 46}, -1, 44},
        {"the window's last level", {46}, -1, 46},
        {"past the window: the wider window", {47}, -1, 47},
        {"the release limit stops both windows at 44", {44, 46, 30}, 43, 30},
        {"nothing up: the nearest below", {12, 30}, -1, 30},
        {"nowhere", {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(40, c.pigLevels, R"({"firstAppearanceRange": 5})");
        LevelReleaseManager::GetInstance()->ReadSettings(Testing::Parse(
            R"({"level_release_data": [{"release_time": 0, "new_max_level": )" + std::to_string(c.limit) + "}]}"));
        // The release entry has time 0, so a server time of 1000 puts it in the past and its limit
        // takes effect.
        LevelReleaseManager::GetInstance()->OnServerTime(1000);
        EXPECT_EQ(event->SelectWantedPigLevel(false), int32_t(c.level));
        // Selecting a level also writes it to the record, so a call is not a plain query; the next
        // test depends on this.
        EXPECT_EQ(Record().wantedPigsLevelNumber, c.level);
    }

    // The last case of the loop left the limit at -1, so nothing restricts the search here.
    Start(40, {44, 46}, R"({"firstAppearanceRange": 5})");
    Record().wantedPigsPoppedLevelNumbers = {44};
    EXPECT_EQ(event->SelectWantedPigLevel(false), 46) << "a level a pig was caught in is passed over";
    Start(3, {1}, R"({"firstAppearanceRange": -10})");
    EXPECT_EQ(event->SelectWantedPigLevel(false), 1) << "a window below 0 yields nothing; the search below does";
}

TEST_F(WantedPigsTest, AnEscapedPigStaysPutPastItsEscapesAndAllCaughtSelectsNothing)
{
    // The rule allows two escapes. The test steps through the three things that decide the
    // outcome: the number of escapes, the level the pig is on, and the level it last escaped from.
    Start(40, {44}, R"({"firstAppearanceRange": 5, "escapeRange": 5, "numberOfEscapes": 2})");
    Record().wantedPigsLevelNumber = 20;
    Record().previousWantedPigsLevelNumber = 12;
    Record().numberOfEscapes = 3;
    event->SetEscaped(true);
    // Three escapes is past the allowed two, so no search is made and the pig goes to the recorded
    // previous level, although 44 would fit.
    EXPECT_EQ(event->SelectWantedPigLevel(false), 12);
    // Two escapes is still within the rule. The call above moved the pig to 12, which is also the
    // level it escaped from, so it has to move and the search finds 44.
    Record().numberOfEscapes = 2;
    EXPECT_EQ(event->SelectWantedPigLevel(false), 44) << "within its escapes it leaves the level it escaped from";
    // With the pig on 20 and 12 as the level it escaped from, there is nothing to leave, so it
    // stays. Recording an escape makes 20 the previous level too, and the next selection moves it
    // to 44.
    Record().wantedPigsLevelNumber = 20;
    EXPECT_EQ(event->SelectWantedPigLevel(false), 20);
    // An escape recorded on the pig's level sends it on to another one.
    m_saves.RecordWantedPigEscapedLevel();
    EXPECT_EQ(Record().previousWantedPigsLevelNumber, 20u);
    EXPECT_EQ(event->SelectWantedPigLevel(false), 44);

    Record().wantedPigsLevelNumber = 20;
    // All three pigs are caught. Selection returns 0, and activation must leave both the index and
    // the level as they were instead of drawing a pig again.
    Record().wantedPigsPopped = {0, 1, 2};
    Record().wantedPigIndex = -1;
    EXPECT_EQ(event->SelectWantedPigLevel(false), 0);
    event->OnWantedPigsActivated();
    EXPECT_EQ(Record().wantedPigIndex, -1);
    EXPECT_EQ(Record().wantedPigsLevelNumber, 20u);
}

// What the events reported to the analytics, as "name key=value ...".
std::vector<std::string> s_reported;

// The hook takes a plain function with no object to write to, so the lines go into a list at file
// level. Parameters are joined in the order they arrive, which makes their order part of what is
// compared.
void Report(const char* _name, const std::vector<std::pair<std::string, std::string>>& _parameters)
{
    std::string line = _name;
    for (const auto& [key, value] : _parameters)
        line += " " + key + "=" + value;
    s_reported.push_back(line);
}

TEST_F(WantedPigsTest, TheNewPigIsDrawnFromTheEventsOwnSeedNotTheLevelsStreamAndItsLevelReported)
{
    // The hook is static and shared with other tests, so its old value is put back at the end.
    // None of the checks in this body is fatal, so the restoring line is reached even when one
    // fails.
    const auto previousReport = EventHooks::s_sendAnalyticsParameters;
    EventHooks::s_sendAnalyticsParameters = &Report;
    s_reported.clear();
    std::vector<int32_t> picks;
    // Both runs use the same event start and the same caught pig, so the two picks must match.
    for (int run = 0; run < 2; ++run) {
        Start(40, {44}, R"({"firstAppearanceRange": 5})");
        Record().wantedPigsPopped = {1};
        // Drops whatever the activation inside Start reported, so that exactly one report is
        // expected from the call below.
        s_reported.clear();
        // Notes the first number after seeding, then seeds again. If drawing the pig took a number
        // from std::rand, the value read after activation would be the second of the stream and
        // would differ.
        Engine::SeedRandom(5);
        const int32_t before = std::rand();
        Engine::SeedRandom(5);
        event->OnWantedPigsActivated();
        EXPECT_EQ(std::rand(), before) << "the C library's stream is left alone";
        picks.push_back(Record().wantedPigIndex);
        EXPECT_EQ(Record().wantedPigName, event->pigs[size_t(Record().wantedPigIndex)]);
        EXPECT_EQ(Record().wantedPigsLevelNumber, 44u);
        EXPECT_EQ(profile.calls.back(), "save");
        EXPECT_EQ(s_reported, std::vector<std::string>{std::string("wanted_pig_position_set pig_name=")
                                                        + event->pigs[size_t(picks.back())].CStr() + " level_number=44"});
    }
    EXPECT_NE(picks[0], 1) << "a caught pig is never drawn";
    EXPECT_EQ(picks[0], picks[1]);
    EventHooks::s_sendAnalyticsParameters = previousReport;
}

// The content manager holding (or not) the pools' pack, and pool files in the caches.
class DifficultyPoolsTest : public ::testing::Test {
protected:
    // A pack manager that reads its pack list from a file the fixture writes and lets a test put
    // the pack in the installed state. Everything else is the real DLCManager.
    class PoolPacks : public DLCManager {
    public:
        PoolPacks() : DLCManager(nullptr, nullptr, nullptr, "dlc.dat", "cache://pool_archives/", false) {}
        void ReadPackList(const std::string&, const std::string& _suffix, PackTable& _table, VariantMap& _variants,
                          const std::string& _archiveFolder) override
        {
            // The path passed in is ignored in favour of the fixture's list; the suffix, tables
            // and archive folder go through unchanged.
            DLCManager::ReadPackList("cache://pool_packs.dat", _suffix, _table, _variants, _archiveFolder);
        }
        // As the start finds a pack an earlier session installed: present, not yet enabled.
        void InstalledEarlier() { MovePack(*GetPack(DifficultyPools::kPackId), ePackState_None, ePackState_Installed); }
    };

    static void SetUpTestSuite() { Content::Testing::TestApplication(); }
    void SetUp() override
    {
        // Removes any manager left by an earlier test, so the services start out empty. The pack
        // list is then written before the pack manager is made and initialised, so it is in place
        // when it gets read.
        Crosslane_Legacy::ServiceManager::DestroyInstance();
        Engine::Testing::TempFolders::Put(Caches() / "pool_packs.dat",
                                          R"({"dlc": [{"name": "dlc_level_difficulty_pools.dz",
                                              "id": "dlc_level_difficulty_pools", "enabled": false}]})");
        // m_packs is only a way to reach the service. It is registered with the service manager,
        // and the fixture does not delete it itself.
        m_packs = new PoolPacks();
        Crosslane_Legacy::ServiceManager::GetInstance()->AddService(m_packs);
        m_packs->Initialise();
    }
    void TearDown() override
    {
        Crosslane_Legacy::ServiceManager::DestroyInstance();
        std::filesystem::remove_all(Caches() / "locale/EN/world/level_difficulty_pools");
        std::filesystem::remove(Caches() / "pool_packs.dat");
    }
    static std::filesystem::path Caches() { return Engine::Platform::File::GetCachesPath().CStr(); }
    // Each test needs pool names of its own: a pool once read stays in memory for the whole
    // process, and deleting its file in TearDown does not unload it.
    static void PutPool(const std::string& _pool, const std::string& _text)
    {
        Engine::Testing::TempFolders::Put(
            Caches() / ("locale/EN/world/level_difficulty_pools/Difficulty_Tier_" + _pool + ".json"), _text);
    }

    PoolPacks* m_packs = nullptr;
};

TEST_F(DifficultyPoolsTest, APoolKeepsItsWholeNumbersInOrderReadOnceAfterItsPackIsThere)
{
    // Only 12 and 40 are kept; the text, the negative number and the fraction are dropped without
    // leaving gaps, so 40 moves to index 1. The size query made before the pack is requested
    // returns 0 but is not remembered, so the same call succeeds afterwards.
    PutPool("Mixed83", R"({"levels": [12, "x", 40, -3, 2.5]})");
    EXPECT_EQ(DifficultyPools::GetDifficultyPoolSize("Mixed83"), 0u) << "the pack is not there yet";
    DifficultyPools::RequestDifficultyPoolsPack();
    EXPECT_TRUE(m_packs->IsPackQueued(DifficultyPools::kPackId));
    EXPECT_EQ(DifficultyPools::GetDifficultyPoolSize("Mixed83"), 2u);
    EXPECT_EQ(DifficultyPools::GetDifficultyPoolLevel("Mixed83", 1), 40u);
    // Index 2 is one past the end of the two levels and gives 0xFFFFFFFF, the value that stands
    // for no level.
    EXPECT_EQ(DifficultyPools::GetDifficultyPoolLevel("Mixed83", 2), 0xFFFFFFFFu);
    PutPool("Mixed83", R"({"levels": [7, 8, 9]})");
    DifficultyPools::LoadDifficultyPool("Mixed83");
    EXPECT_EQ(DifficultyPools::GetDifficultyPoolSize("Mixed83"), 2u) << "read once, never twice";
    EXPECT_EQ(DifficultyPools::GetDifficultyPoolLevel("Mixed83", 0), 12u);
}

TEST_F(DifficultyPoolsTest, APackInstalledInAnEarlierSessionIsEnabledSoItIsMounted)
{
    m_packs->InstalledEarlier();
    // An installed pack already counts as queued before any request. A request that stopped at
    // that point would leave it disabled, as the pack list has it, so the check that follows is
    // about the enabling itself.
    ASSERT_TRUE(m_packs->IsPackQueued(DifficultyPools::kPackId));
    DifficultyPools::RequestDifficultyPoolsPack();
    EXPECT_TRUE(m_packs->GetPack(DifficultyPools::kPackId)->m_enabled) << "a pack is mounted only once enabled";
}

TEST_F(DifficultyPoolsTest, AnUnsafeNameOrAMissingFileGivesAnEmptyPoolAndPickLevelNoLevel)
{
    DifficultyPools::RequestDifficultyPoolsPack();
    PutPool("Late83", R"({"levels": [5]})");
    std::filesystem::create_directories(Caches() / "locale/EN/world");
    // Names containing a slash, an empty name and a name without a file all behave alike: size 0,
    // and an event drawing from the pool gets 0xFFFFFFFF instead of a level.
    for (const char* pool : {"../Late83", "Late83/", "", "Missing83"}) {
        SCOPED_TRACE(pool);
        EXPECT_EQ(DifficultyPools::GetDifficultyPoolSize(pool), 0u);
        LevelEvent event;
        event.Setup("Local_Guest_Bird", 4, pool);
        EXPECT_EQ(event.PickLevel(), 0xFFFFFFFFu);
    }
    // A failed read is not remembered, unlike a successful one, so the pool fills once its file
    // exists.
    PutPool("Missing83", R"({"levels": [6]})");
    EXPECT_EQ(DifficultyPools::GetDifficultyPoolSize("Missing83"), 1u) << "a file that arrives later is read";
}

TEST_F(DifficultyPoolsTest, AnEventPicksTheSameLevelsForTheSameSeedAndNeverAnIndexPastTheCount)
{
    DifficultyPools::RequestDifficultyPoolsPack();
    PutPool("Three83", R"({"levels": [21, 22, 23]})");
    LevelEvent first;
    LevelEvent second;
    // Type, number and pool are the same for both events, so their draws have to agree one by one.
    first.Setup("Local_Guest_Bird", 1700000000, "Three83");
    second.Setup("Local_Guest_Bird", 1700000000, "Three83");
    std::vector<uint32_t> indices;
    for (int draw = 0; draw < 200; ++draw) {
        const uint32_t index = first.PickPoolIndex(3);
        EXPECT_LT(index, 3u);
        indices.push_back(index);
        EXPECT_EQ(second.PickPoolIndex(3), index);
    }
    // Two hundred draws must reach all three indices; otherwise a picker stuck on one value would
    // pass the checks in the loop.
    EXPECT_EQ(std::set<uint32_t>(indices.begin(), indices.end()).size(), 3u);
    // A count of 0 gives 0, which is not a valid index into an empty pool, so a caller has to
    // check the size itself.
    EXPECT_EQ(first.PickPoolIndex(0), 0u);
    const uint32_t level = first.PickLevel();
    EXPECT_TRUE(level >= 21 && level <= 23) << level;
}

// Needs no event service or records, because these kinds take their packs and icons from the type
// alone.
TEST(SimpleEventKinds, EachNamesItsPackIconsAndResourcePacks)
{
    struct Case {
        const char* type;
        std::vector<std::string> packs;
        uint32_t iconId;
        uint32_t secondIconId;
        std::vector<int32_t> resourcePacks;
    };
    const Case cases[] = {
        {"Bonus_Bubbles_Mini", {"dlc_event_bonus_bubbles", "dlc_event_bonus_bubbles"}, 0xE9A260D1, 0xF1E21EB9, {265}},
        {"Super_Fireball", {"dlc_event_super_fireball"}, 0x92EDE2EF, 0xE9FA39A1, {269}},
        {"Unlimited_Lives_Mini", {"dlc_event_unlimited_lives"}, 0x683FA40F, 0xB775E930, {267}},
        {"Super_Rainbow", {"dlc_event_super_rainbow"}, 0x49D30C44, 0x4A4F484B, {270}},
        {"Local_Win_Streak", {"dlc_event_winstreak"}, 0x36293E39, 0x2F761207, {303}},
        {"Furywing", {"dlc_event_furywing"}, 0x29819D25, 0xD9ED9761, {273, 280, 281, 282, 283, 284}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Read as the base type so that one loop serves every kind. The parent check then shows
        // that each is a class of its own directly below EventProperties.
        const auto event = ReadEvent<EventProperties>(std::string(R"({"event_type": ")") + c.type + "\"}");
        EXPECT_STREQ(event->GetClass()->GetParent()->GetName().CStr(), "EventProperties");
        EXPECT_EQ(PackNames(*event), c.packs);
        EXPECT_EQ(event->GetIconId(), c.iconId);
        EXPECT_EQ(event->GetSecondIconId(), c.secondIconId);
        EXPECT_EQ(AssetPacks(*event), c.resourcePacks);
    }
}

TEST(SimpleEventKinds, GuestBirdBonusBubblesAndBoostAdvertsReadTheirOwnValue)
{
    // Bird 9 has a pack and art. Bird 3 has neither, and its getters answer with empty lists and
    // 0.
    const auto peeplets = ReadEvent<EventGuestBirdProperties>(R"({"event_type": "Guest_Bird", "guestBirdID": 9})");
    EXPECT_EQ(PackNames(*peeplets), std::vector<std::string>{"dlc_guest_peeplets"});
    EXPECT_EQ(peeplets->GetIconId(), 0x3AA19EEFu);
    EXPECT_EQ(peeplets->GetSecondIconId(), 0xCA4D4C57u);
    EXPECT_EQ(AssetPacks(*peeplets), std::vector<int32_t>{290});
    const auto three = ReadEvent<EventGuestBirdProperties>(R"({"event_type": "Guest_Bird", "guestBirdID": 3})");
    EXPECT_TRUE(PackNames(*three).empty());
    EXPECT_EQ(three->GetIconId(), 0u);
    EXPECT_EQ(three->GetSecondIconId(), 0u);
    EXPECT_TRUE(AssetPacks(*three).empty());

    const auto bonus = ReadEvent<EventBonusBubblesProperties>(R"({"event_type": "Bonus_Bubbles_Mini"})");
    EXPECT_EQ(bonus->GetBonusBubbles(), 0);
    EXPECT_EQ(ReadEvent<EventBonusBubblesProperties>(R"({"event_type": "Bonus_Bubbles_Mini", "bonus_bubbles": 5})")
                  ->GetBonusBubbles(),
              5);

    // The expected ids come from the same lookup the event should use, so this loop only shows
    // that the two agree. The literal 5 and 7 at the end fix the actual values.
    const std::pair<const char*, int32_t> boosts[] = {
        {"colourCrush", RewardUtils::GetPowerUpId("colourCrush")}, {"gold", RewardUtils::GetPowerUpId("gold")}};
    for (const auto& [name, powerUp] : boosts) {
        const auto boost = ReadEvent<EventBoostAdvertProperties>(
            std::string(R"({"event_type": "Boost_Adverts", "boost_advert_reward_name": ")") + name + "\"}");
        EXPECT_EQ(boost->GetBoostPowerUpId(), powerUp) << name;
    }
    EXPECT_EQ(RewardUtils::GetPowerUpId("colourCrush"), 5);
    EXPECT_EQ(RewardUtils::GetPowerUpId("gold"), 7);
}

TEST(SimpleEventKinds, AMissingGuestBirdOrBoostMakesAnEventThatIsNotScheduled)
{
    // The shared keys form a complete schedule, so the result depends only on the keys that each
    // case adds. A bird id of 0 counts the same as a missing one, and a boost name that is not a
    // string is rejected.
    const char* kSchedule = R"("timestamp_start": 100, "timestamp_end": 200, "event_name": "e")";
    const std::pair<const char*, bool> cases[] = {
        {R"("event_type": "Guest_Bird", "guestBirdID": 9)", true},
        {R"("event_type": "Guest_Bird", "guestBirdID": 0)", false},
        {R"("event_type": "Guest_Bird")", false},
        {R"("event_type": "Boost_Adverts", "boost_advert_reward_name": "fireball")", true},
        {R"("event_type": "Boost_Adverts", "boost_advert_reward_name": 5)", false},
    };
    for (const auto& [keys, valid] : cases) {
        SCOPED_TRACE(keys);
        const std::string entry = std::string("{") + kSchedule + ", " + keys + "}";
        const auto event = ReadEvent<EventProperties>(entry);
        EXPECT_EQ(event->IsScheduleValid(), valid);
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
