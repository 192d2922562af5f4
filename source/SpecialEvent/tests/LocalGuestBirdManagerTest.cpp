/*
 * Checks the guest-bird event from its reward arithmetic up to whole periods driven by a test
 * clock. The reward tests need only a manager and a hand-filled record: checking marks what tokens
 * and feathers have reached, and consuming then pays it out once. The period tests go through a
 * fixture that fixes the time zone, lends records and a clock to the application's shared services
 * and counts resource pack loads. In them a manager is initialised, updated until it waits for
 * packs, and then pushed into its set-up state by hand. Settings are static, so a test reads its
 * block before it drives a manager.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Core/Time.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventStates.h"
#include "source/SpecialEvent/GuestBirds.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/state/AppToggles.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

// CheckReachedRewards both returns the newly reached rewards and writes the reached state into the
// record, so each case checks the two together.
TEST(LocalGuestBirdRewards, SlotsFromTheLastConsumedOnThatTheTokensReachAndTheBonusOnce)
{
    struct Case {
        // In the cases below consumed and reached are counts of slots, with -1 for a record never
        // reset. A count of 1 therefore means that slot 0 is done and slot 1 comes next.
        const char* name;
        int32_t consumed;
        uint32_t tokens;
        uint32_t feathers;
        bool bonusBefore;
        std::vector<PendingEventReward> expected;
        int32_t reachedAfter;
    };
    const PendingEventReward coins{PendingEventReward::kLocalGuestBirdTier, "coins", 10, 1};
    const PendingEventReward gems{PendingEventReward::kLocalGuestBirdTier, "gems", 2, 0};
    const PendingEventReward lives{PendingEventReward::kLocalGuestBirdBundle, "lives", 3, 0};
    // The slots need 2 and 5 tokens. With 5 tokens and nothing consumed both are reached, so the
    // count becomes 2; with one consumed only the gems are new. A single token reaches nothing and
    // leaves the count at -1. Where both slots are consumed, 9 tokens add nothing and only the
    // feathers can bring the bonus.
    const Case cases[] = {
        {"a record never reset", -1, 5, 0, false, {coins, gems}, 2},
        {"the first slot consumed", 1, 5, 0, false, {gems}, 2},
        {"too few tokens", 0, 1, 0, false, {}, -1},
        {"five feathers", 2, 9, 5, false, {lives}, -1},
        {"the bonus already reached", 2, 9, 7, true, {}, -1},
    };
    LocalGuestBirdManager manager;
    manager.SetRewardSlots({{2, {"coins", 10, 1}}, {5, {"gems", 2, 0}}});
    manager.SetBonus({{"lives", 3, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalGuestBirdEventSaveData record("Local_Guest_Bird");
        record.award_consumed = c.consumed;
        record.primary_collected = c.tokens;
        record.secondary_collected = c.feathers;
        record.has_reached_bonus = c.bonusBefore;
        EXPECT_EQ(manager.CheckReachedRewards(record), c.expected);
        EXPECT_EQ(record.award_reached, c.reachedAfter);
        // The flag is raised once the feathers come to kBonusFeathers, and one already set stays
        // set.
        EXPECT_EQ(record.has_reached_bonus, c.bonusBefore || c.feathers >= LocalGuestBirdManager::kBonusFeathers);
    }
    // There are two slots, so index 2 is past the end. It gives the largest 32-bit value, a
    // requirement that tokens do not meet, instead of reading out of range.
    EXPECT_EQ(manager.GetRewardRequirement(2), 0xFFFFFFFFu);
}

// Granting is driven by the record alone: tokens and feathers play no part here, only the reached
// and consumed marks.
TEST(LocalGuestBirdRewards, ConsumingGrantsTheReachedSlotsNotGrantedAndTheReachedBonusEachOnce)
{
    // Called for its effect, not its result: the application is brought up before the player is
    // used.
    Content::Testing::TestApplication();
    ProgressLogic::GetInstance().ResetPlayer();
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    struct Case {
        const char* name;
        int32_t consumed, reached;
        bool bonusReached, bonusConsumed;
        int32_t gold; // what the consuming adds
        int32_t consumedAfter;
    };
    // Slots pay 10 and 20 gold and the bonus 100. From -1 to 2 both slots pay, 30 in all; from 1
    // to 2 only the second does, 20. A reached count of 5 is cut to the two slots that exist, so
    // the consumed count ends at 2 and not at 5. With nothing reached the consumed count stays at
    // -1.
    const Case cases[] = {
        {"a record never reset, two slots reached", -1, 2, false, false, 30, 2},
        {"the first slot already granted", 1, 2, false, false, 20, 2},
        {"reached past the last slot", 0, 5, false, false, 30, 2},
        {"nothing reached", -1, -1, false, false, 0, -1},
        {"the bonus reached", 2, 2, true, false, 100, 2},
        {"the bonus already granted", 2, 2, true, true, 0, 2},
    };
    LocalGuestBirdManager manager;
    manager.SetRewardSlots({{2, {"gold", 10, 0}}, {5, {"gold", 20, 0}}});
    manager.SetBonus({{"gold", 100, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalGuestBirdEventSaveData record("Local_Guest_Bird");
        record.award_consumed = c.consumed;
        record.award_reached = c.reached;
        record.has_reached_bonus = c.bonusReached;
        record.has_consumed_bonus = c.bonusConsumed;
        // One player serves all the cases and keeps the gold, so only the difference is compared.
        const int32_t gold = player.GetGold();
        manager.ConsumeRewards(record);
        EXPECT_EQ(player.GetGold() - gold, c.gold);
        EXPECT_EQ(record.award_consumed, c.consumedAfter);
        EXPECT_EQ(record.has_consumed_bonus, c.bonusReached);
        // The second call works on the marks the first one left. The total has to stay the same,
        // which shows that consuming is recorded as well as paid.
        manager.ConsumeRewards(record);
        EXPECT_EQ(player.GetGold() - gold, c.gold) << "granted once";
    }
    ProgressLogic::GetInstance().ResetPlayer();
}

// The local clock two hours ahead of UTC, the game's services on a test clock, a fresh
// profile and the guest-bird kind registered; each case reads its own settings.
class GuestBirdEventTest : public ::testing::Test {
protected:
    static constexpr int64_t kZoneSeconds = 2 * 3600;

    void SetUp() override
    {
        // The value is copied into a string because setenv may invalidate the pointer from getenv.
        // hadZone keeps an unset variable apart from one set to nothing, so TearDown can restore
        // either.
        const char* zone = std::getenv("TZ");
        savedZone = zone != nullptr ? zone : "";
        hadZone = zone != nullptr;
        // POSIX zone strings count westwards, so -2 means two hours ahead of UTC. It has to agree
        // with kZoneSeconds, which SetLocal subtracts.
        setenv("TZ", "<+02>-2", 1);
        // Makes the C library take up the changed variable.
        tzset();
        Engine::Application* application = Content::Testing::TestApplication();
        ASSERT_NE(application, nullptr) << "no offscreen GL context";
        events = &Testing::UseEventService(*application);
        events->RemoveAllEvents();
        events->SetClock([this] { return now; });
        events->SetSaveData(saves.get());
        local = &Testing::UseLocalEvents(*application);
        // UseLocalEvents registers the kinds only when they are absent. Registering again here
        // undoes what an earlier test changed, such as a run length cut to one second.
        Testing::RegisterLocalEvents(*local);
        ProgressLogic::GetInstance().ResetPlayer();
        // A new profile's starting tickets spent: each case gives its own.
        Player().SpendGuestBirdTickets(Player().GetGuestBirdTickets());
        Player().SpendGameTickets(Player().GetGameTickets());
        GetAppToggles().localGuestBirds = true;
        // The comma expression counts the load and then reports success, so a test can follow
        // packs that are not really loaded.
        EventHooks::s_loadResourcePack = [](int32_t _pack) { return ++LoadedPacks()[_pack], true; };
        EventHooks::s_unloadResourcePackIfLoaded = [](int32_t _pack) { --LoadedPacks()[_pack]; };
        // The counts are static and would otherwise carry over from the test before.
        LoadedPacks().clear();
        manager.SetClock([this] { return now; });
    }
    void TearDown() override
    {
        // The event is stopped while the records, the clock and the pack hooks are still in place.
        if (local != nullptr)
            local->StopEvent("Local_Guest_Bird");
        if (events != nullptr) {
            events->RemoveAllEvents();
            events->SetSaveData(nullptr);
            events->SetClock(nullptr);
        }
        GetAppToggles().localGuestBirds = false;
        // The hooks are global too, so they are taken out before another test can call them.
        EventHooks::s_loadResourcePack = nullptr;
        EventHooks::s_unloadResourcePackIfLoaded = nullptr;
        ProgressLogic::GetInstance().ResetPlayer();
        if (hadZone)
            setenv("TZ", savedZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Static so that the hooks, lambdas without captures, can reach it. Each load adds one to a
    // pack and each unload takes one off; a pack that was let go stays in the map with a count of
    // 0.
    static std::map<int32_t, int32_t>& LoadedPacks()
    {
        static std::map<int32_t, int32_t> s_loaded;
        return s_loaded;
    }
    // The clock at a local wall time of December 2026.
    void SetLocal(uint32_t _day, uint32_t _hour, uint32_t _minute)
    {
        // The civil time is turned into seconds as if it were UTC and then moved back by the zone:
        // 10:00 local becomes 08:00 UTC.
        now = uint32_t(Engine::Time::SecondsFromCivil(2026, 12, _day, _hour * 3600 + _minute * 60) - kZoneSeconds);
    }
    static void Read(const std::string& _block) { LocalGuestBirdManager::ReadSettings(Testing::Parse(_block)); }
    // Looked up at each call, because a test may replace the records.
    LocalGuestBirdEventSaveData& Record()
    {
        return static_cast<LocalGuestBirdEventSaveData&>(*saves->FindEventSaveData("Local_Guest_Bird"));
    }
    static TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }

    uint32_t now = 0;
    bool hadZone = false;
    std::string savedZone;
    EventService* events = nullptr;
    LocalEventService* local = nullptr;
    std::unique_ptr<EventSaveDataService> saves = std::make_unique<EventSaveDataService>();
    // Declared last, so it is destroyed before the records and the clock value its callback reads.
    LocalGuestBirdManager manager;
};

TEST(GuestBirdTables, NamesPacksAndVisualsByIdWithBirdZeroForAnythingElse)
{
    EXPECT_EQ(GuestBirds::GetGuestBirdName(2), Engine::String("Play as the Skeens"));
    EXPECT_EQ(GuestBirds::GetGuestBirdName(15), Engine::String("Play as Christmas Karro"));
    EXPECT_EQ(GuestBirds::GetGuestBirdName(0), Engine::String("empty"));
    EXPECT_EQ(GuestBirds::GetGuestBirdName(16), Engine::String());
    // Birds without packs and ids beyond the table get the same empty answer, so a caller need not
    // check the id first.
    for (uint32_t bird : {0u, 1u, 3u, 6u, 8u, 16u, 4000000000u})
        EXPECT_TRUE(GuestBirds::GetGuestBirdPacks(bird).empty()) << bird;
    EXPECT_EQ(GuestBirds::GetGuestBirdPacks(4), (std::vector<int32_t>{293}));
    EXPECT_EQ(GuestBirds::GetGuestBirdPacks(15), (std::vector<int32_t>{286}));
    const GuestBirds::Visuals none = GuestBirds::GetVisuals(4);
    EXPECT_EQ(none.winAnimationId + none.loseAnimationId + none.idleAnimationId, 0u);
    EXPECT_EQ(none.panelScale, 0.0f);
    EXPECT_EQ(none.summaryScale, 0.0f);
    EXPECT_EQ(GuestBirds::GetPanelAnimationId(7), 2102126614u);
    EXPECT_EQ(GuestBirds::GetPanelScale(7), 1.1f);
    EXPECT_EQ(GuestBirds::GetVisuals(12).loseAnimationId, 31436201u);
    // Takes the bird's bare name, without the words that GetGuestBirdName puts before it. An
    // unknown name gives 0, the id that stands for no bird.
    EXPECT_EQ(GuestBirds::GetBirdIdForName("The Skeens"), 2u);
    EXPECT_EQ(GuestBirds::GetBirdIdForName("Peeplets"), 9u);
    EXPECT_EQ(GuestBirds::GetBirdIdForName("Yselde"), 0u) << "not among the period birds";
}

TEST_F(GuestBirdEventTest, TheQueriesAnswerTheRemoteBirdFirstThenTheLocalOne)
{
    EXPECT_FALSE(GuestBirds::IsGuestBirdEventRunning());
    EXPECT_EQ(GuestBirds::GetActiveGuestBird(), 0u);

    auto* kind = dynamic_cast<LocalEventGuestBirdProperties*>(local->GetEventProperties("Local_Guest_Bird"));
    ASSERT_NE(kind, nullptr);
    // The bird is set before the start, since the running event reports the bird its properties
    // hold.
    kind->SetGuestBird(5);
    local->StartOrExtendEvent("Local_Guest_Bird", 600, 0);
    EXPECT_TRUE(GuestBirds::IsGuestBirdEventRunning());
    EXPECT_EQ(GuestBirds::GetActiveGuestBird(), 5u);
    EXPECT_EQ(kind->GetWinAnimationId(), 1338466540u);
    EXPECT_EQ(kind->GetSummaryScale(), 1.2f);

    Engine::SharedPtr<EventProperties> remote(new EventGuestBirdProperties());
    remote->ReadSettings(Testing::Parse(R"({"event_type": "Guest_Bird", "event_name": "guest", "guestBirdID": 2,
        "countdown_timestamp_start": 100, "timestamp_start": 100, "timestamp_end": 200})"));
    events->AddEvent(remote.Get());
    remote->SetState(EventProperties::kStateActive);
    // The clock began at 0, so the local run covers 0 to 600 and the remote one 100 to 200. At 150
    // both are running, and only their precedence decides the answer.
    now = 150;
    EXPECT_EQ(GuestBirds::GetActiveGuestBird(), 2u) << "the remote bird while both run";
    local->StopEvent("Local_Guest_Bird");
    EXPECT_TRUE(GuestBirds::IsGuestBirdEventRunning());
    // Only the clock moves: the remote event was made active by hand, yet before its start at 100
    // it must not count as running.
    now = 90;
    EXPECT_FALSE(GuestBirds::IsGuestBirdEventRunning()) << "the remote one before its start";
}

TEST_F(GuestBirdEventTest, PeriodsFollowLocalMidnightAndTheOffset)
{
    struct Case {
        const char* name;
        uint32_t periodMinutes, offsetMinutes;
        uint32_t day, hour, minute;          // the local time asked
        uint32_t sameDay, sameHour, sameMinute; // a local time of the same period
        uint32_t startDay, startHour, startMinute; // the period's first minute
    };
    // 13 December 2026 is a Sunday.
    const Case cases[] = {
        {"a day at midnight", 1440, 0, 16, 23, 59, 16, 0, 0, 16, 0, 0},
        {"a day, 01:30 local is still 23:30 UTC", 1440, 0, 16, 1, 30, 16, 12, 0, 16, 0, 0},
        {"a week from Sunday", 10080, 0, 19, 23, 59, 13, 0, 0, 13, 0, 0},
        {"an hour's offset at 00:30", 1440, 60, 16, 0, 30, 15, 12, 0, 15, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read(R"({"refreshPeriodMinutes": )" + std::to_string(c.periodMinutes) + R"(, "startOffsetMinutes": )" +
             std::to_string(c.offsetMinutes) + "}");
        SetLocal(c.day, c.hour, c.minute);
        // The number itself is not checked, only that it holds through the period and is one lower
        // a minute before the start.
        const uint32_t period = manager.GetCurrentPeriod();
        SetLocal(c.sameDay, c.sameHour, c.sameMinute);
        EXPECT_EQ(manager.GetCurrentPeriod(), period);
        SetLocal(c.startDay, c.startHour, c.startMinute);
        EXPECT_EQ(manager.GetCurrentPeriod(), period);
        now -= 60;
        EXPECT_EQ(manager.GetCurrentPeriod(), period - 1) << "the minute before its start";
    }
}

TEST_F(GuestBirdEventTest, EachPeriodRunsTheNextBirdWithItsPacksAndDraw)
{
    // All weights are equal and there are three tiers for two slots, so a draw always leaves one
    // tier out.
    Read(R"({"refreshPeriodMinutes": 1440, "startOffsetMinutes": 0,
             "birdOrders": ["Nobody", "Lindra", "Pimo"], "ticketData": {"newUserTickets": 4},
             "rewardData": {"randomRewards": {"requirements": [2, 4], "rewardTiers": [
                 {"rewardID": "gold", "rewardAmount": 10, "weights": [1, 1]},
                 {"rewardID": "lives", "rewardAmount": 2, "weights": [1, 1]},
                 {"rewardID": "gold", "rewardAmount": 50, "weights": [1, 1]}]},
                 "rewardBonus": {"rewardID": ["gold", "lives"], "rewardAmount": [100, 5]}}})");
    SetLocal(16, 10, 0);
    const uint32_t today = manager.GetCurrentPeriod();
    EXPECT_EQ(std::vector<uint32_t>({0, 11, 7}), LocalGuestBirdManager::GetBirdOrders()) << "an unknown name is 0";
    // The period number modulo the length of the order picks the bird: remainder 1 is Lindra, bird
    // 11, and the next day's 2 is Pimo, bird 7. The birds and packs expected below rest on this
    // date.
    ASSERT_EQ(today % 3, 1u) << "Lindra's day, Pimo's next";

    manager.Initialise();
    manager.Update();
    EXPECT_EQ(manager.GetState(), LocalGuestBirdManager::kStateWaitingForPacks);
    manager.Update();
    EXPECT_EQ(manager.GetState(), LocalGuestBirdManager::kStateWaitingForPacks)
        << "content packs that never install hold it";
    // Set by hand, as the packs would hold the manager in its waiting state. Setting up goes on to
    // start the period, so it is already running when the call returns.
    manager.SetState(LocalGuestBirdManager::kStateSetUp);
    EXPECT_EQ(manager.GetState(), LocalGuestBirdManager::kStateRunning);
    EXPECT_EQ(Player().GetGuestBirdTickets(), 4) << "a first-time player's tickets";
    EXPECT_EQ(uint32_t(Record().event_index), today);
    EXPECT_EQ(GuestBirds::GetActiveGuestBird(), 11u);
    // The end is counted from the start of the period and not from the moment of starting: a run
    // of 86400 seconds from midnight has 14 hours left at 10:00.
    EXPECT_EQ(manager.GetEventEndTime(), now + 14 * 3600) << "the run ends at local midnight";
    EXPECT_EQ(LoadedPacks(), (std::map<int32_t, int32_t>{{295, 1}}));
    ASSERT_EQ(manager.GetRewardSlotCount(), 2u);
    EXPECT_EQ(manager.GetRewardRequirement(1), 4u);
    const std::vector<LocalGuestBirdManager::RewardSlot> drawn = manager.GetRewardSlots();
    EXPECT_FALSE(drawn[0].tier.amount == drawn[1].tier.amount && drawn[0].tier.rewardName == drawn[1].tier.rewardName)
        << "two different tiers";
    // The draw depends on the period, so drawing again within it must not change the rewards a
    // player has already seen.
    manager.RefreshRewards(today);
    EXPECT_EQ(manager.GetRewardSlots()[0].tier.amount, drawn[0].tier.amount) << "the same period draws the same";
    // The bonus arrays are read in pairs: 100 gold and 5 lives.
    EXPECT_EQ(manager.GetBonus().size(), 2u);

    // The next day: the run ended, the next bird's period starts and its packs replace these.
    SetLocal(17, 0, 1);
    // The manager does not step the local event service in this test, so the run's end is brought
    // about by hand.
    local->StopEvent("Local_Guest_Bird");
    // The first update notices that the run is over, and the next one starts the new period.
    manager.Update();
    EXPECT_EQ(manager.GetState(), LocalGuestBirdManager::kStateBetweenPeriods);
    manager.Update();
    EXPECT_EQ(manager.GetState(), LocalGuestBirdManager::kStateRunning);
    EXPECT_EQ(uint32_t(Record().event_index), today + 1);
    EXPECT_EQ(GuestBirds::GetActiveGuestBird(), 7u);
    EXPECT_EQ(LoadedPacks(), (std::map<int32_t, int32_t>{{295, 0}, {291, 1}})) << "the last period's bird let go";
    EXPECT_EQ(Player().GetGuestBirdTickets(), 4) << "new-user tickets once";

    // With every count back at 0, each load has been matched by one unload.
    manager.ReleaseAllBirdPacks();
    for (const auto& [loaded, count] : LoadedPacks())
        EXPECT_EQ(count, 0) << loaded;

    GetAppToggles().localGuestBirds = false;
    manager.Update();
    EXPECT_FALSE(local->HasEvent("Local_Guest_Bird")) << "the toggle off stops the event";
}

// A bird that runs again the next period keeps its packs: a screen on show draws from them.
TEST_F(GuestBirdEventTest, ABirdRunningAgainTheNextPeriodKeepsItsPacksLoaded)
{
    Read(R"({"refreshPeriodMinutes": 1440, "startOffsetMinutes": 0, "birdOrders": ["Lindra"]})");
    // Static because the hook below captures nothing, and set to 0 separately so that repeating
    // the test in one process starts from zero.
    static int s_unloads = 0;
    s_unloads = 0;
    EventHooks::s_unloadResourcePackIfLoaded = [](int32_t _pack) { --LoadedPacks()[_pack], ++s_unloads; };
    SetLocal(16, 10, 0);
    manager.Initialise();
    manager.Update();
    manager.SetState(LocalGuestBirdManager::kStateSetUp);
    ASSERT_EQ(manager.GetState(), LocalGuestBirdManager::kStateRunning);
    EXPECT_EQ(LoadedPacks(), (std::map<int32_t, int32_t>{{295, 1}}));

    SetLocal(17, 0, 1);
    local->StopEvent("Local_Guest_Bird");
    manager.Update();
    ASSERT_EQ(manager.GetState(), LocalGuestBirdManager::kStateBetweenPeriods);
    manager.Update();
    ASSERT_EQ(manager.GetState(), LocalGuestBirdManager::kStateRunning);
    EXPECT_EQ(LoadedPacks(), (std::map<int32_t, int32_t>{{295, 1}}));
    // The load count alone would not show an unload followed by a new load, as it would be 1
    // again. Counting the unloads does.
    EXPECT_EQ(s_unloads, 0) << "never unloaded under the screens drawing it";

    manager.ReleaseAllBirdPacks();
    EXPECT_EQ(LoadedPacks(), (std::map<int32_t, int32_t>{{295, 0}})) << "one load, let go once";
}

TEST_F(GuestBirdEventTest, NewUserTicketsOnlyWithoutTicketsAndARaisedEpochStartsTheCountOnce)
{
    Read(R"({"refreshPeriodMinutes": 1440, "startOffsetMinutes": 0, "birdOrders": ["Pimo"],
             "refreshEventIDEpoch": 7, "ticketData": {"newUserTickets": 3}})");
    // A run of one second from midnight: at 10:00 no time is left, so no period starts and
    // the record shows what the set-up did.
    local->UpdateSettings(Testing::Parse(R"([{"event_type": "Local_Guest_Bird", "durationSeconds": 1}])"));
    // This block leaves out the epoch, yet 7 is still the one applied below: the value from the
    // first block stays in force.
    Read(R"({"refreshPeriodMinutes": 1440, "startOffsetMinutes": 0, "ticketData": {"newUserTickets": 3}})");
    SetLocal(16, 10, 0);
    Player().AddGuestBirdTickets(1, "test");
    // Any number but 0 would do; it shows whether the raised epoch starts the count again.
    Record().event_index = 12;
    manager.Initialise();
    manager.SetState(LocalGuestBirdManager::kStateSetUp);
    EXPECT_EQ(manager.GetState(), LocalGuestBirdManager::kStateBetweenPeriods);
    EXPECT_EQ(Player().GetGuestBirdTickets(), 1) << "a player with tickets gets none";
    EXPECT_EQ(Record().event_index, 0);
    EXPECT_EQ(Record().last_event_id_reset, 7u);

    Record().event_index = 12;
    // A second manager has no memory of the first, so it is the epoch stored in the record that
    // keeps the count from being reset again.
    LocalGuestBirdManager again;
    again.SetClock([this] { return now; });
    again.SetState(LocalGuestBirdManager::kStateSetUp);
    EXPECT_EQ(Record().event_index, 12) << "the same epoch again changes nothing";
}

TEST_F(GuestBirdEventTest, FreeTicketsComeAnHourAfterTheLastRanOut)
{
    Read(R"({"refreshPeriodMinutes": 1440, "startOffsetMinutes": 0, "birdOrders": ["Pimo"],
             "ticketData": {"freePlaysCountdownSeconds": 3600, "freePlaysOnRefresh": 2}})");
    SetLocal(16, 10, 0);
    manager.Initialise();
    manager.Update();
    manager.SetState(LocalGuestBirdManager::kStateSetUp);
    ASSERT_EQ(manager.GetState(), LocalGuestBirdManager::kStateRunning);
    manager.Update();
    // The due time is kept in the manager's local time, not in the UTC seconds of now. The
    // countdown was set by the update just before, which found the player without tickets.
    const uint32_t due = manager.LocalNow() + 3600;
    EXPECT_EQ(manager.GetFreePlaysTime(), due);
    // One second short of the hour gives nothing; the next second, exactly at the due time, gives
    // both tickets.
    now += 3599;
    manager.Update();
    EXPECT_EQ(Player().GetGuestBirdTickets(), 0);
    now += 1;
    manager.Update();
    EXPECT_EQ(Player().GetGuestBirdTickets(), 2);
    manager.Update();
    EXPECT_EQ(manager.GetFreePlaysTime(), LocalGuestBirdEventSaveData::kNoCountdown) << "none due while tickets last";
}

TEST_F(GuestBirdEventTest, TheBonusIsReachedOnceAndStaysReachedAfterARestart)
{
    // No slots are set, so the single reward returned can only be the bonus.
    LocalGuestBirdManager rewards;
    rewards.SetBonus({{"gold", 100, 0}});
    // Five feathers are enough for the bonus. The later 9 would reach it again if the flag had not
    // survived the reload.
    Record().secondary_collected = 5;
    EXPECT_EQ(rewards.CheckReachedRewards(Record()).size(), 1u);
    Json::Value written;
    saves->WriteJson(written);
    saves = std::make_unique<EventSaveDataService>();
    saves->ReadJson(written);
    // The records were replaced, so the service is pointed at the new ones, which Record also
    // reads from.
    events->SetSaveData(saves.get());
    EXPECT_TRUE(Record().has_reached_bonus);
    Record().secondary_collected = 9;
    EXPECT_TRUE(rewards.CheckReachedRewards(Record()).empty());
}

} // namespace
} // namespace Kelvane::Fizzgrove
