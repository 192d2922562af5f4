#include "source/game/hud/CannonView.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/base/AimLineNode.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/base/Cannon.h"
#include "source/game/base/DotsNode.h"
#include "source/game/base/ICannonViewCB.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/hud/CannonViewPimoPulse.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/game/tests/FlatBoard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Vec2;

float Length(const AimSegment& _segment)
{
    return (_segment.end - _segment.start).Length();
}

const Vec2 kLauncher(320.0f, 900.0f);
constexpr float kAim = -1.2f;

// A launcher at (320, 900) in the level's walls, aimed low to the left so a path meets both walls:
// a finger held on the aim, where a release would shoot, has pulled it for one frame.
class CannonViewTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { UseHudBundle(); }

    CannonViewTest()
    {
        view = std::make_unique<CannonView>(&world, &board, &cannon, aimLayer.Get(), launcherLayer.Get(), false);
        cannon.SetAimAngle(kAim);
        cannon.OnTouchBegin(kLauncher + Vec2(std::sin(kAim), -std::cos(kAim)) * 200.0f);
        cannon.Update(16);
        view->ShowLoadedBubble(true, false, 0, 0);
    }

    // The pixels drawn past the first bounce.
    float DrawnPastFirstBounce() const
    {
        const std::vector<AimSegment>& drawn = view->GetDrawnPath(CannonView::eLine_Centre);
        float length = 0.0f;
        for (size_t i = 1; i < drawn.size(); ++i)
            length += Length(drawn[i]);
        return length;
    }

    PhysicsWorld world{false, kPhysicsScreenSize};
    PlayAreaWalls walls{&world, kPhysicsScreenSize, 150.0f};
    Testing::FlatBoard board;
    Cannon cannon{&board, kLauncher};
    Engine::SharedPtr<Engine::Node> aimLayer{new Engine::Node()};
    Engine::SharedPtr<Engine::Node> launcherLayer{new Engine::Node()};
    std::unique_ptr<CannonView> view;
};

TEST_F(CannonViewTest, APlainBubbleTracesAtMost150PixelsPastTheWallAndDraws70)
{
    view->SetLoadedShot({1, 2, 0});
    view->Update(16);
    EXPECT_TRUE(view->IsAiming());
    const std::vector<AimSegment>& traced = view->GetPath(CannonView::eLine_Centre);
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_LE(Length(traced[1]), 150.01f);
    EXPECT_NEAR(DrawnPastFirstBounce(), CannonView::kLastSegmentCut, 0.01f);
    EXPECT_TRUE(view->GetAimLine(CannonView::eLine_Centre).GetMainDots().IsVisible());
    EXPECT_EQ(view->GetDrawnPath(CannonView::eLine_Left).size(), 0u);
}

// A finger moved onto the launcher cannot shoot: once the pull has eased off, no line shows
// and the landing preview has no path, though the finger is still down.
TEST_F(CannonViewTest, TheLineShowsOnlyWhileTheLauncherIsPulled)
{
    view->SetLoadedShot({1, 2, 0});
    view->Update(16);
    ASSERT_TRUE(view->IsAiming());
    ASSERT_GT(cannon.GetPower(), 0.0f);
    cannon.OnTouchMove(kLauncher);
    cannon.Update(16);
    ASSERT_TRUE(cannon.IsTouching());
    ASSERT_EQ(cannon.GetPower(), 0.0f);
    view->Update(16);
    EXPECT_FALSE(view->IsAiming());
    EXPECT_TRUE(view->GetPath(CannonView::eLine_Centre).empty());
    EXPECT_FALSE(view->GetAimLine(CannonView::eLine_Centre).GetMainDots().IsVisible());
}

TEST_F(CannonViewTest, AFireballDrawsTwoSegmentsAndThreeWithLongAim)
{
    view->SetLoadedShot({6, 0, 0});
    EXPECT_EQ(view->GetAimLine(CannonView::eLine_Centre).GetMode(), AimLineNode::eMode_Fireball);
    EXPECT_NE(view->GetLastFlash(), nullptr);
    EXPECT_TRUE(view->GetFireballParticles()->IsVisible());
    view->Update(16);
    ASSERT_GE(view->GetPath(CannonView::eLine_Centre).size(), 3u);
    EXPECT_EQ(view->GetDrawnPath(CannonView::eLine_Centre).size(), 2u);

    view->SetLongAim(true, true);
    EXPECT_TRUE(view->IsLongAim());
    view->Update(16);
    const std::vector<AimSegment>& drawn = view->GetDrawnPath(CannonView::eLine_Centre);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_NEAR(Length(drawn[2]), CannonView::kLastSegmentCut, 0.01f);

    // Reloading a fireball plays no second flash; the super fireball does.
    view->SetLoadedShot({6, 0, 0});
    EXPECT_EQ(view->GetLastFlash(), nullptr);
    view->SetLoadedShot({7, 0, 0});
    EXPECT_NE(view->GetLastFlash(), nullptr);
    view->SetLoadedShot({1, 3, 0});
    EXPECT_FALSE(view->GetFireballParticles()->IsVisible());
}

TEST_F(CannonViewTest, ASpreadShotTracesAllThreeLinesAndHidingTheBubbleStopsAiming)
{
    view->SetLoadedShot({42, 0, 0});
    view->Update(16);
    for (int32_t line = 0; line < CannonView::eLine_Count; ++line) {
        EXPECT_EQ(view->GetAimLine(line).GetMode(), AimLineNode::eMode_Special) << line;
        EXPECT_FALSE(view->GetDrawnPath(line).empty()) << line;
    }
    view->ShowLoadedBubble(false, true, 100, 0);
    view->Update(50);
    EXPECT_FALSE(view->IsAiming());
    EXPECT_TRUE(view->GetLoadedBubble()->GetRoot()->IsVisible()); // still scaling out
    view->Update(60);
    EXPECT_FALSE(view->GetLoadedBubble()->GetRoot()->IsVisible());
}

TEST_F(CannonViewTest, BandsRunFromTheirAnchorsToTheHolderAndAZeroFadeChangesNothing)
{
    const Engine::Vec3 first = view->GetBandDot(0, 0)->GetTransform()->GetPosition();
    EXPECT_FLOAT_EQ(first.x, -70.0f);
    const Engine::Vec3 last = view->GetBandDot(1, 4)->GetTransform()->GetPosition();
    EXPECT_GT(last.x, 0.0f);
    EXPECT_LT(last.x, 70.0f);

    const Engine::Colour white = view->GetColour();
    view->StartColourFade(Engine::Colour(uint8_t(0), uint8_t(0), uint8_t(0)), 0);
    view->Update(16);
    EXPECT_EQ(view->GetColour(), white);
}

// The launcher's surroundings at a quarter of their size in the offscreen view, the
// launcher at (32, 40): the aim dots show where they were laid, with dark gaps between.
TEST_F(CannonViewTest, AHeadlessFrameShowsTheAimDotsAlongTheLine)
{
    cannon.SetAimAngle(-0.3f);
    view->SetLoadedShot({1, 2, 0});
    view->Update(16);
    Engine::SharedPtr<Engine::Node> root(new Engine::Node());
    Engine::SharedPtr<Engine::Node> scene(new Engine::Node());
    root->AddChild(scene.Get());
    scene->AddChild(launcherLayer.Get());
    scene->AddChild(aimLayer.Get());
    scene->SetScale(0.25f);
    scene->SetPosition(Vec2(-48.0f, -185.0f));
    Content::Testing::DrawFrame(*root);
    const auto toView = [](const Vec2& _screen) { return Vec2(_screen.x * 0.25f - 48.0f, _screen.y * 0.25f - 185.0f); };
    const auto lit = [](const Vec2& _at) {
        const Engine::Colour pixel = Engine::Testing::ReadPixel(int(_at.x), int(_at.y));
        return int(pixel.r) + pixel.g + pixel.b > 60;
    };

    DotsNode& dots = view->GetAimLine(CannonView::eLine_Centre).GetMainDots();
    int32_t checked = 0;
    for (uint32_t i = 0; i + 1 < dots.GetDotCount(); ++i) {
        const DotsNode::SingleDot* dot = dots.GetDot(i);
        const DotsNode::SingleDot* next = dots.GetDot(i + 1);
        const Vec2 at = toView(dot->position);
        // Clear of the holder and the frame, inside the view.
        if (!dot->attached || !next->attached || dot->position.y > 850.0f || at.y < 2.0f)
            continue;
        EXPECT_TRUE(lit(at)) << "dot " << i << " at " << at.x << "," << at.y;
        EXPECT_FALSE(lit(toView((dot->position + next->position) * 0.5f))) << "gap after dot " << i;
        ++checked;
    }
    EXPECT_GE(checked, 2);
    EXPECT_FALSE(lit(Vec2(60.0f, 5.0f)));
    scene->RemoveAllChildren();
}

// The bubble moves after its delay, reaching its end at the duration; the ball
// parent's world point keeps the holder's height, not the recoil's.
TEST_F(CannonViewTest, TheLoadedBubbleMovesOverItsTimeAndTheBallParentPointIgnoresTheRecoil)
{
    view->MoveLoadedBubble(200, 100, Vec2(0.0f, -250.0f), Vec2(0.0f, 0.0f));
    const auto bubbleY = [this] { return view->GetLoadedBubble()->GetBasePosition().y; };
    view->Update(100);
    EXPECT_FLOAT_EQ(bubbleY(), -250.0f) << "moved during its delay";
    view->Update(100);
    EXPECT_FLOAT_EQ(bubbleY(), -125.0f);
    view->Update(150);
    EXPECT_FLOAT_EQ(bubbleY(), 0.0f);

    const Vec2 ball = view->GetBallParentWorldPosition();
    EXPECT_FLOAT_EQ(ball.y, 900.0f);
    EXPECT_NEAR(ball.x, 320.0f, 60.0f);
}

// Kind 55 switches the ring on, which waits, then throbs; loading it again, or
// any other shot, switches it off.
TEST_F(CannonViewTest, TheRingPulsesWhileItsShotIsLoaded)
{
    CannonViewPimoPulse& pulse = *view->GetPulse();
    view->SetLoadedShot({55, 0, 0});
    EXPECT_EQ(pulse.GetState(), CannonViewPimoPulse::kWaiting);
    EXPECT_FALSE(pulse.IsVisible());
    view->Update(CannonViewPimoPulse::kWaitMs);
    EXPECT_EQ(pulse.GetState(), CannonViewPimoPulse::kPlaying);
    view->Update(CannonViewPimoPulse::kPulseMs / 4);
    EXPECT_GT(pulse.GetPulseScale(), 1.0f);
    view->SetLoadedShot({55, 0, 0});
    EXPECT_FALSE(pulse.IsOn());
    view->SetLoadedShot({55, 0, 0});
    EXPECT_TRUE(pulse.IsOn());
    view->SetLoadedShot({1, 2, 0});
    EXPECT_FALSE(pulse.IsOn());
    EXPECT_FALSE(pulse.IsVisible());
}

// Without the win-streak event's content pack there is no effect to play.
TEST_F(CannonViewTest, WithoutItsContentPackTheWinStreakEffectIsAbsent)
{
    EXPECT_EQ(view->GetWinStreakSkeleton(), nullptr);
    view->PlayWinStreakEffect();
    EXPECT_EQ(view->GetWinStreakSkeleton(), nullptr);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
