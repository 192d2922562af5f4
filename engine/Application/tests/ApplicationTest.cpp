/*
 * Checks how an application owns, finds and runs its components and window. Recording components
 * write each event to a shared log, and comparing the whole log checks the order as well as the
 * events. Each test builds its own application, whose lifetime also governs the
 * current-application pointer and the accelerometer instance.
 */
#include "engine/Application/Accelerometer.h"
#include "engine/Application/tests/Recorder.h"
#include "engine/Core/EventChannel.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kelvane::Engine {
namespace {

using namespace Testing;

TEST(ApplicationTest, ComponentsAreFoundByClassInTheOrderAdded)
{
    Log log;
    RecordingApplication app(log);
    auto* base = new RecordingComponent("a", log);
    auto* derived = new DerivedComponent("b", log);
    // A class asked for before its component comes is found once it has come.
    EXPECT_EQ(app.GetComponent<DerivedComponent>(), nullptr);
    app.AddComponent(base);
    EXPECT_EQ(app.GetComponent<RecordingComponent>(), base);
    app.AddComponent(derived);
    EXPECT_EQ(app.GetComponent<DerivedComponent>(), derived);
    // The derived component would match this class too, so the unchanged answer shows that the
    // earliest match wins.
    EXPECT_EQ(app.GetComponent<RecordingComponent>(), base);
    // The accelerometer matches the base class ahead of "a", so it was there before the test added
    // anything.
    EXPECT_EQ(app.GetComponent<AppComponent>(), Accelerometer::Lib::GetInstance());
    EXPECT_EQ(Application::s_current, &app);
}

TEST(ApplicationTest, FrameUpdatesComponentsThenWindowAndRendersInOrder)
{
    Log log;
    RecordingApplication app(log);
    app.Initialise();
    auto* a = new RecordingComponent("a", log);
    app.AddComponent(a);
    a->onUpdate = [&] {
        // The count is 2 with the accelerometer and "a", and 3 once "late" is in, so a further
        // update would add nothing.
        if (app.GetComponentCount() == 2)
            app.AddComponent(new RecordingComponent("late", log));
    };
    const uint32_t frame = Node::s_frameNumber;
    app.Update(16.0f);
    app.Render();
    EXPECT_EQ(Node::s_frameNumber, frame + 1);
    // A component added during the update still gets its own update in that frame, before the
    // window's.
    EXPECT_EQ(log, (Log{"update a", "update late", "window update", "render a", "render late", "window render"}));
}

TEST(ApplicationTest, DestructionReleasesComponentsAndStopsListening)
{
    Log log;
    auto* kept = new RecordingComponent("kept", log);
    // This second owner outlives the application, so "~kept" is missing from the log below. It is
    // declared after the log and thus released before it.
    const SharedPtr<RecordingComponent> holder(kept);
    {
        RecordingApplication app(log);
        app.Initialise();
        app.AddComponent(kept);
        app.AddComponent(new RecordingComponent("owned", log));
        DidBecomeActiveChannel.Fire();
    }
    EXPECT_EQ(log, (Log{"app active", "~owned", "~window"}));
    EXPECT_EQ(Application::s_current, nullptr);
    EXPECT_EQ(Accelerometer::Lib::GetInstance(), nullptr);
    DidBecomeActiveChannel.Fire();
    // The size stays at 3 because the destroyed application no longer hears the channel.
    EXPECT_EQ(log.size(), 3u);
}

TEST(ApplicationTest, SecondInitialiseReplacesTheWindow)
{
    Log log;
    RecordingApplication app(log);
    app.Initialise();
    Window* first = app.GetWindow();
    app.Initialise();
    EXPECT_NE(app.GetWindow(), nullptr);
    // The log proves the replacement. Comparing pointers would not, since the new window may be
    // placed at the freed one's address.
    EXPECT_EQ(log, (Log{"~window"}));
    EXPECT_EQ(Window::s_instance, app.GetWindow());
    (void)first;
}

TEST(ApplicationTest, AccelerometerIsInertHere)
{
    Log log;
    RecordingApplication app(log);
    Accelerometer::Lib* accelerometer = app.GetComponent<Accelerometer::Lib>();
    ASSERT_NE(accelerometer, nullptr);
    accelerometer->Update();
    accelerometer->Shutdown();
    EXPECT_FALSE(accelerometer->IsEnabled());
    EXPECT_EQ(accelerometer->GetAcceleration(), Vec3(0, 0, 0));
}

} // namespace
} // namespace Kelvane::Engine
