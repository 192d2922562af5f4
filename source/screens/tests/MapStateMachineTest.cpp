// The map's camera, its state machine and its command queue, driven by a recording owner.
#include "engine/Scenegraph/Screen.h"
#include "source/map/MapAvatar.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Adverts/AdManager.h"
#include "source/screens/Map/MapCamera.h"
#include "source/screens/Map/MapStateMachine.h"
#include "source/screens/Map/MapViewCommandQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// Records what the states ask of the map's controller.
class RecordingOwner : public IMapViewStateOwner {
public:
    // Counts the hand-back but starts no next command, so the state that asked stays current. That
    // is why further updates raise the count again in several tests below.
    void NextCommand() override { ++nextCommands; }
    // The three touch callbacks write to one list, so a test can compare kind, order and number at
    // once. The positions are dropped.
    void OnTouchDown(const Engine::Vec2&) override { calls.push_back("down"); }
    void OnTouchDragged(const Engine::Vec2&) override { calls.push_back("dragged"); }
    void OnTouchReleased(const Engine::Vec2&) override { calls.push_back("released"); }
    // Adds the steps up, so a test that looks at a single frame sets the sum to zero before it.
    void ScrollBy(float _delta) override { scrolled += _delta; }
    void SetViewOffset(const Engine::Vec2& _offset) override { offsets.push_back(_offset); }
    void SetLocation(int32_t _mapId, int32_t _level) override { locations.emplace_back(_mapId, _level); }
    bool ShowQueuedScreen(int32_t _kind, const int32_t* _data) override
    {
        // Noted before the answer is given, so a refused attempt is in the list too and a retry
        // shows as a repeated entry. The data is copied at once and -1 stands for no data.
        screens.emplace_back(_kind, _data != nullptr ? *_data : -1);
        return screensOpen;
    }
    eSpecialResult OpenSpecialScreen(int32_t _kind, Engine::Screen*& _shown) override
    {
        specials.push_back(_kind);
        // Hands out whatever the test has set, null by default, together with the chosen result.
        // The request is recorded for refused screens too.
        _shown = special;
        return specialResult;
    }
    bool ShowInterstitialAdvert() override { return advertShows; }
    void OnInterstitialFinished() override { ++advertsFinished; }
    Engine::Vec2 GetViewOffset() const override { return viewOffset; }
    bool PlayMapAnimation(eAnimation _animation, int32_t _subject) override
    {
        // The request is recorded even when the answer says that the animation cannot play, which
        // lets a test tell a refused animation from one that was not asked for.
        animations.emplace_back(int32_t(_animation), _subject);
        return animationPlays;
    }
    void StopMapAnimation() override { ++animationStops; }
    void OnGateUnlockedShown(int32_t _areaId) override { gatesShown.push_back(_areaId); }
    void OnGatePopupClosed(int32_t _areaId) override { gatePopupsClosed.push_back(_areaId); }

    int nextCommands = 0;
    float scrolled = 0.0f;
    std::vector<std::string> calls;
    std::vector<Engine::Vec2> offsets;
    std::vector<std::pair<int32_t, int32_t>> locations;
    std::vector<std::pair<int32_t, int32_t>> screens;
    // The answers default to the plain course: screens open, a special screen counts as shown,
    // animations play and there is no advert. A test changes just the answer it is about.
    bool screensOpen = true;
    std::vector<int32_t> specials;
    Engine::Screen* special = nullptr;
    eSpecialResult specialResult = eSpecial_Shown;
    bool advertShows = false;
    int advertsFinished = 0;
    Engine::Vec2 viewOffset{0.0f, 0.0f};
    std::vector<std::pair<int32_t, int32_t>> animations;
    bool animationPlays = true;
    int animationStops = 0;
    std::vector<int32_t> gatesShown;
    std::vector<int32_t> gatePopupsClosed;
};

// Reports its execution and its destruction through references to counters in the test. The
// counters must therefore outlive the queue that owns the commands. It uses no state machine, so
// it can run from a queue built with null.
class CountingCommand : public IMapViewCommand {
public:
    CountingCommand(int& _executed, int& _deleted) : IMapViewCommand(nullptr), m_executed(_executed), m_deleted(_deleted) {}
    ~CountingCommand() override { ++m_deleted; }
    bool Execute() override
    {
        ++m_executed;
        return true;
    }

private:
    int& m_executed;
    int& m_deleted;
};

// An avatar whose walk is nothing but a clock: it keeps the path it was given and signals the
// arrival when the time is up. A duration of 0 means standing still. The test updates it
// separately from the machine and so decides which of the two sees a frame first.
class WalkRecorder : public IMapAvatar {
public:
    // Arrives once the walk's time has passed.
    void Update(uint32_t _dt) override
    {
        if (duration == 0)
            return;
        elapsed += _dt;
        if (elapsed >= duration) {
            // Cleared before the signal goes out, so a walk started by a listener keeps its own
            // duration instead of having it wiped afterwards.
            duration = 0;
            m_arrived.Emit();
        }
    }
    void MoveAlongPath(const std::vector<Engine::Vec2>& _points, uint32_t _durationMs) override
    {
        path = _points;
        duration = _durationMs;
        elapsed = 0;
        // Counts the walks that really reached the avatar, which is how a start the state ignored
        // can be noticed.
        ++walks;
    }
    void Show() override {}
    void Hide() override {}
    std::vector<Engine::Vec2> path;
    uint32_t duration = 0;
    uint32_t elapsed = 0;
    int walks = 0;
};

} // namespace

TEST(MapCamera, ZoomMovesTowardItsTargetWithoutPassingIt)
{
    // The zoom changes by 0.002 per millisecond: 16 ms give 1.032. In 200 ms it would go 0.4 and
    // reach 1.4, so it is held at the target of 1.2. A frame of no time changes nothing.
    const struct {
        float dt;
        float zoom;
    } cases[] = {{16.0f, 1.032f}, {200.0f, 1.2f}, {0.0f, 1.0f}};
    for (const auto& each : cases) {
        MapCamera camera(Engine::Vec2(768.0f, 1024.0f));
        camera.SetZoom(1.0f);
        camera.SetTargetZoom(1.2f);
        camera.UpdateZoom(each.dt);
        EXPECT_FLOAT_EQ(camera.GetZoom(), each.zoom) << "dt " << each.dt;
    }
}

TEST(MapCamera, AFlingDecaysByAFifthAndStopsOnceSlow)
{
    MapCamera camera(Engine::Vec2(768.0f, 1024.0f));
    camera.Reset();
    camera.SetVelocity(Engine::Vec2(10.0f, 0.0f));
    camera.UpdateFling();
    EXPECT_FLOAT_EQ(camera.GetVelocity().x, 8.0f);
    camera.UpdateFling();
    EXPECT_FLOAT_EQ(camera.GetVelocity().x, 6.4f);
    int frames = 2;
    // The limit of 100 frames turns a fling that does not stop into a failed count instead of an
    // endless loop.
    while (camera.GetVelocity().x != 0.0f && frames < 100) {
        camera.UpdateFling();
        ++frames;
    }
    // 10 x 0.8^11 = 0.86 is the first speed at or below 1; the frame after zeroes it.
    EXPECT_EQ(frames, 12);
    // Without a map size the camera stays at the origin, its centre the view's middle.
    EXPECT_FLOAT_EQ(camera.GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(camera.GetCentre().x, 768.0f / 2.0f / MapCamera::kReferenceZoom);
}

TEST(MapCamera, TheCentreIsClampedToTheMapsBounds)
{
    MapCamera camera(Engine::Vec2(100.0f, 100.0f));
    camera.SetZoom(1.0f);
    camera.SetTargetZoom(1.0f);
    // At zoom 1 a map of 300 in a view of 100 leaves positions from 100 - 300 = -200 up to 0. So
    // -50 is kept, -500 becomes -200 and 40 becomes 0.
    camera.SetMapSize(Engine::Vec2(300.0f, 300.0f));
    camera.SetCentre(-50.0f, -500.0f);
    EXPECT_FLOAT_EQ(camera.GetPosition().x, -50.0f);
    EXPECT_FLOAT_EQ(camera.GetPosition().y, -200.0f) << "no further than the map's far edge";
    camera.SetCentre(40.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera.GetPosition().x, 0.0f) << "no further than its near edge";
}

TEST(MapStateMachine, EnteringTheCurrentStateAgainRerunsOnlyItsStart)
{
    RecordingOwner owner;
    MapStateMachine machine(&owner);
    EXPECT_TRUE(machine.IsInUserInteraction());
    machine.SnapTo(0.0f, 10.0f);
    // Kept to show that the second snap stays in the same state object. The two recorded offsets
    // prove that its start ran again, while the unchanged previous state proves that no transition
    // took place.
    MapViewState* snap = machine.GetCurrentState();
    EXPECT_EQ(machine.GetPreviousState(), machine.GetState(MapStateMachine::eState_UserInteraction));
    machine.SnapTo(0.0f, 20.0f);
    EXPECT_EQ(machine.GetCurrentState(), snap);
    EXPECT_EQ(machine.GetPreviousState(), machine.GetState(MapStateMachine::eState_UserInteraction))
        << "no exit and re-entry";
    ASSERT_EQ(owner.offsets.size(), 2u);
    EXPECT_EQ(owner.offsets[1].y, 20.0f);
    // The snap hands control back at its first update, and does not change state itself.
    machine.Update(16.0f);
    EXPECT_EQ(owner.nextCommands, 1);
    EXPECT_EQ(machine.GetCurrentState(), snap);
}

TEST(MapStateMachine, OnlyTheIdleStateTakesTouchesATapReleasesADragScrolls)
{
    RecordingOwner owner;
    MapStateMachine machine(&owner);
    // A tap.
    EXPECT_TRUE(machine.OnTouchBegin(Engine::Vec2(100.0f, 100.0f)));
    // This move of (4, 3) has a squared length of 25, well within a tap, so the owner hears
    // nothing of it until the release.
    EXPECT_TRUE(machine.OnTouchMove(Engine::Vec2(104.0f, 103.0f)));
    EXPECT_TRUE(machine.OnTouchEnd(Engine::Vec2(104.0f, 103.0f)));
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"down", "released"}));
    // A drag cancels the press and scrolls by the steps against the finger, which the
    // view takes away: the map follows the finger.
    owner.calls.clear();
    machine.OnTouchBegin(Engine::Vec2(100.0f, 100.0f));
    // The finger goes down by 30 and then by 20, and the owner is told to scroll by -30 and -20,
    // in sum -50. The first step already exceeds the tap's range, so the end of the touch brings
    // no release.
    machine.OnTouchMove(Engine::Vec2(100.0f, 130.0f));
    machine.OnTouchMove(Engine::Vec2(100.0f, 150.0f));
    machine.OnTouchEnd(Engine::Vec2(100.0f, 150.0f));
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"down", "dragged", "dragged"}));
    EXPECT_FLOAT_EQ(owner.scrolled, -50.0f);
    // Any other state: the touch is consumed and reaches nobody.
    owner.calls.clear();
    // Leaves the idle state. The touch calls still answer true there, so the touch does not fall
    // through to something else, but the owner is not called.
    machine.EndCommand();
    EXPECT_TRUE(machine.OnTouchBegin(Engine::Vec2(100.0f, 100.0f)));
    EXPECT_TRUE(machine.OnTouchEnd(Engine::Vec2(100.0f, 100.0f)));
    EXPECT_TRUE(owner.calls.empty());
    // Back in the idle state the touches arrive again.
    machine.EnterUserInteraction();
    machine.OnTouchBegin(Engine::Vec2(1.0f, 1.0f));
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"down"}));
}

TEST(MapStateMachine, ATouchIsATapUntilItMovesPastTheRootOfTwoHundred)
{
    // Squared distances of 196 and 200 stay taps; 202 becomes a drag.
    const struct {
        Engine::Vec2 to;
        bool tap;
    } cases[] = {{{14.0f, 0.0f}, true}, {{10.0f, 10.0f}, true}, {{11.0f, 9.0f}, false}};
    for (const auto& c : cases) {
        RecordingOwner owner;
        MapStateMachine machine(&owner);
        machine.OnTouchBegin(Engine::Vec2(0.0f, 0.0f));
        machine.OnTouchMove(c.to);
        machine.OnTouchEnd(c.to);
        // Compares the whole list, so a tap needs its release and must not have a drag in between.
        // For the drag the release is missing and the comparison fails as expected.
        const bool tapped = owner.calls == std::vector<std::string>{"down", "released"};
        EXPECT_EQ(tapped, c.tap) << c.to.x << ", " << c.to.y;
    }
}

TEST(MapStateMachine, AFlickGlidesWithDampingUntilSlowAndReEnteringStopsIt)
{
    RecordingOwner owner;
    MapStateMachine machine(&owner);
    // A drag whose last step is (0, 10) upwards: the map keeps 0.9 of it each frame.
    machine.OnTouchBegin(Engine::Vec2(0.0f, 100.0f));
    // This first step of 50 makes the touch a drag. The glide takes its speed from the last step
    // alone, 50 to 40, which gives 10 against the finger's way.
    machine.OnTouchMove(Engine::Vec2(0.0f, 50.0f));
    machine.OnTouchMove(Engine::Vec2(0.0f, 40.0f));
    machine.OnTouchEnd(Engine::Vec2(0.0f, 40.0f));
    auto* idle = static_cast<UserInteractionState*>(machine.GetState(MapStateMachine::eState_UserInteraction));
    EXPECT_EQ(idle->GetVelocity().y, 10.0f);
    float expected = 10.0f;
    int frames = 0;
    // The first update takes the speed from 10 to 9 and scrolls by 9, so the damping comes before
    // the step. The sum is cleared before each update to compare one frame at a time. The break
    // skips the increment, so frames counts the 22 updates that moved the map, the last by about
    // 0.98, and not the 23rd that zeroes the speed.
    for (; frames < 100 && idle->GetVelocity().y != 0.0f; ++frames) {
        owner.scrolled = 0.0f;
        machine.Update(16.0f);
        if (idle->GetVelocity().y == 0.0f)
            break;
        expected *= 0.9f;
        EXPECT_FLOAT_EQ(idle->GetVelocity().y, expected);
        EXPECT_FLOAT_EQ(owner.scrolled, expected) << "the map glides on the finger's way";
    }
    // 10 * 0.9^n stays above 1 for n = 21 and the next frame stops it, scrolling nothing.
    EXPECT_EQ(frames, 22);
    EXPECT_EQ(owner.scrolled, 0.0f);

    // A finger down holds the glide; entering the state again clears it.
    machine.OnTouchBegin(Engine::Vec2(0.0f, 100.0f));
    // Leaves a step of 40 as the speed. The update that follows must not use it while the finger
    // is down.
    machine.OnTouchMove(Engine::Vec2(0.0f, 60.0f));
    owner.scrolled = 0.0f;
    machine.Update(16.0f);
    EXPECT_EQ(owner.scrolled, 0.0f);
    machine.OnTouchEnd(Engine::Vec2(0.0f, 60.0f));
    // Going through another state is what makes this an entry with a glide still pending. Without
    // it the update below would carry the map on.
    machine.EndCommand();
    machine.EnterUserInteraction();
    machine.Update(16.0f);
    EXPECT_EQ(owner.scrolled, 0.0f);
    EXPECT_EQ(idle->GetVelocity().y, 0.0f);
}

TEST(MapStateMachine, NoStateUpdatesWhileAPopupIsTheCurrentScreen)
{
    RecordingOwner owner;
    MapStateMachine machine(&owner);
    Hud& hud = Hud::GetInstance();
    Engine::SharedPtr<Engine::Screen> map(new Engine::Screen(64.0f, 48.0f, 1.0f, 0.0f, 0.0f, false));
    hud.EnterScreen(map.Get());
    ASSERT_NE(hud.ShowScreenByName<GeneralLoseScreen>(0), nullptr);
    // The end-command state hands back at its first update, so a count of 0 after one update shows
    // that the machine held the update off.
    machine.EndCommand();
    machine.Update(16.0f);
    EXPECT_EQ(owner.nextCommands, 0) << "the step waits for the popup";
    // Makes the map current by hand and leaves the popup as it is: what the machine looks at is
    // the current screen.
    hud.SetCurrentScreen(map.Get(), Hud::kMapScreenId);
    machine.Update(16.0f);
    EXPECT_EQ(owner.nextCommands, 1);
    // Done while the local map is still held, so the Hud lets go of it before it is destroyed.
    hud.Reset();
}

TEST(MapStateMachine, TheAvatarWalkHandsControlBackOnceItArrivedAndASecondStartIsIgnored)
{
    RecordingOwner owner;
    MapStateMachine machine(&owner);
    WalkRecorder avatar;
    machine.MoveAvatar(&avatar, {Engine::Vec2(0.0f, 0.0f), Engine::Vec2(10.0f, 20.0f)}, 1100);
    EXPECT_EQ(avatar.path.size(), 2u);
    EXPECT_EQ(avatar.duration, 1100u);
    // A different path and a shorter time, neither of which may reach the avatar while the first
    // walk lasts.
    machine.MoveAvatar(&avatar, {Engine::Vec2(5.0f, 5.0f), Engine::Vec2(9.0f, 9.0f)}, 50);
    EXPECT_EQ(avatar.walks, 1) << "a start during a walk is ignored";
    // The avatar gets the frame before the machine. After 600 of 1100 ms it is still on its way;
    // after 1200 it has signalled the arrival, and the machine's next update hands control back.
    avatar.Update(600);
    machine.Update(600.0f);
    EXPECT_EQ(owner.nextCommands, 0) << "still walking";
    avatar.Update(600);
    machine.Update(600.0f);
    EXPECT_EQ(owner.nextCommands, 1) << "handed back at the update after the arrival";
    // The walk is over: a new one starts.
    machine.MoveAvatar(&avatar, {Engine::Vec2(0.0f, 0.0f), Engine::Vec2(1.0f, 1.0f)}, 100);
    EXPECT_EQ(avatar.walks, 2);
}

TEST(MapStateMachine, AQueuedScreenOpensAtTheFirstUpdateItIsAllowedAndKeepsItsDataUntilThen)
{
    RecordingOwner owner;
    MapStateMachine machine(&owner);
    owner.screensOpen = false;
    // The heap value is given away here and the test does not delete it. The state has to keep it
    // through the refusals, which is why both refused attempts below still carry the 4.
    machine.ShowScreen(1, new int32_t(4));
    EXPECT_TRUE(owner.screens.empty()) << "nothing opens before the state updates";
    machine.Update(16.0f);
    machine.Update(16.0f);
    EXPECT_EQ(owner.screens, (std::vector<std::pair<int32_t, int32_t>>{{1, 4}, {1, 4}})) << "refused, tried again";
    EXPECT_EQ(owner.nextCommands, 0);
    owner.screensOpen = true;
    // The third attempt is the first one accepted. The hand-back waits for the following update,
    // so the opening and the next command do not fall into the same one.
    machine.Update(16.0f);
    EXPECT_EQ(owner.screens.size(), 3u);
    machine.Update(16.0f);
    EXPECT_EQ(owner.screens.size(), 3u) << "opened once";
    EXPECT_EQ(owner.nextCommands, 1) << "hands back at the update after it opened";
}

TEST(MapStateMachine, ASpecialScreenOpensOnceAndTheStateWaitsForItToClose)
{
    Hud& hud = Hud::GetInstance();
    Engine::SharedPtr<Engine::Screen> map(new Engine::Screen(64.0f, 48.0f, 1.0f, 0.0f, 0.0f, false));
    hud.EnterScreen(map.Get());
    // The states update while the map is the current screen, so it has to be made current before a
    // machine is driven.
    hud.SetCurrentScreen(map.Get(), Hud::kMapScreenId);
    struct Case {
        RecordingOwner::eSpecialResult result;
        std::vector<int32_t> opened;
        int handedBack;
    };
    // Refused: tried on every update; nothing to show: hands back on the next update.
    for (const Case& c : {Case{RecordingOwner::eSpecial_Retry, {8, 8, 8}, 0},
                          Case{RecordingOwner::eSpecial_Nothing, {8}, 2}}) {
        RecordingOwner owner;
        owner.specialResult = c.result;
        MapStateMachine machine(&owner);
        machine.ShowSpecialScreen(8);
        for (int frame = 0; frame < 3; ++frame)
            machine.Update(16.0f);
        EXPECT_EQ(owner.specials, c.opened);
        EXPECT_EQ(owner.nextCommands, c.handedBack);
    }
    // Shown: the state waits while the popup is the current screen, then hands back.
    RecordingOwner owner;
    // The popup is created in advance for the owner to hand out. Creating it makes it the current
    // screen, so the map is made current again for the first update to run.
    owner.special = hud.ShowScreenByName<GeneralLoseScreen>(0);
    ASSERT_NE(owner.special, nullptr);
    hud.SetCurrentScreen(map.Get(), Hud::kMapScreenId);
    MapStateMachine machine(&owner);
    machine.ShowSpecialScreen(22);
    machine.Update(16.0f);
    // Plays the part of the popup coming to the front. The phase is already waiting for the close
    // after a single update, since the owner answered that the screen was shown.
    hud.SetCurrentScreen(owner.special, 20);
    auto* state = static_cast<MapSpecialScreenState*>(machine.GetState(MapStateMachine::eState_SpecialScreen));
    EXPECT_EQ(state->GetPhase(), MapSpecialScreenState::ePhase_WaitClose);
    hud.SetCurrentScreen(map.Get(), Hud::kMapScreenId);
    machine.Update(16.0f);
    EXPECT_EQ(owner.nextCommands, 1) << "handed back at the first update after the close";
    // One more update in the same state must not ask for a second screen, although the hand-back
    // has not been followed.
    machine.Update(16.0f);
    EXPECT_EQ(owner.specials, (std::vector<int32_t>{22})) << "one screen for this idle moment";
    hud.Reset();
}

TEST(MapStateMachine, TheAdvertStateHandsBackAtOnceWithoutAnAdvertElseWhenItEnds)
{
    Engine::Adverts::AdManager adverts;
    for (const bool shows : {false, true}) {
        RecordingOwner owner;
        owner.advertShows = shows;
        MapStateMachine machine(&owner);
        machine.ShowInterstitialAdvert();
        // Without an advert the hand-back comes on entering the state, with no update in between.
        // With one it is held.
        EXPECT_EQ(owner.nextCommands, shows ? 0 : 1);
        // The recording owner does not leave the state on a hand-back, so the state still listens
        // in both cases and the finish is reported once for either.
        Engine::Adverts::AdManager::GetAdFinishedChannel()->Fire(nullptr);
        EXPECT_EQ(owner.advertsFinished, 1);
        machine.EnterUserInteraction();
        Engine::Adverts::AdManager::GetAdFinishedChannel()->Fire(nullptr);
        EXPECT_EQ(owner.advertsFinished, 1) << "no longer listening once the state is left";
    }
}

TEST(MapStateMachine, APanEasesFromTheViewsOffsetToItsTargetThenHandsBackUntilTheNextStep)
{
    RecordingOwner owner;
    owner.viewOffset = Engine::Vec2(0.0f, 100.0f);
    MapStateMachine machine(&owner);
    // The pan starts from the offset the owner reports, not from the origin. The way from 100 to
    // -300 is 400 long, so at 400 of 800 ms the view is at 100 - 200 = -100.
    machine.PanTo(Engine::Vec2(0.0f, -300.0f), 800);
    machine.Update(200.0f);
    machine.Update(200.0f);
    ASSERT_EQ(owner.offsets.size(), 2u);
    EXPECT_GT(owner.offsets[0].y, -100.0f) << "eased: a quarter of the time covers less than a quarter of the way";
    EXPECT_FLOAT_EQ(owner.offsets[1].y, -100.0f) << "half the time, half the way";
    EXPECT_EQ(owner.nextCommands, 0);
    // Brings the time to 1400 of 800 ms. The progress is held at its end, so the view lands on
    // -300 instead of running past it.
    machine.Update(1000.0f);
    EXPECT_FLOAT_EQ(owner.offsets.back().y, -300.0f) << "a long frame lands on the target";
    EXPECT_EQ(owner.nextCommands, 1);
    // A hand-back the controller held off is asked again, at the target.
    machine.Update(16.0f);
    EXPECT_EQ(owner.nextCommands, 2);
    EXPECT_FLOAT_EQ(owner.offsets.back().y, -300.0f);
}

TEST(MapStateMachine, TheMapsAnimationsPlayForTheirTimeAndTheGateOpensOnceWhenItsAnimationEnds)
{
    struct Case {
        const char* name;
        bool gate;
        bool artLoaded;
    };
    for (const Case& c : {Case{"gate", true, true}, Case{"gate without art", true, false},
                          Case{"hard level", false, true}}) {
        SCOPED_TRACE(c.name);
        RecordingOwner owner;
        owner.animationPlays = c.artLoaded;
        MapStateMachine machine(&owner);
        MapViewCommandQueue queue(&machine);
        if (c.gate)
            queue.PushGateUnlockedAnimation(2);
        else
            queue.PushHardLevelCelebration();
        ASSERT_TRUE(queue.RunNext());
        // This first update asks the owner for the animation. Even when the art is missing it does
        // not hand back yet; that waits for the next update.
        machine.Update(16.0f);
        const int32_t kind = c.gate ? IMapViewStateOwner::eAnimation_GateUnlocked : IMapViewStateOwner::eAnimation_HardLevel;
        EXPECT_EQ(owner.animations, (std::vector<std::pair<int32_t, int32_t>>{{kind, c.gate ? 2 : 0}}));
        const float duration = c.gate ? MapPlayGateUnlockedAnimationState::kDurationMs
                                      : MapHardLevelCompletionCelebrationState::kDurationMs;
        if (c.artLoaded) {
            // 16 + duration - 20 leaves the clock 4 ms before the end. The update of 50 ms then
            // takes it 46 ms past.
            machine.Update(duration - 20.0f);
            EXPECT_EQ(owner.nextCommands, 0) << "still playing";
            EXPECT_TRUE(owner.gatesShown.empty());
        }
        machine.Update(50.0f);
        EXPECT_EQ(owner.nextCommands, 1);
        // An animation that did not start is not stopped either.
        EXPECT_EQ(owner.animationStops, c.artLoaded ? 1 : 0);
        machine.Update(16.0f);
        EXPECT_EQ(owner.nextCommands, 2) << "a held-off hand-back is asked again";
        // The gate is reported open with and without its art, so missing art does not leave it
        // closed. The hard level has no gate and reports none.
        EXPECT_EQ(owner.gatesShown, c.gate ? std::vector<int32_t>{2} : std::vector<int32_t>{}) << "once";
        EXPECT_EQ(owner.animations.size(), 1u) << "played once";
    }
}

TEST(MapStateMachine, TheGatePopupIsFollowedOnceItHasClosed)
{
    RecordingOwner owner;
    MapStateMachine machine(&owner);
    MapViewCommandQueue queue(&machine);
    queue.PushGateScreen(2);
    queue.PushFollowGatePopup(2);
    ASSERT_TRUE(queue.RunNext());
    machine.Update(16.0f);
    EXPECT_EQ(owner.screens, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
    EXPECT_TRUE(owner.gatePopupsClosed.empty());
    // Called straight away instead of waiting for the popup's hand-back, so both hand-backs
    // counted at the end come from the two updates of the following state.
    ASSERT_TRUE(queue.RunNext());
    machine.Update(16.0f);
    machine.Update(16.0f);
    EXPECT_EQ(owner.gatePopupsClosed, std::vector<int32_t>{2}) << "once, however often it hands back";
    EXPECT_EQ(owner.nextCommands, 2);
}

TEST(MapViewCommandQueue, RunsInOrderAndAnEmptyQueueAnswersFalse)
{
    RecordingOwner owner;
    MapStateMachine machine(&owner);
    MapViewCommandQueue queue(&machine);
    EXPECT_FALSE(queue.RunNext());
    EXPECT_TRUE(machine.IsInUserInteraction()) << "nothing changed";

    // One request becomes two commands: the map is first set to level 7, then the level's screen
    // is opened.
    queue.PushLevelInfo(7);
    ASSERT_EQ(queue.GetCount(), 2u);
    auto* location = dynamic_cast<const SetLocationCommand*>(queue.GetCommand(0));
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->GetMapId(), 1);
    EXPECT_EQ(location->GetLevel(), 7);
    auto* screen = dynamic_cast<const ShowScreenCommand*>(queue.GetCommand(1));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetKind(), MapViewCommandQueue::eScreen_LevelInfo);
    EXPECT_EQ(screen->GetData(), nullptr);

    // The location is set and the end-command state hands control back at its next update.
    EXPECT_TRUE(queue.RunNext());
    EXPECT_EQ(owner.locations, (std::vector<std::pair<int32_t, int32_t>>{{1, 7}}));
    EXPECT_EQ(machine.GetCurrentState(), machine.GetState(MapStateMachine::eState_EndCommand));
    machine.Update(16.0f);
    EXPECT_EQ(owner.nextCommands, 1);
    // The screen command carries no data, so the owner records it as -1. The gate's screen, pushed
    // later into the emptied queue, carries its area 4.
    EXPECT_TRUE(queue.RunNext());
    machine.Update(16.0f);
    queue.PushGateScreen(4);
    EXPECT_TRUE(queue.RunNext());
    machine.Update(16.0f);
    EXPECT_EQ(owner.screens, (std::vector<std::pair<int32_t, int32_t>>{{2, -1}, {1, 4}})) << "the area travels along";
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(MapViewCommandQueue, ADestroyedQueueDeletesItsCommandsWithoutRunningThem)
{
    int executed = 0;
    int deleted = 0;
    {
        // The inner scope ends the queue's life before the counters are read. One command has run
        // and been deleted by then, and the other two are deleted with the queue, which makes 1
        // executed and 3 deleted.
        MapViewCommandQueue queue(nullptr);
        for (int i = 0; i < 3; ++i)
            queue.Push(std::make_unique<CountingCommand>(executed, deleted));
        EXPECT_TRUE(queue.RunNext());
        EXPECT_EQ(deleted, 1) << "a run command is deleted";
    }
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(deleted, 3);
}
