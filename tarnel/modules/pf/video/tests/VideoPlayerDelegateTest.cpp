/*
 * Drives the full-screen movie player with real clips, a local HTTP server and a hand-moved clock,
 * and checks the reports it sends and the overlay state it keeps. Loading runs in real time while
 * the clock stands still, so each test first pumps the run loop until the movie has started and
 * then advances the clock to reach ticks, fades and time-outs. Reports are collected as text lines
 * and compared as strings. The clips, the image and the server are shared by the whole suite; the
 * player and its reports are new for each test.
 */
#include "platform/services/RunLoop.h"
#include "platform/video/ClipWriter.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/pf/video/TNVideoPlayerDelegate.h"
#include "testsupport/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Kelvane::Platform::MoviePlayer;
using Kelvane::Platform::RunLoop;

// Writes each report as a line: "started", "tick 0.6", "finished 0", ...
struct Reports : pf::VideoPlayerImplBase {
    void onPlaybackStarted() override { lines.push_back("started"); }
    void onPlaybackTick(float _seconds) override { lines.push_back("tick " + Round(_seconds)); }
    void onPlaybackPaused(float _seconds) override { lines.push_back("paused " + Round(_seconds)); }
    void onPlaybackResumed(float _seconds) override { lines.push_back("resumed " + Round(_seconds)); }
    // Only the code is kept, so the tests do not check the time and duration that come with a
    // finish.
    void onPlaybackFinished(int32_t _code, float, float) override { lines.push_back("finished " + std::to_string(_code)); }
    void onCloseButtonPressed() override { lines.push_back("close"); }
    void onExtraButtonPressed(const std::string& _id) override { lines.push_back("button " + _id); }

    // One decimal hides the small differences between the movie's time and the clock, so 0.32 and
    // 0.33 both read "0.3".
    static std::string Round(float _seconds)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", _seconds);
        return text;
    }
    bool Has(const std::string& _line) const { return std::find(lines.begin(), lines.end(), _line) != lines.end(); }
    std::size_t Count(const std::string& _prefix) const
    {
        // rfind with position 0 can match only at the start of the line, so "tick" counts "tick
        // 0.1" and "tick 0.2" alike.
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
                                                       [&](const std::string& _l) { return _l.rfind(_prefix, 0) == 0; }));
    }
    std::vector<std::string> lines;
};

// A PNG header of the given size: all the layout reads.
void WritePngHeader(const std::filesystem::path& _path, uint32_t _width, uint32_t _height)
{
    // The eight signature bytes, the chunk length 13, the chunk name IHDR, then width and height
    // with the high byte first. For 40 x 20 the last eight bytes are 0 0 0 40 0 0 0 20.
    const unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      static_cast<unsigned char>(_width >> 24), static_cast<unsigned char>(_width >> 16),
                                      static_cast<unsigned char>(_width >> 8), static_cast<unsigned char>(_width),
                                      static_cast<unsigned char>(_height >> 24), static_cast<unsigned char>(_height >> 16),
                                      static_cast<unsigned char>(_height >> 8), static_cast<unsigned char>(_height)};
    std::ofstream(_path, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
}

// Clips made once for the program in a bundle of its own; a 320 x 480 point screen; the manual
// clock, so timers and the movie's time move only when a test says.
class VideoPlayerDelegateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("KELVANE_SCREEN", "320x480", 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        // The process id keeps test programs running at the same time out of each other's
        // directory.
        s_bundle = std::filesystem::temp_directory_path() / ("movies-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_bundle);
        std::string error;
        ASSERT_TRUE(Kelvane::Platform::WriteClip((s_bundle / "long.mkv").string(), 20.0, false, error)) << error;
        ASSERT_TRUE(Kelvane::Platform::WriteClip((s_bundle / "short.mkv").string(), 1.0, true, error)) << error;
        std::ofstream(s_bundle / "broken.mkv") << "not a movie at all";
        // The 40 x 20 size is what the expected overlay frames below are worked out from.
        WritePngHeader(s_bundle / "skip.png", 40, 20);
        io::setBundlePath(s_bundle.string());
        s_server = new testsupport::LoopbackServer();
        s_server->server().Get("/slow.mkv", [](const httplib::Request&, httplib::Response& _response) {
            // The reply is held back so that the player's own load time-out, driven by the manual
            // clock, comes first.
            s_server->holdUntilStopped(std::chrono::seconds(30));
            _response.set_content("", "video/x-matroska");
        });
        ASSERT_TRUE(s_server->start());
    }
    static void TearDownTestSuite()
    {
        s_server->stop();
        delete s_server;
        std::filesystem::remove_all(s_bundle);
    }
    // Each test starts at time 0, so the times in its comments and limits count from there.
    void SetUp() override { RunLoop::Main().UseManualClock(0.0); }
    void TearDown() override
    {
        // The player goes first, while the manual clock its timers were set on is still in use;
        // the drain then clears what it left queued before the next test.
        m_delegate.reset();
        RunLoop::Main().Drain();
        RunLoop::Main().UseManualClock(std::nullopt);
    }

    // Runs the run loop, in real time but with the manual clock standing, until the condition holds.
    template <class Condition>
    static bool PumpUntil(Condition _condition)
    {
        // At most 1000 passes with a 5 ms sleep, so a condition that never holds fails after about
        // five seconds instead of hanging the test.
        for (int i = 0; i < 1000 && !_condition(); ++i) {
            RunLoop::Main().Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return _condition();
    }
    // Moves the clock, and the movie with it, in steps of a frame.
    static void Advance(double _seconds)
    {
        // The last step is cut to what remains: 0.33 s is eight steps of 0.04 and one of 0.01. The
        // 1e-9 keeps rounding in the sum from adding a tiny extra step.
        for (double moved = 0.0; moved + 1e-9 < _seconds; moved += 0.04) {
            RunLoop::Main().AdvanceClock(std::min(0.04, _seconds - moved));
            RunLoop::Main().Drain();
        }
    }
    // Plays a movie of the bundle until it has started.
    bool Start(const std::string& _name, float _startPos = 0.0f)
    {
        // Clears the retry count, as the player's owner must before a new movie.
        m_delegate->firstAttempt();
        m_delegate->playMovieAtURL("file:" + _name, &m_reports, false, _startPos);
        // The start and the change to playing are reported separately, so both are awaited before
        // a test moves the clock.
        return PumpUntil([&] { return m_reports.Has("started") && m_reports.Count("resumed") > 0; });
    }

    static inline std::filesystem::path s_bundle;
    static inline testsupport::LoopbackServer* s_server = nullptr;
    // Declared before the player, which holds a pointer to it, so it is destroyed after the
    // player.
    Reports m_reports;
    std::unique_ptr<pf::TNVideoPlayerDelegate> m_delegate = std::make_unique<pf::TNVideoPlayerDelegate>(&m_reports);
};

TEST_F(VideoPlayerDelegateTest, AMovieStartsExactlyOnceAtItsStartPosition)
{
    ASSERT_TRUE(Start("long.mkv", 1.5f));
    // Comparing the whole list also proves the order and that no tick came while the clock stood
    // still.
    EXPECT_EQ(m_reports.lines, (std::vector<std::string>{"started", "resumed 1.5"}));
    EXPECT_GE(m_delegate->player()->GetCurrentPlaybackTime(), 1.5);
    // Load state notifications can repeat during a movie; only the first playable one may report a
    // start.
    m_delegate->moviePlayerLoadStateChanged();
    m_delegate->moviePlayerLoadStateChanged();
    EXPECT_EQ(m_reports.Count("started"), 1u);
    EXPECT_FALSE(m_delegate->activityIndicator().animating);
    EXPECT_FALSE(m_delegate->underViewHidden());
    EXPECT_TRUE(m_delegate->playerViewShown());
    Advance(0.2);
    EXPECT_GT(m_delegate->player()->GetPicture().serial, 0u);
    EXPECT_EQ(m_delegate->player()->GetPicture().width, 64);
}

TEST_F(VideoPlayerDelegateTest, PausingAndResumingStopAndRestartTheOverlayTimers)
{
    m_delegate->addExtraButtonWithIdentifier("skip", "skip", 2);
    ASSERT_TRUE(Start("long.mkv"));
    Advance(0.33);
    // The ticks at 0.1, 0.2 and 0.3 s fall within 0.33 s.
    EXPECT_EQ(m_reports.Count("tick"), 3u);
    m_delegate->pause();
    RunLoop::Main().Drain();
    EXPECT_TRUE(m_reports.Has("paused 0.3"));
    EXPECT_TRUE(m_delegate->isPaused());
    EXPECT_FALSE(m_delegate->extraButtons().front()->hasTimer());
    // Longer than the button's first wait of 8 s, so an alpha still at 1 shows that the pause
    // really stopped the timer.
    Advance(10.0);
    EXPECT_EQ(m_reports.Count("tick"), 3u) << "no ticks while paused";
    EXPECT_EQ(m_delegate->extraButtons().front()->alpha(), 1.0);
    m_delegate->resume();
    RunLoop::Main().Drain();
    EXPECT_TRUE(m_reports.Has("resumed 0.3"));
    EXPECT_TRUE(m_delegate->extraButtons().front()->hasTimer());
}

TEST_F(VideoPlayerDelegateTest, AnOverlayButtonFadesEightSecondsAfterTheStartAndFiveAfterATap)
{
    m_delegate->addExtraButtonWithIdentifier("skip", "skip", 1);
    const pf::ExtraButton& button = *m_delegate->extraButtons().front();
    // Centred on the 320 x 480 screen: (320 - 40) / 2 = 140 and (480 - 20) / 2 = 230.
    EXPECT_EQ(button.frame.x, 140.0);
    EXPECT_EQ(button.frame.y, 230.0);
    ASSERT_TRUE(Start("long.mkv"));
    // Just short of the 8 s wait; the next 0.2 s passes it.
    Advance(7.9);
    EXPECT_EQ(button.alpha(), 1.0);
    Advance(0.2);
    // The model alpha is 0 as soon as the fade starts, though the drawn alpha still has up to 0.5
    // s to go.
    EXPECT_EQ(button.alpha(), 0.0);
    m_delegate->handleTouch(20, 400); // the movie
    EXPECT_EQ(button.alpha(), 1.0);
    // The button has now faded once, so its wait is 5 s: still shown at 4.9 s, gone at 5.1 s.
    Advance(4.9);
    EXPECT_EQ(button.alpha(), 1.0);
    Advance(0.2);
    EXPECT_EQ(button.alpha(), 0.0);
    // The button has faded again, so a tap brings it back before it is pressed.
    m_delegate->handleTouch(20, 400);
    m_delegate->handleTouch(button.frame.x + 1, button.frame.y + 1);
    EXPECT_TRUE(m_reports.Has("button skip"));
}

TEST_F(VideoPlayerDelegateTest, ATapWhilePausedShowsTheButtonsUntilTheNextTap)
{
    m_delegate->addExtraButtonWithIdentifier("skip", "skip", 0);
    ASSERT_TRUE(Start("long.mkv"));
    // Past the 8 s wait and the 0.5 s fade, so the button is hidden when the pause comes and the
    // tap has to show it.
    Advance(8.6);
    m_delegate->pause();
    RunLoop::Main().Drain();
    m_delegate->onTap();
    const pf::ExtraButton& button = *m_delegate->extraButtons().front();
    // Far beyond both the 8 s and the 5 s wait: a button shown during a pause gets no timer.
    Advance(30.0);
    EXPECT_EQ(button.alpha(), 1.0);
    EXPECT_FALSE(button.hasTimer());
    // The alpha is exactly 1, so the same tap handler now hides the button.
    m_delegate->onTap();
    EXPECT_EQ(button.alpha(), 0.0);
}

TEST_F(VideoPlayerDelegateTest, TheCloseButtonReportsItselfAndNoFinish)
{
    EXPECT_EQ(m_delegate->closeButton().title, "x");
    EXPECT_EQ(m_delegate->closeButton().frame.x, 320.0 - 74.0);
    ASSERT_TRUE(Start("long.mkv"));
    // The point (280, 40) lies right of the button's left edge at 246.
    m_delegate->handleTouch(320 - 40, 40);
    // Gives the hide animation time to end; the container's frame is checked only after that.
    Advance(1.0);
    EXPECT_EQ(m_reports.Count("close"), 1u);
    EXPECT_EQ(m_reports.Count("finished"), 0u);
    EXPECT_EQ(m_delegate->player(), nullptr);
    EXPECT_TRUE(m_delegate->underViewHidden());
    EXPECT_EQ(m_delegate->underView().frame.width, 320.0) << "the container's frame comes back after the animation";
}

TEST_F(VideoPlayerDelegateTest, EndsReportTheirFinishCodes)
{
    ASSERT_TRUE(Start("short.mkv"));
    // Outlasts the 1 s clip, so the movie ends by itself.
    Advance(1.5);
    EXPECT_EQ(m_reports.lines.back(), "finished 0");
    EXPECT_EQ(m_delegate->player(), nullptr);

    struct Case {
        int reason;
        MoviePlayer::Error error;
        const char* report;
    };
    // Only code -1009 in the media player's domain counts as a network error; another code, or the
    // same code in another domain, is a playback error. For the last two cases the reason alone
    // decides, although an error object is passed.
    const Case cases[] = {
        {MoviePlayer::kFinishPlaybackError, {"MediaPlayerErrorDomain", -1009}, "finished 4"},
        {MoviePlayer::kFinishPlaybackError, {"MediaPlayerErrorDomain", -1001}, "finished 6"},
        {MoviePlayer::kFinishPlaybackError, {"OtherDomain", -1009}, "finished 6"},
        {MoviePlayer::kFinishUserExited, {}, "finished 2"},
        {MoviePlayer::kFinishPlaybackEnded, {}, "finished 0"},
    };
    for (const Case& c : cases) {
        // The clip's end has already let the player go, so these calls also show that a finish is
        // reported without one.
        m_delegate->moviePlayBackDidFinish(c.reason, &c.error);
        EXPECT_EQ(m_reports.lines.back(), c.report);
    }
    m_delegate->closeVideo();
    EXPECT_EQ(m_reports.lines.back(), "finished 2");
}

TEST_F(VideoPlayerDelegateTest, MoviesThatCannotPlayReportNetworkOrPlaybackErrors)
{
    m_delegate->playMovieAtURL("file:missing.mkv", &m_reports, false, 0.0f);
    // A missing file is reported before playMovieAtURL returns, so nothing is pumped here; the
    // broken file below exists and fails only while loading.
    EXPECT_EQ(m_reports.lines, std::vector<std::string>{"finished 6"});
    m_delegate->playMovieAtURL("file:broken.mkv", &m_reports, false, 0.0f);
    ASSERT_TRUE(PumpUntil([&] { return m_reports.lines.size() == 2; }));
    EXPECT_EQ(m_reports.lines.back(), "finished 6");
    // A port nobody listens on: the network cannot be reached.
    testsupport::LoopbackServer closed;
    ASSERT_TRUE(closed.start());
    // Taken while the server runs, so the address has a real port, which the stop then gives up.
    const std::string address = closed.url("/movie.mkv");
    closed.stop();
    m_delegate->playMovieAtURL(address, &m_reports, false, 0.0f);
    ASSERT_TRUE(PumpUntil([&] { return m_reports.lines.size() == 3; }));
    EXPECT_EQ(m_reports.lines.back(), "finished 4");
}

TEST_F(VideoPlayerDelegateTest, ALoadThatHangsIsRetriedOnceThenReportedAsANetworkError)
{
    m_delegate->firstAttempt();
    m_delegate->playMovieAtURL(s_server->url("/slow.mkv"), &m_reports, false, 0.0f);
    EXPECT_TRUE(m_delegate->activityIndicator().animating);
    // The first load may take 20 s: nothing happens at 19.9 s, and 20.1 s sets off the retry.
    RunLoop::Main().AdvanceClock(19.9);
    RunLoop::Main().AdvanceClock(0.2);
    EXPECT_TRUE(m_reports.lines.empty()) << "the first time-out retries";
    EXPECT_NE(m_delegate->player(), nullptr);
    // The retry has 40 s of its own, so 39.8 s into it nothing is reported yet; the next 0.2 s
    // uses up the limit.
    RunLoop::Main().AdvanceClock(39.8);
    EXPECT_TRUE(m_reports.lines.empty());
    RunLoop::Main().AdvanceClock(0.2);
    EXPECT_EQ(m_reports.lines, std::vector<std::string>{"finished 4"});
    // After the second time-out the player is let go rather than started a third time.
    EXPECT_EQ(m_delegate->player(), nullptr);
}

TEST_F(VideoPlayerDelegateTest, OverlayImagesSitWhereTheirPositionsSay)
{
    // Named both with and without its extension, the same image must be found, since all three
    // frames rest on its 40 x 20 size.
    m_delegate->addExtraLayer("skip", "unused", 4, 3.0f);
    m_delegate->addExtraLayer("skip.png", "", 8, 3.0f);
    m_delegate->addExtraLayer("skip", "", 0, 3.0f);
    const auto& layers = m_delegate->extraLayers();
    EXPECT_EQ((std::vector<double>{layers[0]->frame.x, layers[0]->frame.y}), (std::vector<double>{140, 68}));
    // Right column and bottom edge: 320 - 40 - 10 = 270 leaves a margin of 10, and 480 - 20 = 460
    // leaves none.
    EXPECT_EQ((std::vector<double>{layers[1]->frame.x, layers[1]->frame.y}), (std::vector<double>{270, 460}));
    EXPECT_EQ((std::vector<double>{layers[2]->frame.x, layers[2]->frame.y}), (std::vector<double>{10, 230}));
    ASSERT_TRUE(Start("long.mkv"));
    // The layer's own 3 s run from the start of playback: still shown at 2.9 s, fading by 3.1 s.
    Advance(2.9);
    EXPECT_EQ(layers[0]->alpha(), 1.0);
    Advance(0.2);
    EXPECT_EQ(layers[0]->alpha(), 0.0);
    // At 3.6 s the 0.5 s fade is over, so the drawn alpha has caught up with the model.
    Advance(0.5);
    EXPECT_EQ(layers[0]->presentedAlpha(), 0.0);
}

} // namespace
