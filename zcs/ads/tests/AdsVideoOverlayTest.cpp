/*
 * Tests the controls drawn over a video ad: the skip countdown and button, the link button and the
 * sliding progress view. A test sets the properties as JSON, plays the part of the video player by
 * calling onStart, onUpdate, onTap and onEnd, and then reads the state of the controls. Touches go
 * through the overlay's own touch handlers and are counted by a delegate. Slides run on the run
 * loop, so a test has to advance its clock to see one finish.
 */
#include "engine/Core/SharedPtr.h"
#include "platform/services/RunLoop.h"
#include "zcs/ads/AdsVideoOverlay.h"
#include "zcs/ads/VideoProgressView.h"
#include "zcs/ads/tests/AdsTesting.h"

#include <gtest/gtest.h>

namespace zcs::ads {
namespace {

using Kelvane::Engine::SharedPtr;
using Kelvane::Engine::Vec2;
using Kelvane::Platform::RunLoop;

// Counts the calls, so a test can tell a tap that was ignored from one that was delivered, and
// notice one delivered twice.
struct Taps : AdsVideoOverlayDelegate {
    void onSkipped() override { ++skipped; }
    void onLinkTapped() override { ++linked; }
    int skipped = 0;
    int linked = 0;
};

// A phone screen of 320 x 480 points, drawn at one pixel a point, with the run loop on a clock
// moved by hand.
class AdsVideoOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::Main().UseManualClock(0.0);
        m_overlay->setDelegate(&m_taps);
        m_overlay->setFrame(Frame{0, 0, 320, 480});
    }
    void TearDown() override { RunLoop::Main().UseManualClock(std::nullopt); }
    void tap(const Frame& _frame)
    {
        // Aims at the middle of the frame in whole points: the skip button at 265, 0 sized 55 x 59
        // is touched at 292, 29. The overlay's scale of 1 lets points serve as pixels.
        const Vec2 point(float(_frame.x + _frame.width / 2), float(_frame.y + _frame.height / 2));
        // The touch is ended only if the overlay accepted its start. A hidden button's frame can
        // thus be tapped to show that nothing happens.
        if (m_overlay->OnTouchBegin(point, point))
            m_overlay->OnTouchEnd(point, point, false);
    }

    SharedPtr<AdsVideoOverlay> m_overlay{new AdsVideoOverlay(1.0f)};
    Taps m_taps;
};

TEST_F(AdsVideoOverlayTest, TheCountdownIsCappedAtTheVideosLengthAndGivesWayToTheSkipButton)
{
    // A length of 3.4 s cuts the countdown of 5 to 3 whole seconds, and 10 s leaves it alone. At
    // 0.3 s the whole seconds would be 0, and the countdown stays at 5.
    const struct {
        double duration;
        int32_t countdown;
    } starts[] = {{3.4, 3}, {0.3, 5}, {10.0, 5}};
    for (const auto& item : starts) {
        // Set again on each pass, because onStart() may have shortened the countdown for the
        // previous video.
        m_overlay->setProperties(R"({"minViewTimeSeconds": 5})");
        m_overlay->onStart(item.duration);
        EXPECT_EQ(m_overlay->getSkipCountdownSecs(), item.countdown) << item.duration;
        EXPECT_EQ(m_overlay->getSkipLabel().text, std::to_string(item.countdown));
        EXPECT_FALSE(m_overlay->getSkipLabel().hidden);
        EXPECT_TRUE(m_overlay->getSkipButton().hidden);
    }
    // With 2.6 s played, 2.4 s of the countdown remain and show as 2, while 7.4 s of the video
    // remain and show as 0:07.
    m_overlay->onUpdate(2.6, 10.0);
    EXPECT_EQ(m_overlay->getSkipLabel().text, "2");
    EXPECT_EQ(m_overlay->getProgressView().getText(), "0:07");
    tap(m_overlay->getSkipButton().frame);
    EXPECT_EQ(m_taps.skipped, 0) << "a hidden button takes no tap";
    // Half a second of the countdown is left, which no longer counts as a whole second, so the
    // button takes over.
    m_overlay->onUpdate(4.5, 10.0);
    EXPECT_TRUE(m_overlay->getSkipLabel().hidden);
    EXPECT_FALSE(m_overlay->getSkipButton().hidden);
    // A face of 44 points square, less the insets, in the top right corner.
    EXPECT_EQ(m_overlay->getSkipButton().frame, (Frame{265, 0, 55, 59}));
    tap(m_overlay->getSkipButton().frame);
    EXPECT_EQ(m_taps.skipped, 1);
}

TEST_F(AdsVideoOverlayTest, TheCountdownAndTheTimeLeftAreDrawnByTheToolkitsTextNodes)
{
    // Must come before the overlay is used, so that its labels are made by the recording hooks and
    // the casts below are valid.
    testing::RecordingLabel::install();
    const SharedPtr<AdsVideoOverlay> overlay(new AdsVideoOverlay(2.0f));
    overlay->setFrame(Frame{0, 0, 320, 480});
    overlay->setProperties(R"({"minViewTimeSeconds": 5})");
    overlay->onStart(3.4);
    // The countdown was capped at 3 by the video's length, so one second later it reads 2. The
    // video has 2.4 s left, shown as 0:02.
    overlay->onUpdate(1.0, 3.4);
    overlay->UpdateTree();
    const auto* countdown = static_cast<const testing::RecordingLabel*>(overlay->getSkipLabelText().getLabel());
    const auto* time = static_cast<const testing::RecordingLabel*>(overlay->getProgressView().getTimeText().getLabel());
    // Reset before the assertions, since a failed ASSERT returns at once and would leave the hooks
    // in place for later tests. The labels already made can still be read.
    AdsUtils::setLabelHooks({});
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->text, "2");
    // At a scale of 2, the point 287, 25 becomes the pixel 574, 50.
    EXPECT_EQ(countdown->centre, Vec2(2 * (277 + 10), 2 * (15 + 10))) << "over the skip face, in pixels";
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text, "0:02");
}

TEST_F(AdsVideoOverlayTest, ARewardedVideoClosesInsteadOfSkipping)
{
    m_overlay->setProperties(R"({"rewardable": true})");
    EXPECT_TRUE(m_overlay->skipIsClose());
    EXPECT_EQ(m_overlay->getSkipButton().image, "ads_close");
    EXPECT_EQ(m_overlay->getSkipButton().highlightedImage, "ads_close_down");
    // Each call starts from the defaults: rewardable is not named here, so it is false again and
    // the skip image returns.
    m_overlay->setProperties(R"({"userClosable": true})");
    EXPECT_EQ(m_overlay->getSkipButton().image, "ads_skip");

    // Bad properties keep what was read before the fault and count as not rewarded.
    m_overlay->setProperties(R"({"rewardable": true})");
    m_overlay->setProperties(R"({"minViewTimeSeconds": 4, "linkDisabled": "yes", "rewardable": true})");
    EXPECT_EQ(m_overlay->getSkipCountdownSecs(), 4);
    EXPECT_FALSE(m_overlay->isLinkDisabled());
    EXPECT_FALSE(m_overlay->skipIsClose());
    // Nothing could be read, so the countdown falls back to 0 instead of keeping the 4 from the
    // call before.
    m_overlay->setProperties("not json");
    EXPECT_EQ(m_overlay->getSkipCountdownSecs(), 0);
    // Converting a double this large to a 32-bit integer is undefined in C++, so the value has to
    // be limited first.
    m_overlay->setProperties(R"({"minViewTimeSeconds": 1e300})");
    EXPECT_EQ(m_overlay->getSkipCountdownSecs(), INT32_MAX);
}

TEST_F(AdsVideoOverlayTest, TheElapsedTimeShowsMinutesAndSeconds)
{
    VideoProgressView& progress = m_overlay->getProgressView();
    // Negative times count as zero. Minutes wrap at the hour and the hour is not shown: 3725 s is
    // 62 minutes and 5 seconds, which reads 2:05.
    const struct {
        int32_t seconds;
        const char* text;
    } cases[] = {{-3, "0:00"}, {0, "0:00"}, {59, "0:59"}, {61, "1:01"}, {3725, "2:05"}};
    for (const auto& item : cases) {
        progress.setElapsedTime(item.seconds);
        EXPECT_EQ(progress.getText(), item.text) << item.seconds;
    }
    // After a reset the text is empty, which differs from the 0:00 of a video at its start.
    progress.reset();
    EXPECT_EQ(progress.getText(), "");
    EXPECT_EQ(progress.getProgress(), 0.0f);
}

TEST_F(AdsVideoOverlayTest, ATapWhilePlayingSlidesTheProgressViewInAndOut)
{
    VideoProgressView& progress = m_overlay->getProgressView();
    EXPECT_TRUE(progress.isHidden());
    EXPECT_EQ(progress.getFrame(), (Frame{15, 480, 215, 41})) << "below the bottom edge while hidden";
    m_overlay->onTap(false);
    EXPECT_TRUE(progress.isHidden()) << "not playing: nothing moves";

    m_overlay->onTap(true);
    EXPECT_TRUE(m_overlay->shouldShowProgress());
    EXPECT_FALSE(progress.isHidden());
    // The frame takes its final place at once, 480 less the height of 41, while the slide is still
    // running. Tests can therefore check the target without moving the clock.
    EXPECT_EQ(progress.getFrame().y, 439);
    RunLoop::Main().AdvanceClock(AdsVideoOverlay::kSlideSeconds);
    EXPECT_FALSE(progress.isHidden());

    // The second tap reverses the first. The view must stay visible while it slides out, so the
    // hidden flag changes when the slide ends and not here.
    m_overlay->onTap(true);
    EXPECT_FALSE(m_overlay->shouldShowProgress());
    EXPECT_EQ(progress.getFrame().y, 480);
    EXPECT_FALSE(progress.isHidden()) << "hidden only once the slide is over";
    RunLoop::Main().AdvanceClock(AdsVideoOverlay::kSlideSeconds);
    EXPECT_TRUE(progress.isHidden());
}

TEST_F(AdsVideoOverlayTest, ADisabledLinkHidesItsButtonAndWidensTheProgressView)
{
    m_overlay->setProperties("");
    EXPECT_FALSE(m_overlay->getLinkButton().hidden);
    EXPECT_EQ(m_overlay->getLinkButton().frame, (Frame{250, 430, 65, 50}));
    tap(m_overlay->getLinkButton().frame);
    EXPECT_EQ(m_taps.linked, 1);
    EXPECT_TRUE(m_overlay->didOpenLink());

    m_overlay->setProperties(R"({"linkDisabled": true})");
    EXPECT_TRUE(m_overlay->getLinkButton().hidden);
    // The full width of 320 less a margin of 15 on each side. With the link button present the
    // view is 215 wide and ends at 230, 20 points short of the button.
    EXPECT_EQ(m_overlay->getProgressView().getFrame().width, 290);
    tap(m_overlay->getLinkButton().frame);
    EXPECT_EQ(m_taps.linked, 1);
}

TEST_F(AdsVideoOverlayTest, AStallOrAReturnFromTheLinkLetsThePlayerLeave)
{
    // A video that may not be closed shows neither the countdown nor the button, whatever the
    // minimum time, until enableSkipButton() is called.
    m_overlay->setProperties(R"({"userClosable": false, "minViewTimeSeconds": 30})");
    EXPECT_TRUE(m_overlay->getSkipButton().hidden);
    EXPECT_TRUE(m_overlay->getSkipLabel().hidden);
    m_overlay->enableSkipButton();
    EXPECT_FALSE(m_overlay->getSkipButton().hidden);

    m_overlay->setProperties(R"({"minViewTimeSeconds": 30})");
    m_overlay->onHidden();
    EXPECT_TRUE(m_overlay->getSkipButton().hidden) << "only after the link was opened";
    // Opening the link is remembered, so the next onHidden() replaces the countdown with the skip
    // button although none of the 30 seconds has been played.
    m_overlay->linkTapped();
    m_overlay->onHidden();
    EXPECT_TRUE(m_overlay->getSkipLabel().hidden);
    EXPECT_FALSE(m_overlay->getSkipButton().hidden);

    // Brings the progress view in, so that onEnd() has something to put away.
    m_overlay->onTap(true);
    m_overlay->onEnd();
    EXPECT_TRUE(m_overlay->getSkipButton().hidden);
    EXPECT_TRUE(m_overlay->getLinkButton().hidden);
    // The clock has not moved since onEnd(), so the view is hidden at once here, unlike after a
    // tap, where the slide has to finish first.
    EXPECT_TRUE(m_overlay->getProgressView().isHidden());
    EXPECT_FALSE(m_overlay->shouldShowProgress());
    EXPECT_FALSE(m_overlay->didOpenLink());
    EXPECT_EQ(m_overlay->getProgressView().getFrame().y, 480);
}

} // namespace
} // namespace zcs::ads
