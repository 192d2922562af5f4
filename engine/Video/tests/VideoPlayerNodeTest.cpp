/*
 * Plays a generated clip through a VideoPlayerNode and judges the result by pixels read back from
 * an offscreen GL view. The fixture writes the clip into a temporary bundle, puts the run loop on
 * a manual clock and makes its own draw call queue the current one; TearDown undoes these. The
 * test waits in real time for the start to be reported, then moves the manual clock itself before
 * it draws.
 */
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Video/VideoPlayerNode.h"
#include "platform/services/RunLoop.h"
#include "platform/video/ClipWriter.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/pf/video/TNVideoPlayerDelegate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace Kelvane::Engine {
namespace {

using Kelvane::Platform::RunLoop;
using Testing::ReadPixel;

struct Silent : pf::VideoPlayerImplBase {
    void onPlaybackStarted() override { started = true; }
    void onPlaybackTick(float) override {}
    void onPlaybackPaused(float) override {}
    void onPlaybackResumed(float) override {}
    void onPlaybackFinished(int32_t, float, float) override {}
    void onCloseButtonPressed() override { closed = true; }
    void onExtraButtonPressed(const std::string&) override {}
    bool started = false;
    bool closed = false;
};

// The 64 x 48 pixel offscreen view as a screen of 128 x 96 points: the movie fills it, the close
// button covers its top right.
class VideoPlayerNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here leaves SetUp and skips the test body, but TearDown still runs; remove_all
        // accepts a directory that was not made.
        ASSERT_NE(Testing::GetHeadlessView(), nullptr) << "no offscreen GL context on this machine";
        ::setenv("KELVANE_SCREEN", "128x96", 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        std::filesystem::create_directories(m_bundle);
        std::string error;
        ASSERT_TRUE(Kelvane::Platform::WriteClip((m_bundle / "clip.mkv").string(), 2.0, false, error)) << error;
        io::setBundlePath(m_bundle.string());
        Engine::Platform::InitialiseGraphics();
        DrawCallQueue::SetCurrent(&m_queue);
        RunLoop::Main().UseManualClock(0.0);
    }
    void TearDown() override
    {
        // The queue is a member of the fixture, so the pointer to it must go before the fixture
        // does.
        DrawCallQueue::SetCurrent(nullptr);
        RunLoop::Main().UseManualClock(std::nullopt);
        std::filesystem::remove_all(m_bundle);
    }
    void DrawFrame(Node& _node)
    {
        _node.UpdateTree();
        // Opaque black is what a pixel keeps when nothing is drawn over it; the first and last
        // checks compare with it.
        Engine::Platform::SetClearColour(Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
        Engine::Platform::BeginFrame();
        Engine::Platform::Clear(true, false);
        _node.Render();
        m_queue.Flush();
        DrawCall::ResetScratch();
    }

    std::filesystem::path m_bundle = std::filesystem::temp_directory_path() / ("node-movies-" + std::to_string(getpid()));
    DrawCallQueue m_queue;
};

TEST_F(VideoPlayerNodeTest, TheMoviesPictureFillsTheScreenUnderTheCloseButtonUntilClosed)
{
    // Declared before the delegate and the node, so it is destroyed after both.
    Silent observer;
    pf::TNVideoPlayerDelegate delegate(&observer);
    const SharedPtr<VideoPlayerNode> node(new VideoPlayerNode(delegate, 0.5f));
    DrawFrame(*node);
    EXPECT_EQ(ReadPixel(10, 40), Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255))) << "nothing before the movie";

    delegate.playMovieAtURL("file:clip.mkv", &observer, false, 0.0f);
    // The manual clock stays at 0 here; the sleeps allow up to 1000 x 5 ms = 5 s of real time for
    // the start to arrive.
    for (int i = 0; i < 1000 && !observer.started; ++i) {
        RunLoop::Main().Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(observer.started);
    RunLoop::Main().AdvanceClock(0.1);
    RunLoop::Main().Drain();
    DrawFrame(*node);
    // The clip's pictures are red-brown: strong red, little green or blue.
    const Colour movie = ReadPixel(10, 40);
    EXPECT_GT(int(movie.r), int(movie.g) + 40);
    const Colour underClose = ReadPixel(50, 8);
    // Pixel (50, 8) is point (100, 16), as a pixel spans two points. The margin of 60 fails if the
    // movie's own colour shows here.
    EXPECT_GT(int(underClose.g), int(movie.g) + 60) << "the close button's face lies over the movie";

    // A touch on the close button (in pixels) closes the player.
    node->OnTouchEnd(Vec2(50.0f, 8.0f), Vec2(0.0f, 0.0f), false);
    EXPECT_TRUE(observer.closed);
    RunLoop::Main().AdvanceClock(0.5);
    DrawFrame(*node);
    EXPECT_EQ(ReadPixel(10, 40), Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
}

} // namespace
} // namespace Kelvane::Engine
