/*
 * Drives the video player controller through loading, playing, skipping, pausing and failing
 * without an end card, and draws one frame to check the picture. Two kinds of time are at work:
 * opening a file happens on another thread and is awaited in real time by waitFor(), while
 * playback and the watchdog follow a run loop clock moved by play(). A recorder keeps the
 * controller's reports as text, and the tests compare them in exact order. Presenting attaches the
 * player to the fixture's root node, whose child count tells whether it is on screen.
 */
#include "engine/Core/EventChannel.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "platform/device/Device.h"
#include "platform/services/RunLoop.h"
#include "platform/video/ClipWriter.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/OstrelVideoPlayerController.h"
#include "zcs/ads/OstrelVideoPlayerView.h"
#include "zcs/ads/ViewUtils.h"
#include "zcs/ads/tests/AdsTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zcs::ads {
namespace {

namespace Engine = Kelvane::Engine;
using Kelvane::Platform::RunLoop;
using testing::Log;

// What the controller told its owner, as "track start", "ended 0 50", "endCard 1".
struct Recorder : OstrelVideoPlayerControllerDelegate {
    void onVideoEnded(bool _error, float _percent) override
    {
        // The percentage is cut to a whole number, so 50.9 is logged as 50 and 85.5 as 85.
        log.push_back("ended " + std::to_string(int(_error)) + " " + std::to_string(int(_percent)));
    }
    void onVideoTrackEvent(const std::string& _event) override { log.push_back("track " + _event); }
    void onCustomControlClicked(const std::string& _control, float) override { log.push_back("control " + _control); }
    void onEndCardReady(bool _ready) override { log.push_back("endCard " + std::to_string(int(_ready))); }
    void onEndCardClick(const std::string& _url) override { log.push_back("endCardClick " + _url); }
    void onEndCardTrackEvent(const std::string& _type, const std::string&) override { log.push_back("endCardTrack " + _type); }
    Log log;
};

// A 6-second clip in the ads' cache folder, the run loop on a clock moved by hand, and a root
// layer of 64 x 48 points at one pixel each to present on.
class VideoPlayerControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id gives test programs running side by side separate folders. Both files are
        // written once for the suite.
        s_root = std::filesystem::temp_directory_path() / ("video-controller-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_root / kContentCacheFolder);
        std::string error;
        ASSERT_TRUE(Kelvane::Platform::WriteClip(clip(), 6.0, false, error)) << error;
        std::ofstream(broken()) << "this is no video at all";
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_root); }
    static std::string clip() { return (s_root / kContentCacheFolder / "clip.mp4").string(); }
    static std::string broken() { return (s_root / kContentCacheFolder / "broken.mp4").string(); }

    void SetUp() override
    {
        // The cache path and the main screen belong to the whole process, so the old values are
        // kept for TearDown to put back.
        m_cacheBefore = io::getCachePath();
        io::setCachePath(s_root.string() + "/"); // a cache root ends in its separator
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        m_screenBefore = Kelvane::Platform::GetMainScreen();
        Kelvane::Platform::SetMainScreen({64.0f, 48.0f, 1.0f});
        // From here on time passes only when a test advances the clock, which makes ticks and the
        // watchdog repeatable.
        RunLoop::Main().UseManualClock(0.0);
        m_root->SetExtents(Engine::Rect{0, 0, 64, 48});
        // The hook hands out the fixture's node as the layer to present on. It captures this, so
        // TearDown has to remove it before the fixture goes.
        AdsUtils::setRootLayerHook([this] { return m_root.Get(); });
    }
    void TearDown() override
    {
        // The controller is destroyed before the drain, and the drain comes before the real clock
        // returns, so leftover tasks run with no player and no moving time.
        m_controller.reset();
        AdsUtils::setRootLayerHook(nullptr);
        RunLoop::Main().Drain();
        RunLoop::Main().UseManualClock(std::nullopt);
        Kelvane::Platform::SetMainScreen(m_screenBefore);
        io::setCachePath(m_cacheBefore);
    }
    // Until the opening thread has answered.
    bool waitFor(const std::function<bool()>& _condition)
    {
        for (int i = 0; i < 2000 && !_condition(); ++i) {
            RunLoop::Main().Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return _condition();
    }
    void loadReady(const std::string& _properties)
    {
        // The mode and properties are set before the load, and the wait ends at kReady, so a
        // following present() starts the video at once instead of showing the spinner.
        m_controller->setMode(2, _properties);
        ASSERT_TRUE(m_controller->load(clip()));
        ASSERT_TRUE(waitFor([this] { return m_controller->loadState() == OstrelVideoPlayerController::kReady; }));
    }
    // The clock moves in steps of an eighth of a second (exact in binary, so whole seconds land on
    // the tick), with the decoding and the posted reports.
    void play(double _seconds)
    {
        constexpr double kStep = 0.125;
        // The margin of 1e-9 keeps a rounding remainder from adding a tiny extra step. play(1.0)
        // makes eight steps; play(0.1) makes one step of 0.1, because the last step is cut to what
        // is left.
        for (double passed = 0.0; passed < _seconds - 1e-9; passed += kStep) {
            RunLoop::Main().AdvanceClock(std::min(kStep, _seconds - passed));
            RunLoop::Main().Drain();
        }
    }
    void playToEnd()
    {
        // At most 200 steps of 0.1 s, 20 seconds of clock for a 6-second clip, so a player that
        // never leaves can't hang the test.
        for (int i = 0; i < 200 && m_controller->isBeingPresented(); ++i)
            play(0.1);
    }

    static inline std::filesystem::path s_root;
    Kelvane::Platform::ScreenBounds m_screenBefore{};
    std::string m_cacheBefore;
    Engine::SharedPtr<Engine::Node> m_root{new Engine::Node()};
    // Declared before the controller, which holds its address, so it outlives the controller.
    Recorder m_delegate;
    std::unique_ptr<OstrelVideoPlayerController> m_controller = std::make_unique<OstrelVideoPlayerController>(&m_delegate);
};

TEST_F(VideoPlayerControllerTest, LoadingTwiceOrPresentingWithoutALoadChangesNothing)
{
    m_controller->present();
    EXPECT_FALSE(m_controller->isBeingPresented()) << "show without load";
    EXPECT_EQ(m_root->GetChildCount(), 0u);
    // A refused address must leave the state at kIdle; otherwise the proper load below would be
    // turned away as a second one.
    EXPECT_FALSE(m_controller->load("relative/clip.mp4"));
    EXPECT_FALSE(m_controller->load("javascript:alert(1)"));
    EXPECT_EQ(m_controller->loadState(), OstrelVideoPlayerController::kIdle);

    ASSERT_TRUE(m_controller->load(clip()));
    EXPECT_FALSE(m_controller->load(broken())) << "while loading";
    ASSERT_TRUE(waitFor([this] { return m_controller->loadState() == OstrelVideoPlayerController::kReady; }));
    EXPECT_FALSE(m_controller->load(broken())) << "while ready";
    // The length comes from the opened file and may differ slightly from the 6 seconds asked for,
    // so later tests work from duration() and not from the number.
    EXPECT_NEAR(m_controller->duration(), 6.0, 0.1);
    EXPECT_TRUE(m_delegate.log.empty());
}

TEST_F(VideoPlayerControllerTest, SkippingHalfwayReportsSkipWithoutCompleteOnceThePlayerHasGone)
{
    loadReady(R"({"minViewTimeSeconds": 1})");
    m_controller->present();
    // Read straight after present(), so both reports have to be made inside that call.
    EXPECT_EQ(m_delegate.log, (Log{"track Impression", "track start"}));
    EXPECT_TRUE(m_controller->isPlaying());
    // For 6 seconds this is 3.054 s, past the quarter at 1.5 s and the middle at 3 s but short of
    // 4.5 s, so two quartile reports are expected and the end says 50.
    play(m_controller->duration() * 0.509);
    // Nothing is pumped after the tap: the skip, the removal of the player and the report of the
    // end all happen within this call.
    m_controller->overlay()->skipTapped();
    EXPECT_EQ(m_delegate.log, (Log{"track Impression", "track start", "track firstQuartile", "track midpoint",
                                   "track skip", "ended 0 50"}));
    EXPECT_FALSE(m_controller->isPresented());
    EXPECT_EQ(m_root->GetChildCount(), 0u) << "the end is reported once the player is off the screen";
    EXPECT_EQ(m_controller->loadState(), OstrelVideoPlayerController::kIdle);
}

TEST_F(VideoPlayerControllerTest, AThresholdOfTheAdCountsBothPlayingToTheEndAndALateSkip)
{
    loadReady(R"({"videoCompletePercentage": 80})");
    EXPECT_EQ(m_controller->videoCompletionThreshold(), 80.0f);
    m_controller->present();
    // Passing the threshold on the way to the end must not report completion twice; the log below
    // holds one "track complete".
    playToEnd();
    ASSERT_FALSE(m_controller->isPresented());
    EXPECT_EQ(m_delegate.log, (Log{"track Impression", "track start", "track firstQuartile", "track midpoint",
                                   "track thirdQuartile", "track complete", "ended 0 100"}));

    m_delegate.log.clear();
    // The same controller takes a new load, because the end of the ad returned it to kIdle.
    loadReady(R"({"videoCompletePercentage": 80})");
    m_controller->present();
    // For 6 seconds this is 5.13 s, or 85.5 percent, past the ad's 80. The skip therefore also
    // brings "track complete", after "track skip" and before the end, which the skip at half the
    // length above didn't.
    play(m_controller->duration() * 0.855);
    m_controller->overlay()->skipTapped();
    EXPECT_EQ(m_delegate.log, (Log{"track Impression", "track start", "track firstQuartile", "track midpoint",
                                   "track thirdQuartile", "track skip", "track complete", "ended 0 85"}));
}

TEST_F(VideoPlayerControllerTest, LeavingTheForegroundPausesAndTheReturnPlaysOnlyOnScreen)
{
    loadReady("");
    m_controller->present();
    play(1.0);
    Engine::WillResignActiveChannel.Fire();
    EXPECT_FALSE(m_controller->isPlaying());
    const float paused = m_controller->percentCompleted();
    play(2.0);
    // Two seconds of clock pass while the video is paused, so exact equality is right here: the
    // position must not move at all.
    EXPECT_EQ(m_controller->percentCompleted(), paused) << "the video waits";
    Engine::DidBecomeActiveChannel.Fire();
    EXPECT_TRUE(m_controller->isPlaying());
    play(1.0);
    EXPECT_GT(m_controller->percentCompleted(), paused);

    Engine::WillResignActiveChannel.Fire();
    // Taking the view off its parent is what the controller has to notice, since the foreground
    // event itself is the same as before.
    m_controller->view().RemoveFromParent(); // the screen went away meanwhile
    Engine::DidBecomeActiveChannel.Fire();
    EXPECT_FALSE(m_controller->isPlaying());
}

TEST_F(VideoPlayerControllerTest, ABrokenVideoEndsTheAdWithOneErrorReport)
{
    m_controller->setMode(2, "");
    // true means that the opening has begun. The file's contents are judged later, so present()
    // still finds the controller loading.
    ASSERT_TRUE(m_controller->load(broken()));
    m_controller->present();
    EXPECT_TRUE(m_controller->view().isSpinnerAnimating()) << "the spinner turns while the video loads";
    // Waits for the loading to stop instead of for kReady, which a broken file doesn't reach.
    ASSERT_TRUE(waitFor([this] { return m_controller->loadState() != OstrelVideoPlayerController::kLoading; }));
    // The video never played, so there is no impression or start, and the end carries error 1 at 0
    // percent.
    EXPECT_EQ(m_delegate.log, (Log{"track Error", "ended 1 0"}));
    EXPECT_FALSE(m_controller->isPresented());

    m_delegate.log.clear();
    ASSERT_TRUE(m_controller->load(clip())) << "a failed load can be followed by another";
    ASSERT_TRUE(waitFor([this] { return m_controller->loadState() == OstrelVideoPlayerController::kReady; }));
}

TEST_F(VideoPlayerControllerTest, AVideoThatNeverOpensFailsAfterTheWatchdog)
{
    // A server that takes the connection and never answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 from the zeroed address lets the system pick a free one, which getsockname reads back
    // for the URL. Listening is enough for the connection to succeed, so the player is left
    // waiting for an answer.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/never.mp4";

    m_controller->setMode(2, "");
    ASSERT_TRUE(m_controller->load(url));
    m_controller->present();
    // Stops half a second before the limit, where nothing may be reported yet. The further second
    // below goes half a second past it.
    play(OstrelVideoPlayerController::kWatchdogSeconds - 0.5);
    EXPECT_TRUE(m_delegate.log.empty());
    EXPECT_EQ(m_controller->loadState(), OstrelVideoPlayerController::kLoading);
    play(1.0);
    EXPECT_EQ(m_delegate.log, (Log{"track Error", "ended 1 0"}));
    // Done by hand and not left to TearDown, so the player lets go of the connection before the
    // socket is closed.
    m_controller.reset(); // abandons the opening
    ::close(silent);
}

// The rewarded video through the real player and the real drawing: one second in, the clip's
// picture fills the screen and the countdown of five shows four.
TEST_F(VideoPlayerControllerTest, ARewardedVideoIsDrawnWithItsCountdownHeadless)
{
    ASSERT_NE(Engine::Testing::GetHeadlessView(), nullptr) << "no offscreen GL context";
    Engine::Platform::InitialiseGraphics();
    Engine::DrawCallQueue queue;
    // The queue is a local, so it is taken out of use again with SetCurrent(nullptr) before the
    // test ends.
    Engine::DrawCallQueue::SetCurrent(&queue);
    loadReady(R"({"minViewTimeSeconds": 5, "rewardable": true, "linkDisabled": true})");
    m_controller->present();
    play(1.0);
    // Five seconds of required viewing less the one played leaves 4.
    EXPECT_EQ(m_controller->overlay()->getSkipLabel().text, "4");
    EXPECT_FALSE(m_controller->overlay()->getSkipLabel().hidden);

    m_root->UpdateTree();
    // Blue is the one colour the clip hardly has, so a spot the player failed to cover would read
    // 255 there and break the limit of 100 below.
    Engine::Platform::SetClearColour(Engine::Colour(uint8_t(0), uint8_t(0), uint8_t(255), uint8_t(255)));
    Engine::Platform::BeginFrame();
    Engine::Platform::Clear(true, false);
    m_root->Render();
    // The pixels are read back after this flush, so the frame's queued draw calls have been
    // carried out by then.
    queue.Flush();
    Engine::DrawCall::ResetScratch();
    Engine::DrawCallQueue::SetCurrent(nullptr);

    // The clip's pictures are red-brown: strong red, little green or blue.
    const Engine::Colour video = Engine::Testing::ReadPixel(10, 40);
    EXPECT_GT(int(video.r), int(video.g) + 40);
    EXPECT_LT(int(video.b), 100) << "the player's ground and picture cover the clear colour";
    const Frame label = m_controller->overlay()->getSkipLabel().frame;
    // The screen has one pixel to the point, so the label's frame serves directly as pixel
    // coordinates. The sample is taken in its middle column, two pixels below the top edge.
    const Engine::Colour countdown = Engine::Testing::ReadPixel(int(label.x + label.width / 2), int(label.y + 2));
    EXPECT_NE(countdown, video) << "the countdown lies over the video";
}

} // namespace
} // namespace zcs::ads
