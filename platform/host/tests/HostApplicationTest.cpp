#include "platform/host/HostApplication.h"

#include "platform/host/SdlEvents.h"
#include "platform/host/tests/TouchRecorder.h"
#include "platform/services/RunLoop.h"
#include "testsupport/GLDrivers.h"
#include "testsupport/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <thread>
#include <utility>

namespace Kelvane::Host {
namespace {

using Log = std::vector<std::string>;

// Runs the display link while active, as the engine's delegate does, and writes down every call.
class RecordingDelegate : public IAppDelegate, public IDisplayLinkTarget
{
public:
    explicit RecordingDelegate(HostApplication& _host) : m_host(_host) {}

    bool DidFinishLaunching() override
    {
        log.push_back("launch");
        return launches;
    }
    void DidBecomeActive() override
    {
        log.push_back("active");
        m_host.GetDisplayLink().Start(*this);
    }
    void WillResignActive() override
    {
        log.push_back("resign");
        m_host.GetDisplayLink().Stop();
    }
    void WillTerminate() override { log.push_back("terminate"); }
    bool OpenURL(const std::string& _url, const std::string& _sourceApplication) override
    {
        log.push_back("open " + _url + " from '" + _sourceApplication + "'");
        return true;
    }
    void DidRegisterUserNotificationSettings(bool _alertsAllowed) override
    {
        log.push_back(_alertsAllowed ? "alerts allowed" : "alerts refused");
    }
    void DidRegisterForRemoteNotifications(const std::string& _token) override { log.push_back("token " + _token); }
    void DidFailToRegisterForRemoteNotifications(const std::string& _reason) override
    {
        log.push_back("no token: " + _reason);
    }

    void Tick(const DisplayLinkTime& _time) override
    {
        const int frame = static_cast<int>(stamps.size());
        stamps.push_back(_time.timestamp);
        log.push_back("tick " + std::to_string(frame));
        // Each frame clears to a red of its own so a capture shows which frame it holds.
        glClearColor(static_cast<float>(frame * 40) / 255.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (onTick)
            onTick(frame);
        m_host.GetView().Present();
    }

    bool launches = true;
    std::function<void(int)> onTick;
    Log log;
    std::vector<double> stamps;

private:
    HostApplication& m_host;
};

class HostApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(host.Open(ViewConfig{.headless = true, .width = 32, .height = 32}, error)) << error;
    }

    HostApplication host;
    RecordingDelegate delegate{host};
};

TEST_F(HostApplicationTest, OffscreenRunsTheFrameLimitBackToBack)
{
    // Long enough that a clock summed frame by frame would drift from the frame count.
    constexpr int kFrames = 240;
    host.SetFrameLimit(kFrames);
    EXPECT_EQ(host.Run(delegate), 0);
    Log expected{"launch", "active"};
    for (int i = 0; i < kFrames; ++i)
        expected.push_back("tick " + std::to_string(i));
    expected.push_back("terminate");
    EXPECT_EQ(delegate.log, expected);
    EXPECT_EQ(host.GetFrameNumber(), std::uint64_t(kFrames));
    ASSERT_EQ(delegate.stamps.size(), std::size_t(kFrames));
    for (int i = 0; i < kFrames; ++i)
        EXPECT_DOUBLE_EQ(delegate.stamps[i], i * DisplayLink::kFrameSeconds);
}

TEST_F(HostApplicationTest, AFailedLaunchEndsTheRunAtOnce)
{
    delegate.launches = false;
    host.SetFrameLimit(5);
    EXPECT_EQ(host.Run(delegate), 1);
    EXPECT_EQ(delegate.log, (Log{"launch"}));
}

TEST_F(HostApplicationTest, OffscreenRunEndsWhenTheDisplayLinkStops)
{
    host.SetFrameLimit(100);
    delegate.onTick = [this](int _frame) {
        if (_frame == 1)
            host.GetDisplayLink().Stop();
    };
    host.Run(delegate);
    EXPECT_EQ(delegate.log, (Log{"launch", "active", "tick 0", "tick 1", "terminate"}));
}

TEST_F(HostApplicationTest, QuitEndsTheRunAfterTheCurrentFrame)
{
    delegate.onTick = [this](int _frame) {
        if (_frame == 2)
            host.Quit();
    };
    host.Run(delegate);
    EXPECT_EQ(delegate.log, (Log{"launch", "active", "tick 0", "tick 1", "tick 2", "terminate"}));
}

TEST_F(HostApplicationTest, ActivationAndResignationAlternateWithoutRepeats)
{
    host.SetFrameLimit(3);
    delegate.onTick = [this](int _frame) {
        if (_frame != 0)
            return;
        for (HostEvent::Kind kind : {HostEvent::Kind::ResignActive, HostEvent::Kind::ResignActive,
                                     HostEvent::Kind::BecomeActive, HostEvent::Kind::BecomeActive})
            host.Dispatch(HostEvent::Of(kind));
    };
    host.Run(delegate);
    EXPECT_EQ(delegate.log, (Log{"launch", "active", "tick 0", "resign", "active", "tick 1", "tick 2", "terminate"}));
}

TEST_F(HostApplicationTest, LaunchAddressAndSystemAnswersReachTheDelegate)
{
    ::unsetenv("KELVANE_NOTIFICATIONS");
    host.SetLaunchOptions({"https://example.org/a", "mail"});
    host.SetFrameLimit(2);
    delegate.onTick = [this](int _frame) {
        if (_frame != 0)
            return;
        host.RequestNotificationPermission();
        host.RegisterForRemoteNotifications();
        host.Dispatch(HostEvent::Carrying(HostEvent::Kind::OpenURL, "https://example.org/b"));
    };
    host.Run(delegate);
    EXPECT_EQ(delegate.log, (Log{"launch", "open https://example.org/a from 'mail'", "active", "tick 0",
                                 "open https://example.org/b from ''", "alerts allowed",
                                 "no token: no push notification service on this machine", "tick 1", "terminate"}));
}

TEST_F(HostApplicationTest, RemoteRegistrationAnswersWithTheTokenSetting)
{
    const struct
    {
        const char* setting; // null: unset
        const char* heard;
    } cases[] = {
        {"0a1b2c3d", "token <0a1b 2c3d>"},
        {"0A1b2c3d4e", "token <0A1b 2c3d 4e>"},
        {"fail:off", "no token: off"},
        {"0a1", "no token: KELVANE_PUSH_TOKEN is not whole bytes of hex digits"},
        {"0a1g", "no token: KELVANE_PUSH_TOKEN is not whole bytes of hex digits"},
        {"", "no token: KELVANE_PUSH_TOKEN is not whole bytes of hex digits"},
        {nullptr, "no token: no push notification service on this machine"},
    };
    host.SetFrameLimit(2);
    delegate.onTick = [&](int _frame) {
        if (_frame != 0)
            return;
        for (const auto& entry : cases)
        {
            if (entry.setting != nullptr)
                ::setenv("KELVANE_PUSH_TOKEN", entry.setting, 1);
            else
                ::unsetenv("KELVANE_PUSH_TOKEN");
            host.RegisterForRemoteNotifications();
        }
    };
    host.Run(delegate);
    Log expected{"launch", "active", "tick 0"};
    for (const auto& entry : cases)
        expected.push_back(entry.heard);
    expected.insert(expected.end(), {"tick 1", "terminate"});
    EXPECT_EQ(delegate.log, expected);
}

TEST_F(HostApplicationTest, ResigningEndsHeldTouches)
{
    TouchRecorder recorder;
    host.GetView().SetTouchListener(&recorder);
    host.SetFrameLimit(2);
    delegate.onTick = [this](int _frame) {
        if (_frame == 0)
        {
            host.Dispatch(HostEvent::Touched(TouchId{kMouseTouchDevice, 0}, TouchPhase::Began, 4.0f, 5.0f));
            host.Dispatch(HostEvent::Of(HostEvent::Kind::ResignActive));
            host.Dispatch(HostEvent::Of(HostEvent::Kind::BecomeActive));
        }
    };
    host.Run(delegate);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began 4,5", "ended 4,5"}));
}

TEST_F(HostApplicationTest, ReplaysATouchScriptBeforeTheFramesItIsDueAt)
{
    std::vector<std::string> errors;
    host.SetTouchScript(TouchScript::Parse("0f began 0 10 20\n"
                                           "2f moved 0 30 40\n"
                                           "1f began 1 1 1\n" // due already: right after the line before
                                           "50ms ended 0 50 60\n"
                                           "99f ended 1 1 1\n", // past the run: never delivered
                                           "test", errors));
    ASSERT_TRUE(errors.empty());
    TouchRecorder recorder;
    host.GetView().SetTouchListener(&recorder);
    host.SetFrameLimit(5);
    Log seen;
    delegate.onTick = [&](int _frame) {
        for (const std::string& call : recorder.calls)
            seen.push_back(std::to_string(_frame) + ": " + call);
        recorder.calls.clear();
    };
    host.Run(delegate);
    EXPECT_EQ(seen, (Log{"0: began 10,20", "2: moved 30,40", "2: began 1,1", "3: ended 50,60"}));
}

TEST_F(HostApplicationTest, ScriptWaitsAndTheEndLineHearTheLinesLoggedBeforeTheFrame)
{
    // Frame 1 logs the map's opening from another thread, as the app's services do; the touch
    // waiting on it comes two frames after the frame that hears it, and frame 4's line ends the run
    // with a capture of the frame after it.
    std::vector<std::string> errors;
    host.SetTouchScript(TouchScript::Parse("wait Screen: Map\n"
                                           "2f began 0 10 20\n",
                                           "test", errors));
    ASSERT_TRUE(errors.empty());
    host.SetEndLine("level result");
    host.SetFrameLimit(100);
    host.SetCaptureLastFrame(true);
    TouchRecorder recorder;
    host.GetView().SetTouchListener(&recorder);
    Log seen;
    delegate.onTick = [&](int _frame) {
        for (const std::string& call : recorder.calls)
            seen.push_back(std::to_string(_frame) + ": " + call);
        recorder.calls.clear();
        if (_frame == 1)
            std::thread([this] { host.NoteLogLine("Screen: MapScreen"); }).join();
        if (_frame == 4)
            host.NoteLogLine("level result: won");
    };
    host.Run(delegate);
    EXPECT_EQ(seen, (Log{"4: began 10,20"}));
    EXPECT_EQ(delegate.stamps.size(), 6u);
    Image image;
    ASSERT_TRUE(host.GetView().TakeCapture(image));
    EXPECT_EQ(image.PixelAt(16, 16)[0], 5 * 40) << "the sixth frame's red";
}

TEST_F(HostApplicationTest, TheEndLineLeavesTheFramesAfterItThatItAsksForWithinTheFrameLimit)
{
    // The line logged in frame 2 is heard before frame 3: three frames after it end with frame 5,
    // unless the frame limit comes first.
    for (const auto& [limit, frames] : {std::pair{100u, 6u}, std::pair{5u, 5u}}) {
        HostApplication endsAfter;
        std::string error;
        ASSERT_TRUE(endsAfter.Open(ViewConfig{.headless = true, .width = 32, .height = 32}, error)) << error;
        RecordingDelegate run{endsAfter};
        endsAfter.SetEndLine("Screen: Popup", 3);
        endsAfter.SetFrameLimit(limit);
        run.onTick = [&](int _frame) {
            if (_frame == 2)
                endsAfter.NoteLogLine("Screen: Popup");
        };
        endsAfter.Run(run);
        EXPECT_EQ(run.stamps.size(), frames) << "limit " << limit;
    }
}

TEST_F(HostApplicationTest, RecordedTouchesReplayOnTheFramesTheyWereMadeBefore)
{
    // A name of the process's own: programs running side by side never share the file.
    const std::string path = ::testing::TempDir() + "recorded-" + std::to_string(getpid()) + ".touches";
    struct Removed {
        const std::string& path;
        ~Removed() { std::remove(path.c_str()); }
    } removed{path};
    // The frame each listener call came before: the run's own record of its touches.
    auto run = [this](TouchScript _script, TouchScriptRecorder* _recording, const std::function<void(int)>& _perFrame) {
        TouchRecorder listener;
        host.GetView().SetTouchListener(&listener);
        host.SetTouchScript(std::move(_script));
        host.SetTouchRecorder(_recording);
        host.SetFrameLimit(8);
        Log seen;
        RecordingDelegate fresh(host);
        fresh.onTick = [&](int _frame) {
            for (const std::string& call : listener.calls)
                seen.push_back(std::to_string(_frame) + ": " + call);
            listener.calls.clear();
            _perFrame(_frame);
        };
        host.Run(fresh);
        host.SetTouchRecorder(nullptr);
        host.GetView().SetTouchListener(nullptr);
        return seen;
    };
    std::string error;
    TouchScriptRecorder recorder;
    ASSERT_TRUE(recorder.Open(path, error)) << error;
    std::vector<std::string> errors;
    // Two scripted fingers, and a mouse press made during a frame (it reaches the next one).
    const Log original = run(TouchScript::Parse("1f began 0 10.25 20\n"
                                                "2f began 3 7 7\n"
                                                "3f moved 0 11 21.5\n"
                                                "4f ended 0 12 22\n"
                                                "5f ended 3 8 8\n",
                                                "test", errors),
                             &recorder, [this](int _frame) {
                                 if (_frame == 5)
                                     host.Dispatch(HostEvent::Touched(TouchId{kMouseTouchDevice, 0}, TouchPhase::Began,
                                                                      100.5f, 200.0f));
                             });
    ASSERT_TRUE(recorder.Close(error)) << error;
    ASSERT_TRUE(errors.empty());

    const TouchScript recorded = TouchScript::Load(path, errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(recorded.GetEvents().size(), 6u);
    // The second scripted finger held slot 1; it is recorded as finger 1.
    EXPECT_EQ(recorded.GetEvents()[1].finger, 1);
    const Log replayed = run(recorded, nullptr, [](int) {});
    EXPECT_EQ(replayed, original);
    EXPECT_EQ(original.back(), "6: began 100.5,200");
}

TEST(TouchScriptRecorder, AFileThatCannotBeWrittenIsReported)
{
    TouchScriptRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.Open("/nonexistent-folder/x.touches", error));
    EXPECT_NE(error.find("/nonexistent-folder/x.touches: cannot write the touch script"), std::string::npos) << error;
    recorder.Record(0.0, TouchPhase::Began, 0, 1.0f, 1.0f); // nothing to write to: ignored
    EXPECT_TRUE(recorder.Close(error));
}

TEST_F(HostApplicationTest, CapturesTheFrameThatReachesTheLimit)
{
    host.SetFrameLimit(3);
    host.SetCaptureLastFrame(true);
    host.Run(delegate);
    Image image;
    ASSERT_TRUE(host.GetView().TakeCapture(image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.PixelAt(16, 16)[0], 80) << "the third frame's red";
}

TEST_F(HostApplicationTest, OffscreenADrawIntervalDrawsItsFramesTheLastAndOneACaptureWaitsFor)
{
    host.SetFrameLimit(8);
    host.SetDrawInterval(3);
    std::vector<int> drawn;
    delegate.onTick = [&](int _frame) {
        if (_frame == 4)
            host.GetView().RequestCapture();
        if (host.DrawsFrame())
            drawn.push_back(_frame);
    };
    host.Run(delegate);
    EXPECT_EQ(drawn, (std::vector<int>{0, 3, 4, 6, 7}));

    HostApplication every;
    std::string error;
    ASSERT_TRUE(every.Open(ViewConfig{.headless = true, .width = 8, .height = 8}, error)) << error;
    every.SetDrawInterval(0);
    EXPECT_TRUE(every.DrawsFrame()) << "0 reads as every frame";
}

TEST_F(HostApplicationTest, OffscreenTheRealTimeFramesFireNoSoonerThanTheirTime)
{
    // Frame 12 is due 200 ms after the first; back to back the small view's frames take far less.
    host.SetFrameLimit(13);
    host.SetRealTimeFrames(13);
    const auto start = std::chrono::steady_clock::now();
    host.Run(delegate);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(host.GetFrameNumber(), 13u);
}

// Opens a 32 x 32 window on the test's display. The GL driver stays loaded once the window is
// made: closing it would unload the driver with its once-a-process tables.
::testing::AssertionResult OpenSmallWindow(HostApplication& _host, const char* _title)
{
    std::string error;
    if (!_host.Open(ViewConfig{.width = 32, .height = 32, .title = _title}, error))
        return ::testing::AssertionFailure() << error;
    testsupport::keepGLDriversLoaded();
    return ::testing::AssertionSuccess();
}

// A window's app that presents only when something asked it to redraw, writing down the frames
// it ran.
class StillDelegate : public IAppDelegate, public IDisplayLinkTarget {
public:
    explicit StillDelegate(HostApplication& _host) : m_host(_host) {}

    bool DidFinishLaunching() override { return true; }
    void DidBecomeActive() override { m_host.GetDisplayLink().Start(*this); }
    void WillResignActive() override { m_host.GetDisplayLink().Stop(); }
    void WillTerminate() override {}
    void Tick(const DisplayLinkTime& _time) override
    {
        // The frame in progress, counted from 0.
        ran.push_back(m_host.GetFrameNumber() - 1);
        stamps.push_back(_time.timestamp);
        if (onFrame)
            onFrame(ran.back());
        if (!redraw) {
            if (onStill)
                std::exchange(onStill, nullptr)();
            return;
        }
        redraw = false;
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        m_host.GetView().Present();
    }

    bool redraw = true;
    std::vector<std::uint64_t> ran;
    std::vector<double> stamps;
    std::function<void()> onStill; // once, in the first frame that presents nothing
    std::function<void(std::uint64_t)> onFrame; // before each frame draws, with its number

private:
    HostApplication& m_host;
};

// A still window runs its app's frames only now and then, yet a timer, a touch and the last frame
// each run it in the frame they come in, and what they redraw ends the stillness.
TEST(HostApplicationWindow, AStillScreenSitsOutFramesUntilATimerOrATouchWakesIt)
{
    testsupport::XvfbDisplay display("320x240x24");
    ASSERT_TRUE(display.started()) << display.error();
    HostApplication host;
    ASSERT_TRUE(OpenSmallWindow(host, "Still"));
    StillDelegate delegate(host);
    constexpr std::uint64_t kFrames = 90;
    constexpr std::uint64_t kTouchFrame = 70;
    std::vector<std::string> errors;
    host.SetTouchScript(TouchScript::Parse(std::to_string(kTouchFrame) + "f began 0 5 5\n", "test", errors));
    ASSERT_TRUE(errors.empty());
    host.SetFrameLimit(kFrames);
    std::uint64_t timerFrame = 0;
    Platform::RunLoop& loop = Platform::RunLoop::Main();
    const Platform::RunLoop::TimerId timer = loop.AddTimer(0.4, false, [&] {
        timerFrame = host.GetFrameNumber();
        delegate.redraw = true;
    });
    EXPECT_EQ(host.Run(delegate), 0);
    loop.CancelTimer(timer);

    const auto ran = [&](std::uint64_t _frame) {
        return std::find(delegate.ran.begin(), delegate.ran.end(), _frame) != delegate.ran.end();
    };
    EXPECT_LT(delegate.ran.size(), kFrames / 2) << "a still screen ran most frames";
    ASSERT_GT(timerFrame, 0u) << "the timer never fired";
    EXPECT_TRUE(ran(timerFrame)) << "the timer's frame " << timerFrame;
    EXPECT_TRUE(ran(timerFrame + 1)) << "the frame after a redraw";
    EXPECT_TRUE(ran(kTouchFrame));
    EXPECT_TRUE(ran(kFrames - 1));
    EXPECT_EQ(host.GetView().GetPresentCount(), 2u);
}

// An animation whose pixels stand still for a few periods (near a turning point) keeps every
// period's frame: the window does not sit frames out until a tenth of a second changed nothing.
TEST(HostApplicationWindow, AFewFramesPresentingNothingDoNotHoldAnAnimationUp)
{
    testsupport::XvfbDisplay display("320x240x24");
    ASSERT_TRUE(display.started()) << display.error();
    HostApplication host;
    ASSERT_TRUE(OpenSmallWindow(host, "Turning"));
    StillDelegate delegate(host);
    // Presents in frames 0 to 9 but for a run that stands still one frame short of stillness.
    constexpr std::uint64_t kStandsFrom = 3;
    constexpr std::uint64_t kMovesAgain = kStandsFrom + HostApplication::kUnchangedFramesBeforeStill - 1;
    delegate.onFrame = [&](std::uint64_t _frame) { delegate.redraw = _frame < kStandsFrom || _frame >= kMovesAgain; };
    host.SetFrameLimit(kMovesAgain + 3);
    EXPECT_EQ(host.Run(delegate), 0);

    std::vector<std::uint64_t> everyFrame(kMovesAgain + 3);
    std::iota(everyFrame.begin(), everyFrame.end(), 0u);
    EXPECT_EQ(delegate.ran, everyFrame) << "a frame was sat out while the animation stood still";
}

// On the frame clock a window's app sees each frame at its number of periods, runs every frame of
// a still screen, and the frames still keep the display's pace.
TEST(HostApplicationWindow, OnTheFrameClockEveryFrameRunsAtItsOwnTime)
{
    testsupport::XvfbDisplay display("320x240x24");
    ASSERT_TRUE(display.started()) << display.error();
    HostApplication host;
    ASSERT_TRUE(OpenSmallWindow(host, "Frame clock"));
    StillDelegate delegate(host);
    host.SetFrameClock(true);
    constexpr std::uint64_t kFrames = 13;
    host.SetFrameLimit(kFrames);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host.Run(delegate), 0);
    // Frame 12 is due 200 ms after the first.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    ASSERT_EQ(delegate.ran.size(), kFrames) << "a still screen sat frames out";
    for (std::uint64_t frame = 0; frame < kFrames; ++frame) {
        EXPECT_EQ(delegate.ran[frame], frame);
        EXPECT_EQ(delegate.stamps[frame], static_cast<double>(frame) / DisplayLink::kFramesPerSecond);
    }
}

// Quits the run on the first touch it is handed.
struct QuitOnTouch : ITouchListener {
    explicit QuitOnTouch(HostApplication& _host) : host(_host) {}
    void OnTouchBegan(float /*_x*/, float /*_y*/) override { host.Quit(); }
    void OnTouchMoved(float /*_x*/, float /*_y*/) override {}
    void OnTouchEnded(float /*_x*/, float /*_y*/) override {}
    HostApplication& host;
};

// A still window whose app may sleep for good wakes, without polling frames, for a run-loop
// timer, for work posted from another thread and for input; each ends the run here, so a waker
// the host misses hangs the test.
TEST(HostApplicationWindow, AStillScreenSleepsUntilATimerPostedWorkOrInputWakesIt)
{
    testsupport::XvfbDisplay display("320x240x24");
    ASSERT_TRUE(display.started()) << display.error();
    enum class Waker { Timer, Post, Input };
    for (const Waker waker : {Waker::Timer, Waker::Post, Waker::Input}) {
        SCOPED_TRACE(static_cast<int>(waker));
        HostApplication host;
        ASSERT_TRUE(OpenSmallWindow(host, "Asleep"));
        StillDelegate delegate(host);
        QuitOnTouch listener(host);
        host.GetView().SetTouchListener(&listener);
        Platform::RunLoop& loop = Platform::RunLoop::Main();
        std::thread waking;
        Platform::RunLoop::TimerId timer = 0;
        std::uint64_t timerFrame = 0;
        if (waker == Waker::Timer) {
            timer = loop.AddTimer(0.5, false, [&] {
                timerFrame = host.GetFrameNumber();
                host.Quit();
            });
        }
        // Started by the app's first still frame, after which the host goes to sleep.
        std::function<void()> onStill;
        if (waker == Waker::Post)
            onStill = [&] { waking = std::thread([&] { loop.Post([&] { host.Quit(); }); }); };
        if (waker == Waker::Input) {
            onStill = [&] {
                waking = std::thread([] {
                    SDL_Event press{};
                    press.type = SDL_MOUSEBUTTONDOWN;
                    press.button.button = SDL_BUTTON_LEFT;
                    press.button.state = SDL_PRESSED;
                    press.button.x = 5;
                    press.button.y = 5;
                    SDL_PushEvent(&press);
                });
            };
        }
        delegate.onStill = std::move(onStill);
        host.SetLongestAppStep(3600.0);
        EXPECT_EQ(host.Run(delegate), 0);
        if (waking.joinable())
            waking.join();
        loop.CancelTimer(timer);
        host.GetView().SetTouchListener(nullptr);

        // The first frame presents; the frames after it present nothing until the window is still.
        EXPECT_LE(delegate.ran.size(), HostApplication::kUnchangedFramesBeforeStill + 3u)
            << "the app ran frames while still";
        if (waker == Waker::Timer) {
            // Polling a 60 Hz link for half a second would wake 30 times; the periods still count.
            EXPECT_LT(host.GetWakeCount(), 10u);
            EXPECT_GE(timerFrame, 25u);
        }
    }
}

} // namespace
} // namespace Kelvane::Host
