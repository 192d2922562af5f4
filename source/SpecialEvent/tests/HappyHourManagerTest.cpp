// Happy hour on an injected clock: sessions that start a run after its delay, the videos
// that stop it, the last-chance and event-over faces opened once on the map, the cool-down,
// and the weighted draw of each video's rewards.
#include "source/SpecialEvent/HappyHourManager.h"

#include "assets/tests/BundleApplication.h"
#include "crosslane/App/AppLifecycleEvents.h"
#include "engine/Scenegraph/Screen.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventStates.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "source/SpecialEvent/tests/RecordingProfile.h"
#include "source/gui/ScreenIds.h"
#include "source/map/UnlockGates.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdManager.h"
#include "source/screens/HappyHour/HappyHourScreen.h"
#include "source/gui/spine/SpineText.h"
#include "engine/Spine/SpineButton.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// A bare screen whose only map-like trait is the kMap kind. Tests put it up through the Hud when
// the manager should find the player on the map, because the last-chance and event-over faces wait
// for that.
class HappyHourMap : public Engine::Screen {
    KELVANE_CLASS(HappyHourMap, Screen)

public:
    HappyHourMap() : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(ScreenId::kMap)); }
};

// A fixed starting second, so every expected time can be written as an exact sum. The largest
// offset used, about a day, stays well inside uint32_t.
constexpr uint32_t kNow = 1800000000;
// The numbers the tests reckon with: the third session schedules a run 1800 s ahead, it lasts 3600
// s, and its last 600 s are the last-chance window. One video is enough to stop it. With weights 1
// and 3, gold takes one draw value in four.
constexpr const char* kSettings = R"({"HappyHourActive": true, "UnlockLevel": 5, "EventDuration": 3600,
    "CoolDownTime": 86400, "SessionTrigger": 3, "EventDelay": 1800, "LastChanceDuration": 600,
    "NumberOfRewards": 2, "NumberOfAds": 1,
    "Rewards": [{"rewardID": "gold", "rewardAmount": 25, "weight": 1},
                {"rewardID": "Extra_Life", "rewardAmount": 2, "weight": 3}]})";

class HappyHourManagerTest : public ::testing::Test {
protected:
    // The event services come from the application and not from the fixture, so an earlier test's
    // run is stopped here and the Hud is emptied before each test.
    void SetUp() override
    {
        Engine::Application* application = Content::Testing::TestApplication();
        ASSERT_NE(application, nullptr) << "no offscreen GL context";
        events = &Testing::UseEventService(*application);
        // The clock reads the fixture's field on each call, so a test moves time just by assigning
        // now.
        events->SetClock([this] { return now; });
        events->SetSaveData(saves.get());
        local = &Testing::UseLocalEvents(*application);
        local->StopEvent(HappyHourManager::kEventType);
        local->SetState(LocalEventService::kStateRunning);
        profile.reached = 10;
        Hud::GetInstance().Reset();
        // Stands in for opening the real screen: it records the face asked for and returns true,
        // which tells the manager the face did open.
        HappyHourManager::s_showScreen = [this](int32_t _face) {
            opened.push_back(_face);
            return true;
        };
        manager.ReadSettings(Testing::Parse(kSettings));
    }
    // The clock, the save data pointer and the static screen hook all reach into this fixture but
    // are held outside it. They must be cleared here, or later calls would use a destroyed object.
    void TearDown() override
    {
        HappyHourManager::s_showScreen = nullptr;
        local->StopEvent(HappyHourManager::kEventType);
        events->SetSaveData(nullptr);
        events->SetClock(nullptr);
        Hud::GetInstance().Reset();
    }

    // Gives a reference into the live save data, so tests can both read what the manager wrote and
    // plant values for it. The lookup result is dereferenced unchecked, so the happy hour record
    // must exist.
    HappyHourEventSaveData& Record()
    {
        return static_cast<HappyHourEventSaveData&>(*saves->FindEventSaveData(HappyHourManager::kEventType));
    }
    // The game comes to the front and the remote settings are applied, as each start does.
    void StartSession()
    {
        // The signal must come before the settings read. The read is what counts the session, and
        // it does so only after a return to the game.
        AppLifecycleEvents::GetInstance()->onBecameActive->Emit();
        manager.ReadSettings(Testing::Parse(kSettings));
    }
    void Frame()
    {
        // Local events step before the manager, so the manager decides on states already brought
        // up to the current clock.
        local->Update();
        manager.Update();
    }
    // A run started now, its countdown of the delay begun.
    uint32_t StartRun()
    {
        // Planting the trigger count skips the three sessions, so a single frame creates the run.
        // The clock is not moved: the returned value is the start time, and callers assign it to
        // now if they want the run under way.
        Record().session_counter = 3;
        Frame();
        return now + 1800;
    }

    uint32_t now = kNow;
    EventService* events = nullptr;
    LocalEventService* local = nullptr;
    std::unique_ptr<EventSaveDataService> saves = std::make_unique<EventSaveDataService>();
    Testing::RecordingProfile profile;
    HappyHourManager manager;
    std::vector<int32_t> opened;
};

TEST_F(HappyHourManagerTest, TheThirdSessionStartsTheCountdownAndTheRunStartsAfterTheDelay)
{
    for (int session = 1; session <= 2; ++session) {
        StartSession();
        Frame();
        EXPECT_EQ(Record().session_counter, session);
        EXPECT_FALSE(local->HasEvent(HappyHourManager::kEventType)) << "session " << session;
    }
    manager.ReadSettings(Testing::Parse(kSettings));
    EXPECT_EQ(Record().session_counter, 2) << "a settings read without a return to the game counts nothing";
    StartSession();
    Frame();
    LocalEventProperties* run = local->GetEvent(HappyHourManager::kEventType);
    ASSERT_NE(run, nullptr);
    // The third session falls at kNow, so the run starts at 1800001800 and ends at 1800005400. The
    // start time also serves as the run's unique number.
    EXPECT_EQ(run->GetStartTime(), kNow + 1800);
    EXPECT_EQ(run->GetEndTime(), kNow + 1800 + 3600);
    EXPECT_EQ(Record().lastEventUniqueNumber, kNow + 1800);
    EXPECT_EQ(Record().session_counter, 0) << "the run resets the record";

    // The reminder holds while the run counts down, and is scheduled for the start.
    const std::unique_ptr<IUnlockGate> reminder = IUnlockGate::Create(Testing::Parse(R"({"type": "happy_hour_event"})"));
    ASSERT_NE(reminder, nullptr) << "the reminders' condition kind";
    EXPECT_FALSE(reminder->IsUnlocked()) << "not counting down yet";
    // The state is set by hand because the frame that created the run has not put it into
    // countdown, and the gate opens only there.
    run->SetState(EventProperties::kStateCountdown);
    EXPECT_TRUE(reminder->IsUnlocked());
    EXPECT_EQ(reminder->GetDelays(), std::vector<float>{1800.0f});
    now = kNow + 1800;
    EXPECT_EQ(manager.GetTimeRemaining(), 3600u);
    local->StopEvent(HappyHourManager::kEventType);
    EXPECT_FALSE(reminder->IsUnlocked()) << "no run";
    EXPECT_TRUE(reminder->GetDelays().empty());
}

TEST_F(HappyHourManagerTest, TheFeatureIsOffWithoutItsSwitchOrBelowItsLevel)
{
    struct Case {
        const char* name;
        std::string settings;
        uint32_t reached;
    };
    const Case cases[] = {
        {"no HappyHourActive", R"({"SessionTrigger": 1, "UnlockLevel": 1})", 10},
        {"no block at all", "null", 10},
        {"below the unlock level", kSettings, 4},
    };
    for (const Case& c : cases) {
        profile.reached = c.reached;
        manager.ReadSettings(Testing::Parse(c.settings));
        EXPECT_FALSE(manager.IsEnabled()) << c.name;
        // Five sessions exceed the trigger of either settings block that has one, so a missing run
        // comes from the feature being off and not from too few sessions.
        Record().session_counter = 5;
        Frame();
        EXPECT_FALSE(local->HasEvent(HappyHourManager::kEventType)) << c.name;
    }
}

TEST_F(HappyHourManagerTest, OneRewardedVideoStopsTheRunWithNoEventOverScreen)
{
    // With the map showing, an event-over face would be free to open, which gives the empty list
    // at the end its meaning.
    Hud::GetInstance().ShowScreen<HappyHourMap>();
    now = StartRun();
    Frame();
    manager.OnVideoWatched();
    EXPECT_EQ(Record().ad_completed, 1);
    // NumberOfAds is 1, so this one video changes the state at once, while the run itself is
    // removed only by the next frame.
    EXPECT_EQ(manager.GetState(), HappyHourManager::kStop);
    Frame();
    EXPECT_FALSE(local->HasEvent(HappyHourManager::kEventType));
    // This is the run's scheduled end, when a run without videos would become event over. The
    // stopped one goes to cooling down instead.
    now += 3600;
    Frame();
    EXPECT_EQ(manager.GetState(), HappyHourManager::kCoolingDown);
    EXPECT_TRUE(opened.empty());
}

TEST_F(HappyHourManagerTest, ARunWithoutVideosOpensTheEventOverFaceOnceOnTheMap)
{
    const uint32_t start = StartRun();
    // The end second itself already counts as over. The state then holds across frames until the
    // face has been shown.
    now = start + 3600;
    Frame();
    Frame();
    EXPECT_EQ(manager.GetState(), HappyHourManager::kEventOver);
    EXPECT_TRUE(opened.empty()) << "not off the map";

    Hud::GetInstance().ShowScreen<HappyHourMap>();
    // The first frame opens the face and sets the seen flag, and the flag keeps the second frame
    // from opening it again.
    Frame();
    Frame();
    EXPECT_EQ(opened, std::vector<int32_t>{HappyHourManager::kEventOverFace});
    EXPECT_TRUE(Record().event_complete_screen_seen);

    // The next run no sooner than the cool-down after this one's start.
    now = start + 86400 - 1;
    // GetState works from the clock at the moment of the call, so no frame is needed. At 86399 s
    // after the start it still cools down, and at exactly 86400 s a new run may start.
    EXPECT_EQ(manager.GetState(), HappyHourManager::kCoolingDown);
    now = start + 86400;
    EXPECT_EQ(manager.GetState(), HappyHourManager::kMayStart);
}

TEST_F(HappyHourManagerTest, TheLastChanceFaceOpensOnceInsideTheWindowNotAtItsEdge)
{
    Hud::GetInstance().ShowScreen<HappyHourMap>();
    const uint32_t end = StartRun() + 3600;
    // Exactly 600 s remain, which is still outside the window. The later step to 540 s is inside
    // it.
    now = end - 600;
    Frame();
    EXPECT_EQ(manager.GetState(), HappyHourManager::kRunning);
    EXPECT_TRUE(opened.empty());
    now = end - 540;
    Frame();
    Frame();
    EXPECT_EQ(opened, std::vector<int32_t>{HappyHourManager::kLastChanceFace});
    EXPECT_EQ(manager.GetState(), HappyHourManager::kRunning);

    // A face that cannot open now is tried again on a later frame.
    Record().last_chance_screen_seen = false;
    // The hook now reports failure. The seen flag may be set only after a successful open, or the
    // face would be lost for this run.
    HappyHourManager::s_showScreen = [](int32_t) { return false; };
    Frame();
    EXPECT_FALSE(Record().last_chance_screen_seen);
}

TEST_F(HappyHourManagerTest, EachVideoDrawsItsRewardsFromTheWeights)
{
    struct Case {
        std::vector<int32_t> weights;
        int32_t r;
        size_t tier;
    };
    // The draw acts as r modulo the weight total, walked through the tiers. For weights 1 and 3,
    // remainder 0 gives tier 0 and 1 to 3 give tier 1, so 4 wraps to tier 0 and 2147483647 leaves
    // 3, tier 1. A zero total or an empty list gives 0, so a caller with no rewards must not use
    // it as an index.
    const Case cases[] = {
        {{1, 3}, 0, 0}, {{1, 3}, 1, 1}, {{1, 3}, 2, 1}, {{1, 3}, 3, 1}, {{1, 3}, 4, 0}, {{1, 3}, 2147483647, 1},
        {{0, 0}, 0, 0}, {{0, 0}, 7, 0}, {{0, 5}, 3, 1}, {{}, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HappyHourManager::PickWeighted(c.weights, c.r), c.tier) << "r " << c.r;

    // Two draws a video, each granted and waiting for the reward screen.
    manager.OnVideoWatched();
    size_t pending = 0;
    // The draws are random, so either reward is accepted and only their number is fixed. Other
    // profile calls are passed over.
    for (const std::string& call : profile.calls)
        if (call == "pending6 gold 25" || call == "pending6 Extra_Life 2")
            ++pending;
    EXPECT_EQ(pending, 2u);
    EXPECT_EQ(Record().ad_completed, 1);

    // No reward list, or a negative count, grants nothing but still counts the video.
    for (const char* settings : {R"({"HappyHourActive": true, "NumberOfRewards": 2})",
                                 R"({"HappyHourActive": true, "NumberOfRewards": -3, "Rewards": [{"rewardID": "gold"}]})"}) {
        profile.calls.clear();
        manager.ReadSettings(Testing::Parse(settings));
        manager.OnVideoWatched();
        EXPECT_TRUE(profile.calls.empty()) << settings;
    }
    // One video before the loop and one in each of its two passes. Reading new settings does not
    // reset the count.
    EXPECT_EQ(Record().ad_completed, 3);
}

TEST(HappyHourScreen, TheTimeLineShowsTheMinutesOfTheHourElseTheSeconds)
{
    struct Case {
        uint32_t seconds;
        const char* text;
    };
    // Whole minutes are taken modulo 60, and seconds are used when that gives 0: 3900 s is 65
    // minutes and shows 5, while 45 s shows seconds. 3600 s leaves both at 0, so the text is
    // empty.
    const Case cases[] = {
        {3600, ""}, {3599, "59 minutes left"}, {3900, "5 minutes left"}, {45, "45 seconds left"}, {0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(HappyHourScreen::FormatTimeRemaining(c.seconds).CStr()), c.text) << c.seconds;
}

TEST_F(HappyHourManagerTest, TheScreenBuildsEachFaceAndDrawsItsPanelHeadless)
{
    Engine::SharedPtr<HappyHourScreen> screen(new HappyHourScreen());
    now = StartRun();
    local->Update();
    screen->Setup(HappyHourScreen::kEventOverFace);
    EXPECT_EQ(screen->GetGetNowButton(), nullptr) << "the event-over face has no video button";
    EXPECT_NE(screen->GetOkayButton(), nullptr);
    EXPECT_EQ(screen->GetTopLine(), nullptr);
    ASSERT_NE(screen->GetDescription(), nullptr);
    EXPECT_EQ(screen->GetDescription()->GetLines().size(), 3u);

    // The same screen is set up again for another face, so Setup must replace what the previous
    // face built: the video button and top line, absent before, now exist.
    screen->Setup(HappyHourScreen::kLastChanceFace);
    EXPECT_NE(screen->GetGetNowButton(), nullptr);
    ASSERT_NE(screen->GetTopLine(), nullptr);
    EXPECT_EQ(screen->GetTopLine()->GetLines().size(), 1u);

    screen->Setup(HappyHourScreen::kRunningFace);
    ASSERT_NE(screen->GetGetNowButton(), nullptr);
    // The manager is added only if none exists yet, since the application is shared between tests.
    if (Engine::Adverts::AdManager::GetInstance() == nullptr)
        Engine::Application::s_current->AddComponent(new Engine::Adverts::AdManager());
    EXPECT_FALSE(screen->WatchVideo()) << "no video can be shown: nothing connected";
    EXPECT_FALSE(screen->IsWaitingForVideo());
    // Another placement's video ending pays no happy-hour reward.
    profile.calls.clear();
    // The signal carries no placement, so the screen must go by its own waiting state, which the
    // failed WatchVideo left false.
    Engine::Adverts::AdManager::GetInstance()->AdFinishedSignal.Emit();
    EXPECT_EQ(Record().ad_completed, 0);
    EXPECT_TRUE(profile.calls.empty());
    // Thirty steps of 16 ms move the screen on by 480 ms before it is drawn and a pixel is read.
    for (int frame = 0; frame < 30; ++frame)
        Content::Testing::StepFrame(16, *screen);
    Content::Testing::DrawFrame(*screen);
    Engine::Node* panel = screen->GetDescription();
    // The sample point is the description's own origin taken through its world transform, so the
    // test follows the layout instead of fixing pixel positions.
    const Engine::Vec2 centre = panel->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f));
    const Engine::Colour inside = Engine::Testing::ReadPixel(int(centre.x), int(centre.y));
    // The channel sum only has to exceed 60, which rules out a black, undrawn spot without tying
    // the test to the panel's exact colour.
    EXPECT_GT(int(inside.r) + inside.g + inside.b, 60) << "the panel under the description";
}

} // namespace
} // namespace Kelvane::Fizzgrove
