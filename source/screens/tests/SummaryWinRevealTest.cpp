// The won level's summary over the built bundle: each earned star's reveal, then the
// feather's, plays when the one before has stopped, what it reveals stays drawn, and the
// score counts up in its own label.
#include "assets/tests/BundleApplication.h"
#include "engine/Core/Platform.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Timeline/FlashPlayer.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/map/ProgressLogic.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"
#include "source/maphud/SummaryScreens.h"
#include "source/screens/SummaryScreen/SummaryWorld.h"
#include "source/screens/tests/TowerTesting.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// The reveal now playing, -1 for none; more than one playing is -2.
int PlayingReveal(const BaseWinScreen& _win)
{
    int playing = -1;
    for (size_t i = 0; i < _win.GetReveals().size(); ++i) {
        const Engine::FlashPlayerNode& reveal = *_win.GetReveals()[i];
        if (reveal.GetParent() != nullptr && reveal.GetPlayer() != nullptr && reveal.GetPlayer()->IsPlaying())
            playing = playing == -1 ? int(i) : -2;
    }
    return playing;
}

// Where the shipped layout puts its score label.
constexpr float kScoreAt[2] = {320.0f, 545.0f};

TEST(SummaryWinReveal, EachEarnedStarThenTheFeatherPlaysWhenTheOneBeforeHasStopped)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    Testing::UseBundleApplication();
    Content::Testing::LoadBundlePack("GUI");
    Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
    Hud::GetInstance().Reset();
    ProgressLogic::GetInstance().ResetPlayer();
    ISummaryWorld::Install(&SummaryWorld::GetInstance());
    struct Uninstall {
        ~Uninstall()
        {
            ISummaryWorld::Install(nullptr);
            Hud::GetInstance().Reset();
        }
    } uninstall;

    const struct {
        int32_t stars;
        bool feather;
    } cases[] = {{1, false}, {3, true}, {0, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stars << " stars, feather " << c.feather);
        auto* win = Hud::GetInstance().ShowScreenByName<SummaryScreenWin>(0);
        ASSERT_NE(win, nullptr);
        LevelSummaryResult result;
        result.score = 900;
        result.stars = c.stars;
        result.featherEarned = c.feather;
        result.levelNumber = 5;
        win->SetResult(result);
        win->OnLayoutRequested();
        win->Update();
        ASSERT_TRUE(win->IsLayoutBound());
        for (int frame = 0; frame < 300 && !win->GetTransitionState().finished; ++frame) {
            Content::Testing::StepClock(16);
            win->UpdateTransition();
        }

        const size_t count = size_t(c.stars) + (c.feather ? 1 : 0);
        ASSERT_EQ(win->GetReveals().size(), count);
        for (int32_t i = 0; i < c.stars; ++i) {
            EXPECT_FALSE(win->GetStar(i)->IsVisible()) << "star " << i << " is revealed, not shown at once";
            const float scaleX = win->GetReveals()[size_t(i)]->GetTransform()->GetScale().x;
            EXPECT_EQ(scaleX, i == 2 ? -1.0f : 1.0f) << "only the third star is mirrored";
        }
        // The reveals play one at a time, in order, each to its end.
        std::vector<int> order;
        for (int frame = 0; frame < 3000 && win->GetPendingReveals() > 0; ++frame) {
            Content::Testing::StepFrame(16, *win);
            const int playing = PlayingReveal(*win);
            ASSERT_NE(playing, -2) << "two reveals play at once";
            if (playing >= 0 && (order.empty() || order.back() != playing))
                order.push_back(playing);
        }
        ASSERT_EQ(win->GetPendingReveals(), 0u);
        std::vector<int> expected;
        for (size_t i = 0; i < count; ++i)
            expected.push_back(int(i));
        EXPECT_EQ(order, expected);

        // The first star's reveal leaves the star drawn in its slot.
        if (c.stars > 0) {
            Engine::FlashPlayerNode& first = *win->GetReveals().front();
            const Engine::Vec3 at = first.GetTransform()->GetPosition();
            const auto [shown, hidden] = Testing::DrawnWithAndWithout(*win, &first, at.x, at.y);
            EXPECT_NE(shown, hidden) << "the revealed star";
        }
        // The score counts to its end in the level's score font, where the layout put its own label.
        for (int frame = 0; frame < 600 && !win->GetCountUp().IsDone(); ++frame)
            Content::Testing::StepFrame(16, *win);
        EXPECT_EQ(FindPanelWidget(*win, SummaryScreen::kPanelName, SummaryScreen::kLayoutScoreLabel), nullptr);
        auto* score = dynamic_cast<TextLabel*>(FindPanelWidget(*win, SummaryScreen::kPanelName, BaseWinScreen::kScoreLabelName));
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(std::string(score->GetText().CStr()), "900");
        EXPECT_EQ(score->GetFontId(), BaseWinScreen::kScoreFont);
        EXPECT_EQ(score->GetAnchor().x, kScoreAt[0]);
        EXPECT_EQ(score->GetAnchor().y, kScoreAt[1]);
        Hud::GetInstance().Reset();
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
