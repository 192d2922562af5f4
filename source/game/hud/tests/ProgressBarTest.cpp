/*
 * Checks ProgressBar, which moves its fill towards m_target and crops it to length, and
 * TieredProgressBar, which adds reward pegs that bob above it. A test sets the public fields,
 * calls UpdateFill with milliseconds, and reads the current share, the fill's rectangle and the
 * pegs' positions. SnapToTarget takes the place of those updates where the movement itself is of
 * no interest. One test draws a real headless frame, to see that the crop also holds in pixels.
 */
#include "engine/Core/SharedPtr.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/game/hud/ProgressBar.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/TextLabel.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Rect;
using Engine::SharedPtr;
using Engine::Vec2;

constexpr uint32_t kScoreMeterFill = 0xF96F92A1; // a 232 x 28 region of the Level pack

// The rectangle is centred on the node, so a 200-wide fill runs from -100 to 100; the edges
// expected below follow from that.
Engine::TextureDrawer* MakeFill(uint32_t _region, float _width, float _height)
{
    auto* fill = Engine::TextureDrawer::Create(_region, 2.0f, 0, -1, false);
    fill->SetRect(CentredRect(_width, _height));
    return fill;
}

// A peg's face holds both an amount and a tick, under the names by which the tests look them up;
// which of them shows is settled when the peg is added.
Button* MakePeg(const char* _name)
{
    auto* face = new Dialog(_name);
    face->AddWidget(new TextLabel("reward_amount", "", 0u, TextLabel::kCentre));
    auto* tick = new Dialog("image_tick");
    face->AddWidget(tick);
    return new Button(_name, Vec2(0.0f, 0.0f), face, Vec2(0.0f, 0.0f), 0);
}

class ProgressBarTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { UseHudBundle(); }
};

TEST_F(ProgressBarTest, FillsAtATenthOfTheBarASecondAndStopsAtTheTarget)
{
    SharedPtr<ProgressBar> bar(new ProgressBar(MakeFill(kScoreMeterFill, 200.0f, 20.0f), nullptr));
    bar->m_target = 1.0f;
    // 50 steps of 100 ms are 5 s, at a tenth a second half the bar.
    for (int i = 0; i < 50; ++i)
        bar->UpdateFill(100);
    EXPECT_NEAR(bar->GetCurrent(), 0.5f, 1e-5f);
    EXPECT_TRUE(bar->GetSparkles()->m_emitting) << "sparkles while the fill moves";

    // Half full: the fill's left edge stays at the bar's (plus 1.5 px), the sparkles ride its end.
    const Rect shown = bar->GetFill()->GetRect();
    const float x = bar->GetFill()->GetTransform()->GetPosition().x;
    EXPECT_NEAR(shown.maxX - shown.minX, 100.0f, 1e-3f);
    EXPECT_NEAR(x + shown.minX, -100.0f + 1.5f, 1e-3f);
    EXPECT_NEAR(bar->GetSparkles()->GetTransform()->GetPosition().x, x + shown.maxX, 1e-3f);

    // Cut, not squeezed: half the region's length is cropped off its far end.
    Engine::TextureRegion* region = bar->GetFill()->GetRegion();
    ASSERT_NE(region, nullptr);
    ASSERT_NE(region->GetTexture(), nullptr);
    // The region's texel span, shifted up by the texture's U shift, is its length in the units of
    // GetCrop.
    const float length = float((region->GetTexelRight() - region->m_x) << region->GetTexture()->GetUVShiftX());
    EXPECT_NEAR(bar->GetCrop(), length * 0.5f, 1e-2f);

    // 6 s more where 5 would do: without a stop at the target the bar would reach 1.1.
    for (int i = 0; i < 60; ++i)
        bar->UpdateFill(100);
    EXPECT_EQ(bar->GetCurrent(), 1.0f) << "exactly the target, never past it";
    EXPECT_EQ(bar->GetCrop(), 0.0f);
    EXPECT_FALSE(bar->GetSparkles()->m_emitting) << "idle without m_sparklesWhenIdle";
    bar->m_sparklesWhenIdle = true;
    bar->UpdateFill(16);
    EXPECT_TRUE(bar->GetSparkles()->m_emitting);

    bar->m_target = 0.25f;
    bar->m_speed = 2.0f;
    // 0.1 a second times the speed of 2 over 1 s takes off 0.2, which leaves 0.8, still well above
    // the target.
    bar->UpdateFill(1000);
    EXPECT_NEAR(bar->GetCurrent(), 0.8f, 1e-5f) << "shrinks at the same rate, times the speed";
}

// A headless frame of a half-full bar across the 64 x 48 view: the yellow fill covers the left
// half of the bar and nothing is drawn over the right half.
TEST_F(ProgressBarTest, AHalfFullBarDrawsItsLeftHalf)
{
    Engine::SharedPtr<Engine::Node> root(new Engine::Node());
    auto* bar = new ProgressBar(MakeFill(kScoreMeterFill, 48.0f, 12.0f), nullptr);
    // Centred at 32, the 48-wide bar covers x from 8 to 56 and its fill ends at 32, so pixel 18
    // lies in the fill and 46 in the empty half.
    bar->SetPosition(Vec2(32.0f, 24.0f));
    root->AddChild(bar);
    bar->m_target = 0.5f;
    bar->SnapToTarget();
    Content::Testing::DrawFrame(*root);
    const Engine::Colour filled = Engine::Testing::ReadPixel(18, 24);
    // Yellow means strong red and green with little blue, hence a sum for the first two and a
    // separate limit for blue.
    EXPECT_GT(int(filled.r) + filled.g, 300) << "fill at the bar's left";
    EXPECT_LT(int(filled.b), 100);
    const Engine::Colour empty = Engine::Testing::ReadPixel(46, 24);
    EXPECT_LT(int(empty.r) + empty.g + empty.b, 60) << "nothing right of the fill";
    root->RemoveAllChildren();
}

TEST_F(ProgressBarTest, AStillBarNeverMovesButSnapsToItsTarget)
{
    SharedPtr<ProgressBar> bar(new ProgressBar(MakeFill(kScoreMeterFill, 200.0f, 20.0f), nullptr));
    bar->m_animate = false;
    bar->m_target = 0.75f;
    // 10 s would be ample for a moving bar, which needs 7.5 s to reach 0.75.
    for (int i = 0; i < 100; ++i)
        bar->UpdateFill(100);
    EXPECT_EQ(bar->GetCurrent(), 0.0f);
    bar->SnapToTarget();
    EXPECT_EQ(bar->GetCurrent(), 0.75f);
    const Rect shown = bar->GetFill()->GetRect();
    // Snapping reshapes the fill as well as setting the number: 0.75 of 200 is 150.
    EXPECT_NEAR(shown.maxX - shown.minX, 150.0f, 1e-3f);
}

TEST_F(ProgressBarTest, PegsBobInAWaveHalfASecondApartAndRepeat)
{
    SharedPtr<TieredProgressBar> bar(new TieredProgressBar(MakeFill(kScoreMeterFill, 400.0f, 20.0f), nullptr));
    const RewardTier tiers[] = {{10, 5, 0, {}}, {20, 10, 0, {}}, {40, 50, 0, {}}};
    for (const RewardTier& tier : tiers)
        bar->AddPeg(MakePeg("peg"), tier, false, 40);
    const auto& pegs = bar->GetMilestones();
    // Screen y grows downwards, so rest minus current is positive when the peg is raised.
    auto lift = [&](uint32_t _i) {
        return pegs[_i].rest.y - pegs[_i].peg->GetTransform()->GetPosition().y;
    };

    // A bob tops 900 ms into it; peg n starts 500 ms x n after the first.
    struct Sample {
        uint32_t at;
        uint32_t peg;
        float lift;
    };
    // In order of time, because the clock below only runs forward. Peg 2 starts at 1000, so it
    // still rests at 950 and tops at 1900; peg 0 is back down at 1800, twice its 900 ms rise.
    const Sample samples[] = {{450, 1, 0.0f}, {450, 2, 0.0f}, {900, 0, 8.0f}, {950, 2, 0.0f},
                              {1400, 1, 8.0f}, {1800, 0, 0.0f}, {1900, 2, 8.0f}};
    uint32_t now = 0;
    for (const Sample& sample : samples) {
        // The sample times are multiples of 50, so these steps hit each of them exactly.
        for (; now < sample.at; now += 50)
            bar->UpdateFill(50);
        EXPECT_NEAR(lift(sample.peg), sample.lift, 1e-3f) << "peg " << sample.peg << " at " << sample.at << " ms";
    }

    // The first peg starts over every 2500 ms: 900 ms into its second bob it tops again.
    for (; now < 2500 + 900; now += 50)
        bar->UpdateFill(50);
    EXPECT_NEAR(lift(0), 8.0f, 1e-3f);
    // With the repeat off, a bob under way still runs to its end; 5000 ms is long enough for that
    // and for a new one to show if it started.
    bar->m_repeat = false;
    for (uint32_t t = 0; t < 5000; t += 50)
        bar->UpdateFill(50);
    EXPECT_FALSE(pegs[0].active);
    EXPECT_EQ(lift(0), 0.0f) << "a finished bob rests";
}

TEST_F(ProgressBarTest, PegsStandAlongTheBarByGoalAndShowTheirTick)
{
    struct Case {
        int32_t goal;
        int32_t maximum;
        float x;
    };
    // x is goal / maximum * 400 - 200, so 10 of 40 stands at -100. A maximum of 0 cannot be
    // divided by: a goal above zero then goes to the right end, and one of zero or less to the
    // left.
    const Case cases[] = {
        {10, 40, -100.0f}, {40, 40, 200.0f}, {0, 0, -200.0f}, {5, 0, 200.0f}, {-3, 0, -200.0f},
    };
    for (const Case& c : cases) {
        SharedPtr<TieredProgressBar> bar(new TieredProgressBar(MakeFill(kScoreMeterFill, 400.0f, 20.0f), nullptr));
        bar->AddPeg(MakePeg("peg"), RewardTier{c.goal, 7, 0, {}}, c.goal == c.maximum, c.maximum);
        Button* peg = bar->GetMilestones()[0].peg;
        EXPECT_EQ(peg->GetTransform()->GetPosition().x, c.x) << c.goal << " of " << c.maximum;
        EXPECT_EQ(peg->GetTransform()->GetPosition().y, -20.0f) << "above the bar";
        EXPECT_FALSE(peg->IsActive());
        // The 0 of 0 case counts as reached too, since the flag passed to AddPeg is the same
        // comparison.
        const bool reached = c.goal == c.maximum;
        EXPECT_EQ(peg->GetWidget("image_tick")->IsVisible(), reached);
        // The tick takes the amount's place, yet the text is written either way, as the next check
        // shows for hidden labels too.
        EXPECT_EQ(peg->GetTextLabel("reward_amount")->IsVisible(), !reached);
        EXPECT_STREQ(peg->GetTextLabel("reward_amount")->GetText().CStr(), "7") << "a type without a look";
    }
    // A peg's amount reads as the reward screens write it.
    SharedPtr<TieredProgressBar> bar(new TieredProgressBar(MakeFill(kScoreMeterFill, 400.0f, 20.0f), nullptr));
    bar->AddPeg(MakePeg("peg"), RewardTier{10, 250, 0, "gold"}, false, 40);
    EXPECT_STREQ(bar->GetMilestones()[0].peg->GetTextLabel("reward_amount")->GetText().CStr(), "x250");
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
