#include "assets/tests/BundleApplication.h"
#include "engine/Core/Colour.h"
#include "engine/Core/FrameClock.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/base/AimLineNode.h"
#include "source/game/base/Cannon.h"
#include "source/game/base/DotsNode.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/effects/OrchelFragment.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/AngerMeterView.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameTopHudSection.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/ObjectiveMeter.h"
#include "source/game/tests/LevelTesting.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/HudSection.h"
#include "source/gui/Image.h"
#include "source/gui/TouchInputManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

// The level's screen drawn at a quarter of its size into the 64 x 48 offscreen
// view, moved so that a chosen screen point lands on the view's centre.
class GameHudFrameTest : public Testing::LevelTest {
protected:
    static constexpr float kScale = 0.25f;

    static void SetUpTestSuite()
    {
        LevelTest::SetUpTestSuite();
        // The game always holds its common screen pack, which the HUD's buttons draw from.
        Content::Testing::LoadBundlePack("GUI");
    }

    Engine::Colour CentreAfterDrawing(const Vec2& _screenPoint)
    {
        Engine::SharedPtr<Engine::Node> root(new Engine::Node());
        Engine::SharedPtr<Engine::Node> frame(new Engine::Node());
        root->AddChild(frame.Get());
        frame->SetScale(kScale);
        frame->SetPosition(Vec2(Engine::Testing::kViewWidth / 2.0f, Engine::Testing::kViewHeight / 2.0f)
                           - _screenPoint * kScale);
        frame->AddChild(m_screen.Get());
        Content::Testing::DrawFrame(*root);
        frame->RemoveChild(m_screen.Get());
        return Engine::Testing::ReadPixel(Engine::Testing::kViewWidth / 2, Engine::Testing::kViewHeight / 2);
    }

    // Whether _part is what the frame shows at _screenPoint: hiding it changes the pixel there.
    bool Shows(Engine::Node& _part, const Vec2& _screenPoint)
    {
        const Engine::Colour with = CentreAfterDrawing(_screenPoint);
        _part.SetVisible(false);
        const Engine::Colour without = CentreAfterDrawing(_screenPoint);
        _part.SetVisible(true);
        return !(with == without);
    }
};

// A touch above the launcher aims it; the frame then shows both bars, the
// launcher's bands and the dots of the aim line where each was laid.
TEST_F(GameHudFrameTest, AnAimedLevelShowsTheBarsTheBandsAndTheAimDots)
{
    if (Engine::Testing::GetHeadlessView() == nullptr)
        FAIL() << "no offscreen GL context: the GL tests need Mesa (scripts/install-deps)";
    Game& game = Start(LoadDetails("level_0001", 1));
    // Where the launcher rests. Its position later is the pulled shot origin: loading a
    // bubble pulls it fully back and aiming charges it, which moves the holder and the
    // bands' ends but not the place the bands hang from.
    const Vec2 launcherRest = game.GetCannon()->GetPosition();
    PlayIntro();
    ASSERT_EQ(game.GetCurrentStateId(), Game::kStatePlaying);

    // The bird hands the first bubble to the launcher, as its spawner reports.
    CannonView& launcher = *game.GetCannonView();
    game.OnBubbleArrived();
    ASSERT_TRUE(launcher.IsLoadedBubbleShown());
    // It lands in the holder with a wobble.
    Run(16, 1);
    EXPECT_NE(game.GetCannon()->GetDisplayPull(), 0.0f);

    const Vec2 touch(200.0f, 450.0f);
    game.GetTouchInputManager()->OnTouchBegin(touch, touch);
    game.GetTouchInputManager()->OnTouchMove(touch, touch);
    Run(16, 2);
    ASSERT_TRUE(game.GetCannon()->IsTouching());
    // The launcher view's frame, as the playing state's view step runs it.
    launcher.Update(16);

    LevelHud& hud = *game.GetHud();
    Engine::Node& top = *hud.GetTopSection()->GetNode();
    Engine::Node& bottom = *hud.GetBottomSection()->GetNode();
    EXPECT_TRUE(Shows(top, Vec2(120.0f, 30.0f))) << "top bar";
    EXPECT_TRUE(Shows(bottom, Vec2(320.0f, 860.0f))) << "bottom bar";

    // The bands run under the holder's picture and the loaded bubble, and the offscreen
    // view is landscape: no bottom margin lowers the bar, which then covers them. They are
    // looked at without any of these.
    bottom.SetVisible(false);
    launcher.GetHolderContainer()->SetVisible(false);
    launcher.GetBallContainer()->SetVisible(false);
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t i = 0; i < 5; i += 2) {
            Engine::TextureDrawer* dot = launcher.GetBandDot(side, i);
            ASSERT_NE(dot, nullptr);
            // The band dots hang on a node at the launcher's resting place.
            EXPECT_TRUE(Shows(*dot, launcherRest + HudSection::PositionOf(dot)))
                << "band " << side << " dot " << i;
        }
    }
    launcher.GetBallContainer()->SetVisible(true);
    launcher.GetHolderContainer()->SetVisible(true);
    bottom.SetVisible(true);

    DotsNode& dots = launcher.GetAimLine(CannonView::eLine_Centre).GetMainDots();
    int32_t checked = 0;
    for (uint32_t i = 0; i < dots.GetDotCount() && checked < 3; ++i) {
        const DotsNode::SingleDot* dot = dots.GetDot(i);
        // Clear of the launcher's own picture.
        if (!dot->attached || dot->position.y > 650.0f)
            continue;
        EXPECT_TRUE(Shows(dots, dot->position)) << "aim dot " << i << " at " << dot->position.x << ","
                                                << dot->position.y;
        ++checked;
    }
    EXPECT_EQ(checked, 3);
    game.GetTouchInputManager()->OnTouchEnd(touch, touch, true);
}

// Near the colour _rgb, as the placeholder packs paint it.
::testing::AssertionResult Near(const Engine::Colour& _pixel, int _r, int _g, int _b)
{
    const int r = _pixel.r, g = _pixel.g, b = _pixel.b;
    if (std::abs(r - _r) <= 30 && std::abs(g - _g) <= 30 && std::abs(b - _b) <= 30)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn " << r << "," << g << "," << b << ", wanted about " << _r << ","
                                         << _g << "," << _b;
}

// A pig level's bird (kind 6) fills the anger meter with its own purple, not the layout's
// orange, and the level's gauge beside the board fills green once its one pig is down.
TEST_F(GameHudFrameTest, TheAngerMeterShowsTheBirdsFillAndAPigLevelItsObjectiveGauge)
{
    if (Engine::Testing::GetHeadlessView() == nullptr)
        FAIL() << "no offscreen GL context: the GL tests need Mesa (scripts/install-deps)";
    Engine::ResetFrameClock(); // 16 ms frames
    Game& game = Start(LoadDetails("level_0914", 914));
    PlayIntro();
    ASSERT_NE(game.GetAngerMeter(), nullptr);
    AngerMeterView& anger = game.GetAngerMeter()->GetView();
    anger.SetFill(1.0f);
    auto* angerFill = dynamic_cast<Image*>(anger.GetButton()->FindWidget("meter_fill"));
    ASSERT_NE(angerFill, nullptr);
    // Above the middle: the placeholder writes its id below it.
    const Vec2 angerPoint = HudSection::WorldPositionOf(angerFill) - Vec2(0.0f, 40.0f);
    EXPECT_TRUE(Shows(*angerFill, angerPoint));
    EXPECT_TRUE(Near(CentreAfterDrawing(angerPoint), 150, 50, 215)) << "the anger meter's fill";

    ObjectiveMeter* gauge = game.GetHud()->GetObjectiveMeter();
    ASSERT_NE(gauge, nullptr);
    Engine::Node& gaugeFill = *gauge->GetDialog()->FindWidget("meter_fill");
    game.SetObjectiveCounter(1);
    for (int frame = 0; frame < 300; ++frame)
        game.GetHud()->Update(16);
    const Vec2 gaugePoint = HudSection::WorldPositionOf(&gaugeFill) - Vec2(0.0f, 30.0f);
    EXPECT_TRUE(Shows(gaugeFill, gaugePoint));
    EXPECT_TRUE(Near(CentreAfterDrawing(gaugePoint), 40, 200, 60)) << "the objective gauge's fill";
}

// Each half of a broken kind-13 bubble shows on the level's effect layer in the bubble's blue.
TEST_F(GameHudFrameTest, TheHalvesOfABrokenKind13BubbleShowInItsBlue)
{
    if (Engine::Testing::GetHeadlessView() == nullptr)
        FAIL() << "no offscreen GL context: the GL tests need Mesa (scripts/install-deps)";
    Game& game = Start(LoadDetails("level_0001", 1));
    PlayIntro();
    GameParticleManager& particles = *game.GetParticles();
    for (const int32_t variant : {OrchelFragment::kUpper, OrchelFragment::kLower}) {
        SCOPED_TRACE(variant);
        const Vec2 at(320.0f, variant == OrchelFragment::kUpper ? 400.0f : 600.0f);
        particles.AddOrchelFragment(variant, at);
        auto* half
            = dynamic_cast<OrchelFragment*>(particles.GetGameEffects()[particles.GetGameEffects().GetCount() - 1]);
        ASSERT_NE(half, nullptr);
        EXPECT_TRUE(Shows(*half->GetSprite(), at));
        EXPECT_TRUE(Near(CentreAfterDrawing(at), 40, 160, 200));
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
