/*
 * Plays a short generated clip, or a file that is no video, in a controller whose HTML end card
 * was loaded beforehand. Both tests follow one path: load the card, load and present the video,
 * wait until the card is visible, then close it. The recorder's log shows that the end of the ad
 * is held back until that close, even when the video failed. Pages and video report
 * asynchronously, so the steps wait by pumping.
 */
#include "platform/services/RunLoop.h"
#include "platform/video/ClipWriter.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "zcs/ads/OstrelVideoPlayerController.h"
#include "zcs/ads/OstrelVideoPlayerView.h"
#include "zcs/ads/ViewUtils.h"
#include "zcs/ads/tests/WebPageFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zcs::ads {
namespace {

using Kelvane::Platform::RunLoop;
using Log = std::vector<std::string>;

struct VideoRecorder : OstrelVideoPlayerControllerDelegate {
    void onVideoEnded(bool _error, float _percent) override
    {
        // Percentages are cut, not rounded: 99.9 would be logged as 99, so "ended 0 100" needs the
        // full hundred.
        log.push_back("ended " + std::to_string(int(_error)) + " " + std::to_string(int(_percent)));
    }
    void onVideoTrackEvent(const std::string& _event) override { log.push_back("track " + _event); }
    void onCustomControlClicked(const std::string& _control, float) override { log.push_back("control " + _control); }
    void onEndCardReady(bool _ready) override { log.push_back("endCard " + std::to_string(int(_ready))); }
    void onEndCardClick(const std::string& _url) override { log.push_back("endCardClick " + _url); }
    void onEndCardTrackEvent(const std::string& _type, const std::string&) override { log.push_back("endCardTrack " + _type); }
    bool heard(const std::string& _line) const { return std::find(log.begin(), log.end(), _line) != log.end(); }
    Log log;
};

// A 2-second clip and a file that is no video in the ads' cache folder; the end card is a page
// on the program's display.
class VideoEndCardTest : public testing::WebPageFixture {
protected:
    static void SetUpTestSuite()
    {
        WebPageFixture::SetUpTestSuite();
        // The process id keeps test programs running at the same time out of each other's folder.
        s_root = std::filesystem::temp_directory_path() / ("video-end-card-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_root / kContentCacheFolder);
        std::string error;
        ASSERT_TRUE(Kelvane::Platform::WriteClip(clip(), 2.0, false, error)) << error;
        std::ofstream(broken()) << "no video";
    }
    static void TearDownTestSuite()
    {
        std::filesystem::remove_all(s_root);
        WebPageFixture::TearDownTestSuite();
    }
    static std::string clip() { return (s_root / kContentCacheFolder / "clip.mp4").string(); }
    static std::string broken() { return (s_root / kContentCacheFolder / "broken.mp4").string(); }
    // The null driver lets OpenAL Soft run without a sound device, and the cache path is pointed
    // at the folder that holds the clips.
    void SetUp() override
    {
        WebPageFixture::SetUp();
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        io::setCachePath(s_root.string());
    }
    void TearDown() override
    {
        // The controller goes first, so the drain runs what is still posted while the delegate and
        // the fixture's display are there.
        m_controller.reset();
        RunLoop::Main().Drain();
        WebPageFixture::TearDown();
    }
    // Waiting for the page here puts "endCard 1" at the head of the log in both tests, before the
    // video is loaded.
    void loadCard()
    {
        m_controller->setMode(2, "");
        m_controller->loadEndCard("<html><body style='background:#0f0'>card</body></html>", "");
        ASSERT_TRUE(pumpUntil([&] { return m_delegate.heard("endCard 1"); }));
    }

    static inline std::filesystem::path s_root;
    // The controller is given this object's address, so the recorder is declared first: it is
    // built before the controller and destroyed after it.
    VideoRecorder m_delegate;
    std::unique_ptr<OstrelVideoPlayerController> m_controller = std::make_unique<OstrelVideoPlayerController>(&m_delegate);
};

TEST_F(VideoEndCardTest, TheCardAfterTheVideoEndsTheAdOnceWhenClosed)
{
    loadCard();
    ASSERT_TRUE(m_controller->load(clip()));
    ASSERT_TRUE(pumpUntil([&] { return m_controller->loadState() == OstrelVideoPlayerController::kReady; }));
    m_controller->present();
    // The condition does the playing: every poll moves the clock on by an eighth of a second while
    // the page is pumped.
    ASSERT_TRUE(pumpUntil([&] {
        RunLoop::Main().AdvanceClock(0.125);
        return m_controller->endCardIsVisible();
    }));
    // One tick a second: this short clip passes its quartiles between ticks.
    EXPECT_EQ(m_delegate.log,
              (Log{"endCard 1", "track Impression", "track start", "track complete", "track companionImpression"}));
    EXPECT_FALSE(m_controller->view().IsVisible()) << "the card covers the player";
    ASSERT_NE(m_controller->endCard(), nullptr);
    EXPECT_TRUE(m_controller->endCard()->isVisible());

    m_controller->endCard()->onCloseClicked();
    ASSERT_TRUE(pumpUntil([&] { return m_delegate.heard("ended 0 100"); }));
    EXPECT_EQ(m_delegate.log.back(), "ended 0 100");
    EXPECT_FALSE(m_controller->isPresented()) << "the end is reported once the player has gone";
    EXPECT_EQ(m_screen->GetChildCount(), 0u);
    // Runs whatever is still posted, so that a second report of the end would be counted below.
    RunLoop::Main().Drain();
    EXPECT_EQ(std::count(m_delegate.log.begin(), m_delegate.log.end(), "ended 0 100"), 1);
}

TEST_F(VideoEndCardTest, AFailedVideoReportsTheErrorAndThenShowsTheCard)
{
    loadCard();
    // load() returns true for the broken file too, since the failure is found only after the
    // opening has begun.
    ASSERT_TRUE(m_controller->load(broken()));
    m_controller->present();
    ASSERT_TRUE(pumpUntil([&] { return m_controller->endCardIsVisible(); }));
    EXPECT_EQ(m_delegate.log, (Log{"endCard 1", "track Error", "track companionImpression"}));
    m_controller->endCard()->onCloseClicked();
    // With a card to show, the failure was already told by "track Error", so the end carries error
    // 0 and 0 percent. Without a card the same file ends with "ended 1 0".
    ASSERT_TRUE(pumpUntil([&] { return m_delegate.heard("ended 0 0"); }));
    EXPECT_EQ(std::count(m_delegate.log.begin(), m_delegate.log.end(), "track Error"), 1);
}

} // namespace
} // namespace zcs::ads
