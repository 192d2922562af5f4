/*
 * Tests which local reminders get scheduled when the player leaves the game, and for what time.
 * Definitions are read from JSON, their unlock conditions are checked against the player's level,
 * lives and running events, and those that hold are written to a scheduler file. Coming back to
 * the game cancels them. The fixture supplies fixed clocks, a map of 400 levels and an event
 * service, and judges results by reading the scheduler file afresh rather than by asking the live
 * scheduler.
 */
#include "source/map/TQNNotifications.h"

#include "crosslane/App/AppLifecycleEvents.h"
#include "engine/Application/Application.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/services/NotificationScheduler.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/ProgressLogic.h"
#include "tarnel/modules/net/ApplicationNotifications.h"

#include <json/reader.h>
#include <json/value.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// Seconds, as are the event times and fire times; the lost life timestamp is in milliseconds and
// needs a factor of 1000.
constexpr uint32_t kReminderNow = 1'700'000'000;

Json::Value ReminderJson(const std::string& _text)
{
    Json::Value value;
    Json::Reader().parse(_text, value);
    return value;
}

// Exists to carry the event service as a component; it never has a window.
struct ReminderApplication : Engine::Application {
    ReminderApplication() : Application("reminder test") {}
    Engine::Window* CreateWindow() override { return nullptr; }
};

// The progress logic's profile at a chosen level and lives, a running event
// service, and the reminders over a scheduler file of the test's caches folder.
struct Reminders : ::testing::Test {
    Reminders()
    {
        // The progress logic is a singleton, so map 1 is emptied before levels 1 to 400 are added,
        // and emptied again in the destructor.
        MapDescription* map = logic.GetWorldDataModel().GetMap(1);
        map->Clear();
        for (uint32_t level = 1; level <= 400; ++level)
            map->AddLevel(level, 1);
        map->LinkLevels();
        // The lives clock is static and stays at kReminderNow, whereas the event and reminder
        // clocks read the member now, which a test can move.
        LivesInventoryComponent::SetClock([] { return kReminderNow; });
        events = new EventService();
        events->SetClock([this] { return now; });
        application.AddComponent(events);
        scheduler = std::make_unique<Platform::NotificationScheduler>(SchedulerPath());
        platform = new Engine::Notifications::LibIos_native(nullptr, *scheduler);
        reminders = std::make_unique<TQNNotifications>(application, platform);
        reminders->SetClock([this] { return now; });
    }
    ~Reminders() override
    {
        // The reminders go first, while the player, the map and the lives clock they work with are
        // still in place.
        reminders.reset();
        // The clock is static and would otherwise keep returning the fixed time after this fixture
        // is gone.
        LivesInventoryComponent::SetClock(nullptr);
        logic.ResetPlayer();
        logic.GetWorldDataModel().GetMap(1)->Clear();
    }
    std::string SchedulerPath() const { return (folders.Caches() / "notifications.json").string(); }
    TQNPlayer& Player() { return *logic.GetPlayer(); }
    void Reach(uint32_t _level)
    {
        // Unlocks every level up to and including _level, which makes _level the highest one the
        // player has reached.
        for (uint32_t level = 1; level <= _level; ++level)
            Player().GetWorldProgress().SetLevelLocked(1, level, false);
    }
    void Load(const std::string& _json)
    {
        Engine::Testing::TempFolders::Put(folders.Bundle() / "reminders.json", _json);
        reminders->LoadDefinitions("rom://reminders.json");
    }
    // What a scheduler reading the file back finds.
    std::vector<Platform::LocalNotification> Scheduled() const
    {
        // A second scheduler built on the same path sees only what was really written to the file.
        return Platform::NotificationScheduler(SchedulerPath()).GetScheduled();
    }
    void StartEvent(uint32_t _start, uint32_t _end, const char* _theme)
    {
        auto* event = new EventProperties();
        event->ReadSettings(ReminderJson(std::string(R"({"event_type": "Level_Blast", "event_name": "Blast", "levelUnlocked": 5,)")
                                  + R"("event_theme": ")" + _theme + R"(", "timestamp_start": )" + std::to_string(_start)
                                  + R"(, "timestamp_end": )" + std::to_string(_end) + "}"));
        events->AddEvent(event);
        // The state is set by hand, so the event counts as running without an update of the event
        // service.
        event->SetState(EventProperties::kStateActive);
    }

    // Declared first because the scheduler's path lies inside these folders: they must exist
    // before the scheduler is made and outlast it.
    Engine::Testing::TempFolders folders;
    ProgressLogic& logic = ProgressLogic::GetInstance();
    ReminderApplication application;
    EventService* events = nullptr;
    std::unique_ptr<Platform::NotificationScheduler> scheduler;
    Engine::Notifications::LibIos_native* platform = nullptr;
    std::unique_ptr<TQNNotifications> reminders;
    uint32_t now = kReminderNow;
};

TEST_F(Reminders, ConditionsHoldByLevelLivesAndEvent)
{
    struct Case {
        const char* condition;
        uint32_t reached;
        int32_t lives;
        bool unlimited;
        const char* theme; // a running event's theme; null: no event
        bool holds;
    };
    // A level range needs its start reached and ends before its end: start 2 with end 5 already
    // fails at level 5, and -1 means no upper limit. Depleted lives means fewer than the full 5,
    // so 4 is enough, but unlimited lives rule it out even at 0. An event condition needs an
    // active event of that name and the player at its unlock level, here 5. A halloween event
    // matches only when the condition names that theme.
    const Case cases[] = {
        {R"({"type": "level", "start": 1})", 30, 5, false, nullptr, false}, // a missing end reads 0
        {R"({"type": "level", "start": 10, "end": -1})", 9, 5, false, nullptr, false},
        {R"({"type": "level", "start": 10, "end": -1})", 10, 5, false, nullptr, true},
        {R"({"type": "level", "start": 10, "end": -1})", 400, 5, false, nullptr, true},
        {R"({"type": "level", "start": 2, "end": 5})", 5, 5, false, nullptr, false},
        {R"({"type": "livesDepleted"})", 1, 4, false, nullptr, true},
        {R"({"type": "livesDepleted"})", 1, 5, false, nullptr, false},
        {R"({"type": "livesDepleted"})", 1, 0, true, nullptr, false},
        {R"({"type": "eventUnlocked", "event": "Blast"})", 6, 5, false, nullptr, false},
        {R"({"type": "eventUnlocked", "event": "Blast"})", 6, 5, false, "regular", true},
        {R"({"type": "eventUnlocked", "event": "Blast"})", 6, 5, false, "halloween", false},
        {R"({"type": "eventUnlocked", "event": "Blast"})", 4, 5, false, "regular", false}, // below its level
        {R"({"type": "eventUnlocked", "event": "Other"})", 6, 5, false, "regular", false},
        {R"({"type": "eventUnlocked", "event": "Blast", "event_theme": "halloween"})", 6, 5, false, "halloween", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " at level " + std::to_string(c.reached));
        // The player and the events are shared by all cases, so both are cleared before each one;
        // otherwise levels or an event from the case before would carry over.
        logic.ResetPlayer();
        events->RemoveAllEvents();
        Reach(c.reached);
        Player().GetLivesInventory().GetLivesCurrency().Set(c.lives);
        if (c.unlimited)
            Player().GetLivesInventory().AddUnlimitedLivesTime("test", 600);
        if (c.theme != nullptr)
            StartEvent(kReminderNow - 10, kReminderNow + 10, c.theme);
        const std::unique_ptr<IUnlockGate> gate = IUnlockGate::Create(ReminderJson(c.condition));
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->IsUnlocked(), c.holds);
    }
    // An unknown type yields no gate at all, which is how the loader can leave such a condition
    // out.
    EXPECT_EQ(IUnlockGate::Create(ReminderJson(R"({"type": "weather"})")), nullptr);
}

TEST_F(Reminders, LeavingSchedulesWhatHoldsAndComingBackCancelsAll)
{
    // The first four entries are kept. Of the rest, one has a number as its condition type, one a
    // number as its description and one no name.
    Load(R"([
        {"name": "lives", "description": "d", "text": ["a"], "unlock": [{"type": "livesDepleted"}], "frequency": [5]},
        {"name": "nag", "text": ["x", "y"], "unlock": [], "frequency": [60, 3600, -5]},
        {"name": "late", "text": ["z"], "unlock": [{"type": "level", "start": 50, "end": -1}], "frequency": [1]},
        {"name": "odd", "unlock": [{"type": "weather"}, {"type": "level", "start": 50, "end": -1}], "frequency": [1]},
        {"name": "untyped", "unlock": [{"type": 7}], "frequency": [1]},
        {"name": "titled", "description": 5, "frequency": [1]},
        {"text": ["no name"]}
    ])");
    ASSERT_EQ(reminders->GetDefinitions().size(), 4u) << "entries without a name, type or title text are skipped";
    EXPECT_EQ(reminders->GetDefinitions()[3].m_unlockGates.size(), 1u) << "a condition of an unknown type is left out";
    // Level 3 is below 50, so "late" and "odd" stay out. That leaves one notification for "lives"
    // and three for "nag", whose empty unlock list always holds.
    Reach(3);
    LivesInventoryComponent& lives = Player().GetLivesInventory();
    lives.GetLivesCurrency().Set(2);
    // A life takes 1800 seconds to refill and 1200 have passed, leaving 600.
    lives.SetLostLifeTimeStamp(uint64_t(kReminderNow - 1200) * 1000); // ten minutes to the next life

    // The test doesn't call ScheduleAll here: the reminders listen for this notification
    // themselves.
    net::ApplicationNotifications::postWillResignActive();
    std::vector<Platform::LocalNotification> scheduled = Scheduled();
    ASSERT_EQ(scheduled.size(), 4u);
    EXPECT_EQ(scheduled[0].name, "lives");
    // Three of five lives are missing: the first comes back after 600 seconds, the other two after
    // 1800 each, 4200 in all.
    EXPECT_EQ(scheduled[0].fireTime, int64_t(kReminderNow) + 4200) << "3 x 1800 + 600 - 1800, the frequency unused";
    EXPECT_EQ(scheduled[0].data, "d");
    EXPECT_EQ(scheduled[0].body, "a");
    std::vector<int64_t> nagTimes;
    for (size_t i = 1; i < scheduled.size(); ++i) {
        EXPECT_EQ(scheduled[i].name, "nag");
        // The text is picked at random, so either one is accepted.
        EXPECT_TRUE(scheduled[i].body == "x" || scheduled[i].body == "y");
        nagTimes.push_back(scheduled[i].fireTime - kReminderNow);
    }
    EXPECT_EQ(nagTimes, (std::vector<int64_t>{60, 3600, 0})) << "a negative delay fires at once";

    // Set to a value other than 0 first, so that the check below shows the badge was cleared on
    // return.
    platform->SetBadgeNumber(3);
    AppLifecycleEvents::GetInstance()->onBecameActive->Emit();
    EXPECT_TRUE(Scheduled().empty());
    EXPECT_EQ(Platform::NotificationScheduler(SchedulerPath()).GetBadge(), 0);

    lives.AddUnlimitedLivesTime("test", 600);
    net::ApplicationNotifications::postWillResignActive();
    EXPECT_EQ(Scheduled().size(), 3u) << "unlimited lives leave the lives reminder out";
    reminders->CancelReminders();
    EXPECT_TRUE(Scheduled().empty());
}

TEST_F(Reminders, EventRemindersFireAtAFractionOfTheEvent)
{
    Load(R"([{"name": "event", "text": ["e"], "unlock": [{"type": "eventUnlocked", "event": "Blast"}],
              "frequency": [0.5]}])");
    Reach(6);
    // The event lasts 2000 seconds, so a frequency of 0.5 puts the reminder at 1000 + 0.5 x 2000 =
    // 2000. Here the fraction counts from the event's start, not from the moment of leaving.
    StartEvent(1000, 3000, "regular");
    now = 1500;
    reminders->ScheduleAll();
    ASSERT_EQ(Scheduled().size(), 1u);
    EXPECT_EQ(Scheduled()[0].fireTime, 2000);
    // Empties the file, so the last check cannot find the reminder scheduled at 1500.
    reminders->OnBecameActive();
    // The moment, 2000, now lies in the past. Such an event reminder is dropped, unlike a negative
    // plain delay, which fires at once.
    now = 2500;
    reminders->ScheduleAll();
    EXPECT_TRUE(Scheduled().empty()) << "its moment has passed";
}

TEST(ReminderData, LivesFullTimeTextsAndTheHappyHoursDelays)
{
    const struct {
        int32_t lives;
        uint64_t msToNext;
        uint32_t seconds;
    } lives[] = {{3, 600000, 2400}, {4, 60000, 60}, {0, 1800000, 9000}, {5, 0, 0}};
    for (const auto& c : lives)
        EXPECT_EQ(LocalNotificationData::GetSecondsUntilLivesFull(c.lives, c.msToNext), c.seconds) << c.lives;

    LocalNotificationData bare;
    std::string error;
    ASSERT_TRUE(bare.ReadSettings(ReminderJson(R"({"name": "HappyHourEvent", "frequency": [60]})"), error));
    EXPECT_EQ(bare.GetRandomText(), "") << "no texts give an empty body";
    EXPECT_TRUE(bare.GetFrequencies().empty()) << "the happy hour's delays are its condition's only";
    // Without an unlock list there is no condition to fail.
    EXPECT_TRUE(bare.AreGatesUnlocked());
}

TEST_F(Reminders, AMalformedFileLeavesNoReminders)
{
    // The text breaks off in the middle of an entry. Like a missing file, it gives a count of 0,
    // and scheduling afterwards must cope with having no definitions.
    Engine::Testing::TempFolders::Put(folders.Bundle() / "reminders.json", "[{\"name\": ");
    EXPECT_EQ(reminders->LoadDefinitions("rom://reminders.json"), 0u);
    EXPECT_EQ(reminders->LoadDefinitions("rom://missing.json"), 0u);
    reminders->ScheduleAll();
    EXPECT_TRUE(Scheduled().empty());
}

TEST_F(Reminders, TheShippedRemindersAllRead)
{
    TQNNotifications shipped(application, new Engine::Notifications::LibIos_native(nullptr, *scheduler));
    // Copies the game's own file to the name that LoadDefinitions reads when called without a
    // path. KELVANE_ASSETS_DIR is joined directly to the file name, so it must end with a
    // separator.
    Engine::Testing::TempFolders::Put(folders.Bundle() / "localNotifications.json",
                                      Engine::Testing::TempFolders::Get(std::string(KELVANE_ASSETS_DIR) + "localNotifications.json"));
    // Skipped entries lower this count, so the number must change whenever a reminder is added to
    // or removed from the shipped file.
    EXPECT_EQ(shipped.LoadDefinitions(), 7u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
