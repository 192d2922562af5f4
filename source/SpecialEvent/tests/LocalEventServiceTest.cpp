// The local events on an injected clock: their kinds from "local_events", starting,
// extending and resuming after a restart from the save records, and the ended queue.
#include "source/SpecialEvent/LocalEventService.h"

#include "assets/tests/BundleApplication.h"
#include "engine/Application/Application.h"
#include "engine/Scenegraph/Screen.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventStates.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "source/gui/ScreenIds.h"
#include "source/maphud/Hud.h"
#include "testsupport/JsonTesting.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace Kelvane::Fizzgrove {
namespace {

// A bare screen whose only trait is its kind, kMap. It gives the Hud a map to show without
// building the real one.
class LocalEventMap : public Engine::Screen {
    KELVANE_CLASS(LocalEventMap, Screen)

public:
    LocalEventMap() : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(ScreenId::kMap)); }
};

// Valid and faulty elements are mixed on purpose: a second Triple_Swap with another length, a
// remote kind, one element without an event_name and one without an event_type. The registration
// test counts on which of them are taken, so a change here changes its expected values.
constexpr const char* kKinds = R"([
    {"event_type": "Double_Points", "event_name": "double", "durationSeconds": 900},
    {"event_type": "Triple_Swap", "event_name": "swap", "durationSeconds": 1800},
    {"event_type": "Triple_Swap", "event_name": "second", "durationSeconds": 60},
    {"event_type": "Local_Happy_Hour", "event_name": "happy", "durationSeconds": 600},
    {"event_type": "Collection_Mini", "event_name": "remote", "durationSeconds": 600},
    {"event_type": "Level_Lifetime_Double_Points", "durationSeconds": 600},
    {"event_type": "Local_Guest_Bird", "event_name": "guest", "level_pool": "easy"},
    {"event_name": "no kind"}
])";

// Runs a service of its own per test against the application's shared event service, which only
// borrows the clock and the records. Whatever SetUp lends to it, TearDown has to take back.
class LocalEventServiceTest : public ::testing::Test {
protected:
    static constexpr uint32_t kNow = 1800000000;

    void SetUp() override
    {
        Engine::Application* application = Content::Testing::TestApplication();
        ASSERT_NE(application, nullptr) << "no offscreen GL context";
        events = &Testing::UseEventService(*application);
        // The lambda reads the member at each call, so a test moves time by assigning now. It
        // holds this, and would dangle in the shared service if TearDown left it there.
        events->SetClock([this] { return now; });
        events->SetSaveData(saves.get());
        // The stamp is static and outlives the fixture. A later value left by another test would
        // make kNow look like a clock set back, and saved runs would not resume.
        LocalEventSaveData::s_lastSaveTimeStamp = 0;
        Hud::GetInstance().Reset();
        Restart();
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp fails, and then events is still null.
        if (events != nullptr) {
            events->SetSaveData(nullptr);
            events->SetClock(nullptr);
        }
        Hud::GetInstance().Reset();
    }

    // A new game: the kinds read afresh over the records as they stand.
    void Restart()
    {
        local = std::make_unique<LocalEventService>();
        local->ReadSettings(Testing::Parse(kKinds));
    }
    // The profile written and read back into new records, as a restart finds it.
    void SaveAndReload()
    {
        Json::Value profile;
        saves->WriteJson(profile);
        // The old records die here while the event service still points at them, so the new ones
        // have to be handed over before the service is rebuilt.
        saves = std::make_unique<EventSaveDataService>();
        // Cleared first, so that a stamp found after the reload can only have come from the
        // profile.
        LocalEventSaveData::s_lastSaveTimeStamp = 0;
        saves->ReadJson(profile);
        events->SetSaveData(saves.get());
        Restart();
    }
    LocalEventSaveData& Record(const char* _type)
    {
        // Neither the lookup nor the cast is checked: _type has to name a kind whose record exists
        // and is a LocalEventSaveData.
        return static_cast<LocalEventSaveData&>(*saves->FindEventSaveData(_type));
    }
    void Frames(int _count)
    {
        for (int frame = 0; frame < _count; ++frame)
            local->Update();
    }

    uint32_t now = kNow;
    EventService* events = nullptr;
    // Declared before local, so the service is destroyed first and the records outlast it.
    std::unique_ptr<EventSaveDataService> saves = std::make_unique<EventSaveDataService>();
    std::unique_ptr<LocalEventService> local;
};

TEST_F(LocalEventServiceTest, RegistersTheFirstOfEachLocalKindWithItsDefaults)
{
    // The later Triple_Swap element asks for 60 seconds and is ignored, leaving 1800.
    EXPECT_EQ(local->GetEventDuration("Triple_Swap"), 1800u) << "the first element of a kind wins";
    EXPECT_EQ(local->GetEventDuration("Double_Points"), 900u);
    EXPECT_EQ(local->GetEventDuration("Local_Happy_Hour"), 0u) << "happy hour keeps its own length";
    ASSERT_NE(local->GetEventProperties("Local_Happy_Hour"), nullptr);
    EXPECT_EQ(local->GetEventProperties("Collection_Mini"), nullptr) << "a remote kind is skipped";
    EXPECT_EQ(local->GetEventProperties("Level_Lifetime_Double_Points"), nullptr) << "no event_name";

    const LocalEventProperties* swap = local->GetEventProperties("Triple_Swap");
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swap->GetLevelUnlocked(), 1);
    ASSERT_NE(swap->GetIcons(), nullptr);
    EXPECT_EQ(swap->GetIcons()->levelPackId, LocalEventService::kLevelPack);
    EXPECT_EQ(swap->GetIconId(), 247988041u);
    // A registered kind that has not been started sits at the very end of the 32-bit range, its
    // start one second before its end, so no real clock value falls inside its run.
    EXPECT_EQ(swap->GetStartTime(), 4294967294u);
    EXPECT_EQ(swap->GetEndTime(), 4294967295u);
    EXPECT_TRUE(swap->IsScheduleValidWithoutDLC());
    EXPECT_EQ(local->GetEventProperties("Double_Points")->GetHeraldIconId(), 1891225276u);
    auto* guest = dynamic_cast<LocalEventGuestBirdProperties*>(local->GetEventProperties("Local_Guest_Bird"));
    ASSERT_NE(guest, nullptr) << "registered before it has a bird";
    EXPECT_FALSE(guest->IsScheduleValidWithoutDLC());
    // Choosing a bird is what makes the schedule valid; registering the kind alone does not.
    guest->SetGuestBird(2);
    EXPECT_TRUE(guest->IsScheduleValidWithoutDLC());
    EXPECT_EQ(guest->GetEventName(), Engine::String("Play as the Skeens")) << "named for its bird";
    // Its map button shows the period's own bird; a bird without an icon, the guest birds' one.
    for (const auto& [bird, icon] : {std::pair{2u, 0x0B7D99BCu}, std::pair{11u, 0xA528B1F7u},
                                     std::pair{3u, LocalEventGuestBirdProperties::kIconId}}) {
        guest->SetGuestBird(bird);
        EXPECT_EQ(guest->GetIconId(), icon) << "bird " << bird;
    }
    guest->SetGuestBird(2);
    EXPECT_EQ(guest->GetLevelPool(), Engine::String("easy"));
    // Both runs use the same properties object, so a start that appended its pack names again
    // would leave more than nine.
    local->StartOrExtendEvent("Local_Guest_Bird", 60, 0);
    local->StopEvent("Local_Guest_Bird");
    local->StartOrExtendEvent("Local_Guest_Bird", 60, 0);
    EXPECT_EQ(guest->GetEventDLCPackNames().size(), 9u) << "a second run names its packs once";
    local->StopEvent("Local_Guest_Bird");

    // A string unlock level never unlocks; a changed duration applies without a new object.
    local->UpdateSettings(Testing::Parse(R"([{"event_type": "Triple_Swap", "durationSeconds": 60,
                                              "levelUnlocked": "5"}])"));
    // The same pointer proves that the update changed the object in place, so holders of a kind's
    // properties see the new values.
    EXPECT_EQ(swap, local->GetEventProperties("Triple_Swap"));
    EXPECT_EQ(swap->GetDuration(), 60u);
    EXPECT_EQ(swap->GetLevelUnlocked(), INT32_MAX);

    // Unlike UpdateSettings, reading afresh drops the kinds registered before. The pointers swap
    // and guest are not used from here on.
    local->ReadSettings(Testing::Parse("[]"));
    local->SetState(LocalEventService::kStateRead);
    Frames(3);
    EXPECT_EQ(local->GetState(), LocalEventService::kStateRead) << "nothing registered: it never runs";
}

TEST_F(LocalEventServiceTest, StartsWithADelayAndExtendsARunningKind)
{
    // The arguments are the length and then the delay: the run starts at kNow + 600 and ends 3600
    // seconds later, at kNow + 4200. The countdown covers the delay, and the start time doubles as
    // the run's id.
    local->StartOrExtendEvent("Triple_Swap", 3600, 600);
    const LocalEventProperties* swap = local->GetEvent("Triple_Swap");
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swap->GetStartTime(), kNow + 600);
    EXPECT_EQ(swap->GetEndTime(), kNow + 4200);
    EXPECT_EQ(swap->GetCountdownStart(), kNow);
    EXPECT_EQ(swap->GetId(), kNow + 600);
    EXPECT_EQ(Record("Triple_Swap").lastEventUniqueNumber, kNow + 600);
    EXPECT_EQ(Record("Triple_Swap").endTimeStampForEvent, kNow + 4200);

    local->StartOrExtendEvent("Double_Points", 0, 0);
    const LocalEventProperties* points = local->GetEvent("Double_Points");
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->GetEndTime(), kNow + 900) << "0 seconds runs the default";
    // Extending moves only the end: 900 seconds from the first call plus 900 from this one give
    // kNow + 1800, with the start left at kNow. The record has to follow, or a restart would lose
    // the extension.
    local->StartOrExtendEvent("Double_Points", 0, 0);
    EXPECT_EQ(points->GetEndTime(), kNow + 1800) << "0 seconds on a running kind adds the default";
    EXPECT_EQ(points->GetStartTime(), kNow);
    EXPECT_EQ(Record("Double_Points").endTimeStampForEvent, kNow + 1800);

    ASSERT_EQ(local->GetRunningEvents().GetCount(), 2u);
    // Double_Points was started second but begins at kNow, ahead of Triple_Swap at kNow + 600. The
    // herald icons and level packs below follow the same order.
    EXPECT_EQ(local->GetRunningEvents()[0], points) << "sorted by start";
    EXPECT_EQ(local->GetHeraldIconIds(), (std::vector<uint32_t>{1891225276u, 247988041u}));
    EXPECT_EQ(local->GetLevelPackIds(), (std::vector<int32_t>{299, 299}));

    local->StartOrExtendEvent("Furywing", 60, 0);
    EXPECT_FALSE(local->HasEvent("Furywing")) << "a kind not registered does nothing";
    local->StopEvent("Triple_Swap");
    EXPECT_FALSE(local->HasEvent("Triple_Swap"));
    EXPECT_FALSE(local->HasEndedEvents()) << "a stopped kind is not queued as ended";
}

TEST_F(LocalEventServiceTest, ARestartResumesFromTheSavedStartAndEnd)
{
    // Saved start kNow + 100, end kNow + 1000.
    struct Case {
        // The clock at the restart. The expected start, end and countdown below matter only where
        // runs is true.
        uint32_t at;
        bool clockSetBack;
        bool runs;
        uint32_t start;
        uint32_t end;
        uint32_t countdown;
    };
    const Case cases[] = {
        {kNow + 500, false, true, kNow + 500, kNow + 1000, 0},       // resumes at once for the rest
        {kNow + 50, false, true, kNow + 100, kNow + 1000, kNow + 50}, // waits with a countdown
        {kNow + 1000, false, false, 0, 0, 0},                          // over at its end
        {kNow + 500, true, false, 0, 0, 0},                            // a clock set back starts nothing
    };
    for (const Case& c : cases) {
        now = kNow;
        saves->Reset();
        Restart();
        // A length of 900 after a delay of 100 gives the saved start and end named above.
        local->StartOrExtendEvent("Triple_Swap", 900, 100);
        now = kNow + 2000; // the records were last written later than the clock will say
        SaveAndReload();
        // The reload brought back a stamp of kNow + 2000, later than any case's clock. Lowering it
        // to kNow puts it before them all, so only the case marked clockSetBack sees time running
        // backwards.
        if (!c.clockSetBack)
            LocalEventSaveData::s_lastSaveTimeStamp = kNow;
        now = c.at;
        // Entering the running state is what resumes saved runs; no frame is needed.
        local->SetState(LocalEventService::kStateRunning);
        const LocalEventProperties* swap = local->GetEvent("Triple_Swap");
        ASSERT_EQ(swap != nullptr, c.runs) << c.at - kNow;
        if (swap == nullptr)
            continue;
        // Resuming at kNow + 500 moves the visible start but not the id, so the run still counts
        // as the one that was saved.
        EXPECT_EQ(swap->GetId(), kNow + 100) << "the saved run's id";
        EXPECT_EQ(swap->GetStartTime(), c.start);
        EXPECT_EQ(swap->GetEndTime(), c.end);
        EXPECT_EQ(swap->GetCountdownStart(), c.countdown);
        EXPECT_EQ(Record("Triple_Swap").lastEventUniqueNumber, kNow + 100) << "the record is kept";
    }
}

TEST_F(LocalEventServiceTest, AClockSetBackStopsARunOnReturnWhichResumesFromItsRecord)
{
    local->SetInGame(true);
    local->StartOrExtendEvent("Double_Points", 1000, 0);
    Json::Value written;
    Record("Double_Points").WriteJson(written);
    EXPECT_EQ(written["lastSaveTimeStamp"].asUInt(), kNow);
    // Fifty seconds before the stamp just written, so the return to the game finds the clock set
    // back. The saved start then lies ahead again, which is why a countdown from kNow - 50 is
    // expected.
    now = kNow - 50;
    local->OnBecomeActive();
    const LocalEventProperties* points = local->GetEvent("Double_Points");
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->GetStartTime(), kNow);
    EXPECT_EQ(points->GetEndTime(), kNow + 1000);
    EXPECT_EQ(points->GetCountdownStart(), kNow - 50) << "waits for its saved start again";
}

TEST_F(LocalEventServiceTest, AnEventLeavesTheRunningListInTheFrameItEnds)
{
    Hud::GetInstance().ShowScreen<LocalEventMap>();
    local->StartOrExtendEvent("Double_Points", 100, 0);
    local->SetState(LocalEventService::kStateRunning);
    Frames(4);
    ASSERT_NE(local->GetActiveEvent("Double_Points"), nullptr);
    EXPECT_TRUE(local->HasEvent("Double_Points"));

    // One second past the end at kNow + 100. A single frame has to take the event off the running
    // list and queue it.
    now = kNow + 101;
    Frames(1);
    EXPECT_FALSE(local->HasEvent("Double_Points"));
    EXPECT_EQ(local->GetEvent("Double_Points"), nullptr);
    EXPECT_TRUE(local->HasEndedEvents());
    Frames(2);
    EXPECT_TRUE(local->HasEndedEvents()) << "until it is collected";
    // The shared pointer keeps the properties alive once the queue has let go of them. Popping an
    // empty queue gives a null pointer, as the last check shows.
    const Engine::SharedPtr<LocalEventProperties> ended = local->PopEndedEvent();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->GetEventType(), Engine::String("Double_Points"));
    EXPECT_FALSE(local->HasEndedEvents());
    EXPECT_FALSE(local->PopEndedEvent());
}

TEST(LocalEventRunningCount, OneToThreeEventsHaveAHerald)
{
    // Both sides of the range are asked: counts of 0 and 4 have no icon and give 0, while 1 and 3
    // give ids two apart.
    EXPECT_EQ(LocalEventService::GetRunningCountIconId(0), 0u);
    EXPECT_EQ(LocalEventService::GetRunningCountIconId(1), 3953778518u);
    EXPECT_EQ(LocalEventService::GetRunningCountIconId(3), 3953778520u);
    EXPECT_EQ(LocalEventService::GetRunningCountIconId(4), 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
