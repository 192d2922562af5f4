/*
 * Drives a launched delegate by hand, tick by tick, and checks frame order, loop state, shutdown
 * and the frame clock. The fixture opens an offscreen host, launches an application with three
 * recording components and clears the log, so a test sees only what it causes. Tick source and
 * frame clock are shared by the process, and teardown resets them.
 */
#include "engine/Application/AppDelegate.h"
#include "engine/Application/tests/HeadlessHost.h"
#include "engine/Application/tests/Recorder.h"
#include "engine/Core/FrameClock.h"
#include "platform/services/Reachability.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace Kelvane::Engine {
namespace {

using namespace Testing;

// The delegate gets its factory as a plain function without arguments, so the log reaches it
// through this pointer. It must be set before the launch.
Log* s_frameLog = nullptr;

Application* MakeRecordingApplication()
{
    auto* app = new RecordingApplication(*s_frameLog);
    for (const char* name : {"a", "b", "c"})
        app->AddComponent(new RecordingComponent(name, *s_frameLog));
    return app;
}

// A launched delegate over an offscreen host view.
class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(OpenHeadlessHost(m_host, error)) << "no offscreen GL context: " << error;
        s_frameLog = &m_log;
        m_delegate = std::make_unique<AppDelegate>(m_host, &MakeRecordingApplication);
        ASSERT_TRUE(m_delegate->DidFinishLaunching());
        // Entries from the launch are dropped so that the expected logs begin with the test's own
        // calls.
        m_log.clear();
    }
    void TearDown() override { EndDelegate(m_delegate.get()); }

    // Members are destroyed in reverse order, so the delegate goes before the host it was built
    // with, and the log goes last.
    Log m_log;
    Host::HostApplication m_host;
    std::unique_ptr<AppDelegate> m_delegate;
};

TEST_F(FrameLoopTest, TickUpdatesThenRenders)
{
    m_delegate->Tick({});
    EXPECT_EQ(m_log, (Log{"update a", "update b", "update c", "window update", "render a", "render b", "render c",
                          "window render"}));
}

TEST_F(FrameLoopTest, NetworkChangesAreHeardWithinASecondOfFrames)
{
    ::setenv("KELVANE_REACHABILITY", "none", 1);
    int changes = 0;
    Kelvane::Platform::Reachability internet = Kelvane::Platform::Reachability::ForInternetConnection();
    ASSERT_TRUE(internet.StartNotifier([&](const Kelvane::Platform::Reachability&) { ++changes; }));
    ::setenv("KELVANE_REACHABILITY", "wifi", 1);
    // One second's worth of frames is ticked, and the change must be reported exactly once in that
    // span, not once per frame.
    for (int frame = 0; frame < Host::DisplayLink::kFramesPerSecond; ++frame)
        m_delegate->Tick({});
    EXPECT_EQ(changes, 1);
    ::unsetenv("KELVANE_REACHABILITY");
}

TEST_F(FrameLoopTest, TerminationShutsComponentsDownInReverse)
{
    m_delegate->DidBecomeActive();
    m_log.clear();
    m_delegate->WillTerminate();
    // Shutdown runs from the last component to the first, while destruction follows the order of
    // adding. The window goes last.
    EXPECT_EQ(m_log, (Log{"app resign", "shutdown c", "shutdown b", "shutdown a", "~a", "~b", "~c", "~window"}));
    EXPECT_EQ(AppDelegate::GetApplication(), nullptr);
    EXPECT_EQ(Application::s_current, nullptr);
}

TEST_F(FrameLoopTest, ResignAndBecomeActiveRestartTheLoopOnlyIfItRan)
{
    m_delegate->DidBecomeActive();
    EXPECT_TRUE(m_delegate->IsGameLoopActive());
    m_delegate->WillResignActive();
    EXPECT_FALSE(m_delegate->IsGameLoopActive());
    m_delegate->DidBecomeActive();
    EXPECT_TRUE(m_delegate->IsGameLoopActive());

    m_delegate->WillResignActive();
    // The second resign finds the loop already stopped, and that is what the next activation goes
    // by, so the loop stays off.
    m_delegate->WillResignActive();
    m_delegate->DidBecomeActive();
    EXPECT_FALSE(m_delegate->IsGameLoopActive());
    EXPECT_FALSE(m_host.GetDisplayLink().IsRunning());
}

TEST_F(FrameLoopTest, TickIsNotReenteredAndItsTimeIsClamped)
{
    // Static storage lets the tick source read the variable without a capture, as a plain function
    // pointer requires.
    static uint64_t s_now = 5000;
    SetTickSource([] { return s_now; });
    ResetFrameClock();
    auto* component = AppDelegate::GetApplication()->GetComponent<RecordingComponent>();
    int nested = 0;
    component->onUpdate = [&] {
        if (nested++ == 0)
            m_delegate->Tick({}); // dropped: a frame is running
    };
    m_delegate->Tick({});
    EXPECT_EQ(GetFrameDelta(), 0.0f);
    // Had the inner tick run a frame, the update would have been called again and the count would
    // be 2.
    EXPECT_EQ(nested, 1);
    s_now += 2000;
    m_delegate->Tick({});
    // The clock moved from 5000 to 7000, a step of 2000, but the frame is given no more than 100.
    EXPECT_EQ(GetFrameDelta(), 100.0f);
    EXPECT_EQ(nested, 2);
}

TEST_F(FrameLoopTest, ARestartedStepCycleStepsAlikeWhateverFrameItStartsOn)
{
    // Frames a sixtieth of a second apart, as offscreen: the steps after a restart are the
    // same at every phase of the clock's 16, 17, 17 cycle, and no frame gains or loses time.
    uint64_t frame = 0;
    // Each tick carries a timestamp computed from the frame number, so rounding errors do not add
    // up over hundreds of frames.
    const auto tick = [&] {
        m_delegate->Tick({double(frame) / Host::DisplayLink::kFramesPerSecond, Host::DisplayLink::kFrameSeconds});
        ++frame;
    };
    // The frame number runs on between rounds: the first ticks frames 0 to 4, restarts, then
    // measures 5 to 13. Divided by three, the four starting points leave 1, 2, 0 and 0, which
    // covers every phase.
    for (const uint64_t restartAt : {4, 14, 24, 969}) {
        while (frame <= restartAt)
            tick();
        RestartStepCycle();
        std::vector<float> steps;
        for (int i = 0; i < 9; ++i) {
            tick();
            steps.push_back(GetFrameDelta());
        }
        // Three steps make 50 ms, the length of three frames at sixty a second, so the nine add up
        // to 150 ms.
        EXPECT_EQ(steps, (std::vector<float>{16, 17, 17, 16, 17, 17, 16, 17, 17})) << "from frame " << restartAt;
    }
}

} // namespace
} // namespace Kelvane::Engine
