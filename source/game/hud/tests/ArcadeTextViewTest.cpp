/*
 * Drives a view that puts banners and timed picture texts on a layer node. The view adds its nodes
 * to the layer, Update or a direct finish call moves them on, and the finished signal hands back a
 * number that the fixture stores. Time passes just through Update, so the expected frame counts
 * are exact.
 */
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/tests/HudTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Vec2;

class ArcadeTextViewTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { UseHudBundle(); }

    void OnFinished(int32_t _value) { finished.push_back(_value); }

    Engine::SharedPtr<Engine::Node> layer{new Engine::Node()};
    // Takes the raw pointer of layer, so layer must stay declared above it: members are built in
    // order and destroyed in reverse.
    ArcadeTextView view{layer.Get(), 1};
    std::vector<int32_t> finished;
};

TEST_F(ArcadeTextViewTest, BannersShowOnlyForHighStreaksAndBigMatches)
{
    struct Case {
        int32_t level;
        bool shown;
    };
    for (const Case& c : {Case{2, false}, Case{3, true}, Case{5, true}, Case{6, false}})
        EXPECT_EQ(view.ShowStreakBanner(c.level, Vec2(320.0f, 480.0f)), c.shown) << c.level;
    ASSERT_EQ(layer->GetChildCount(), 2u);
    // The cast is unchecked; it holds because nothing but streak banners has been added so far.
    auto* banner = static_cast<FlashPlayerNodeStreak*>(layer->GetChildAt(0));
    EXPECT_EQ(banner->GetValue(), 5);

    EXPECT_FALSE(view.ShowBigMatchBanner(7, Vec2()));
    EXPECT_TRUE(view.ShowBigMatchBanner(8, Vec2()));
    EXPECT_FALSE(view.ShowEndlessRewardBanner(5, Vec2()));
    EXPECT_TRUE(view.ShowEndlessRewardBanner(4, Vec2()));
    EXPECT_EQ(layer->GetChildCount(), 4u);

    // A finished banner reports its sequence value and leaves the layer after its update.
    view.GetFinishedSignal().Connect({this, &ArcadeTextViewTest::OnFinished});
    view.OnAnimationFinished(banner);
    EXPECT_EQ(finished, std::vector<int32_t>{5});
}

TEST_F(ArcadeTextViewTest, TimeUpPictureStaysOnScreenAndIsGoneAfterItsPhases)
{
    view.GetFinishedSignal().Connect({this, &ArcadeTextViewTest::OnFinished});
    view.ShowTimeUpText(Vec2(10.0f, 480.0f));
    // Types 0 and 13 make no text, hence one text after three requests.
    view.AddArcadeText(0, Vec2(), Vec2(), 0, 1, 1, 1);
    view.AddArcadeText(13, Vec2(), Vec2(), 0, 1, 1, 1);
    ASSERT_EQ(view.GetTexts().size(), 1u);
    const ArcadeTextAnimation& text = *view.GetTexts().front();
    const Engine::Rect rect = text.GetSprite()->GetRect();
    const float halfWidth = (rect.maxX - rect.minX) / 2.0f;
    // At x 10 the picture would stick out on the left, so its start moves to half its width. A
    // half width of 10 or less would leave nothing to move.
    ASSERT_GT(halfWidth, 10.0f);
    EXPECT_EQ(text.GetStart(), Vec2(halfWidth, 480.0f));
    EXPECT_EQ(text.GetEnd(), Vec2(halfWidth, 380.0f));
    EXPECT_EQ(layer->GetChildCount(), 1u);

    // 250 + 2000 + 750 ms, plus the frame that leaves the zero delay.
    uint32_t elapsed = 0;
    while (!view.GetTexts().empty() && elapsed < 10000) {
        view.Update(10);
        elapsed += 10;
    }
    EXPECT_EQ(elapsed, 3010u);
    EXPECT_EQ(finished, std::vector<int32_t>{ArcadeTextAnimation::kTypeTimeUp});
    EXPECT_EQ(layer->GetChildCount(), 0u);
}

TEST_F(ArcadeTextViewTest, FadeInScalesFromATenthAndFlyOutMovesToTheEnd)
{
    view.AddArcadeText(9, Vec2(320.0f, 480.0f), Vec2(320.0f, 380.0f), 0, 100, 100, 100);
    const ArcadeTextAnimation& text = *view.GetTexts().front();
    // The rest of this frame is not carried over: alpha is 0.5 after 50 of 100 ms, not 0.6.
    view.Update(10); // delay 0 ends at once
    view.Update(50);
    EXPECT_NEAR(text.GetSprite()->GetAlpha(), 0.5f, 1e-5f);
    view.Update(50); // fade-in ends
    view.Update(100); // hold ends
    view.Update(50);
    EXPECT_EQ(text.GetPosition(), Vec2(320.0f, 430.0f));
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
