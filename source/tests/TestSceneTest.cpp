/*
 * Launches the application over a headless 240 by 400 view and checks that the marker glides to a
 * touch instead of jumping there. The fixture opens the host, builds the delegate on it and drives
 * time by hand. Touches go into the host's view, ticks go to the delegate, and the result is read
 * back from the top screen's marker.
 */
#include "engine/Application/AppDelegate.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Scenegraph/Window.h"
#include "source/TestScene.h"

#include <gtest/gtest.h>

namespace Kelvane::Game {
namespace {

// The game launched over an offscreen view, driven frame by frame.
class TestSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host::ViewConfig config;
        config.headless = true;
        config.width = 240;
        config.height = 400;
        std::string error;
        if (!m_host.Open(config, error))
            GTEST_SKIP() << "no offscreen GL context: " << error;
        Engine::Testing::UseAssetsAsBundle();
        m_delegate = std::make_unique<Engine::AppDelegate>(m_host, &CreateApplication);
        ASSERT_TRUE(m_delegate->DidFinishLaunching());
        m_delegate->DidBecomeActive();
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when no delegate was made.
        if (m_delegate)
            m_delegate->WillTerminate();
    }
    // The frame number carries on between calls, so time never restarts: after Frames(30) the next
    // tick is at 30/60 = 0.5 s.
    void Frames(int _count)
    {
        for (int i = 0; i < _count; ++i, ++m_frame)
            m_delegate->Tick({m_frame / 60.0, 1.0 / 60.0});
    }
    Engine::Vec2 MarkerPosition()
    {
        Engine::Window* window = Engine::AppDelegate::GetApplication()->GetWindow();
        auto* screen = static_cast<TestScreen*>(window->GetTopScreen());
        return screen->GetMarker()->GetWorldTransform().TransformPoint(Engine::Vec2(0, 0));
    }

    // Declared before the delegate, which was built on it, so it is destroyed after the delegate.
    Host::HostApplication m_host;
    std::unique_ptr<Engine::AppDelegate> m_delegate;
    int m_frame = 0;
};

TEST_F(TestSceneTest, TouchSendsTheMarkerGlidingToIt)
{
    Frames(30); // the screen has slid in
    const Engine::Vec2 start = MarkerPosition();
    m_host.GetView().HandleTouch({1, 0}, Host::TouchPhase::Began, 200.0f, 300.0f);
    m_host.GetView().HandleTouch({1, 0}, Host::TouchPhase::Ended, 200.0f, 300.0f);
    // Six frames are 0.1 s, soon enough to catch the marker still on its way; 30 more must bring
    // it to the target.
    Frames(6);
    const Engine::Vec2 halfway = MarkerPosition();
    EXPECT_GT(halfway.x, start.x);
    EXPECT_LT(halfway.x, 200.0f);
    Frames(30);
    EXPECT_EQ(MarkerPosition(), Engine::Vec2(200.0f, 300.0f));
}

} // namespace
} // namespace Kelvane::Game
