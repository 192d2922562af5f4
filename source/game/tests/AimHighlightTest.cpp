#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "source/game/GamePlayingState.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardView.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/actors/ActorShot.h"
#include "source/game/actors/EntityManager.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/Cannon.h"
#include "source/game/hud/CannonView.h"
#include "source/game/tests/LevelTesting.h"
#include "source/gui/TouchInputManager.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <limits>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;
using BubbleType = BubbleBase::BubbleType;

// The real level in play with a chosen bubble loaded, aimed by touches over the board.
class AimHighlightTest : public Testing::LevelTest {
protected:
    void TearDown() override
    {
        SetHighlightSetting(false);
        Testing::LevelTest::TearDown();
    }

    static void SetHighlightSetting(bool _on)
    {
        auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
        if (services->GetService<Crosslane_Legacy::RemoteSettingsService>() == nullptr)
            services->AddService(new Crosslane_Legacy::RemoteSettingsService("none.default", "none.dat"));
        Json::Value block;
        Json::Reader().parse(std::string(R"({"settingsList": [{")") + GamePlayingState::kHighlightSetting
                                 + "\": " + (_on ? "true" : "false") + "}]}",
                             block);
        services->GetService<Crosslane_Legacy::RemoteSettingsService>()->ApplyABSettings(block);
    }

    Game& StartWith(const BubbleType& _loaded)
    {
        Game& game = Start(LoadDetails("level_0944", 9));
        PlayIntro();
        EXPECT_EQ(game.GetCurrentStateId(), Game::kStatePlaying);
        game.OnBubbleArrived();
        game.GetCannon()->SetLoadedBubble(_loaded);
        game.GetCannonView()->SetLoadedShot(_loaded);
        return game;
    }

    // Touches (or drags to) the point and lets the aim settle there.
    void AimAt(const Vec2& _point)
    {
        TouchInputManager& touches = *m_game->GetTouchInputManager();
        if (!m_touching)
            touches.OnTouchBegin(_point, _point);
        touches.OnTouchMove(_point, _point);
        m_touching = true;
        Run(16, 60);
        ASSERT_TRUE(m_game->GetCannonView()->IsAiming());
    }

    void Release(const Vec2& _point)
    {
        m_game->GetTouchInputManager()->OnTouchEnd(_point, _point, true);
        m_touching = false;
        Run(16, 2);
    }

    size_t Highlighted() const
    {
        const PuzzleBoardView& view = m_game->GetBoardManager()->GetView();
        size_t count = 0;
        for (int32_t line = 0; line < CannonView::eLine_Count; ++line)
            count += view.GetHighlightCount(line);
        return count;
    }

    // The on-board bubble nearest the centre aim line's end.
    const ActorPackBubble* TouchedBubble() const
    {
        const Vec2 end = m_game->GetCannonView()->GetPath(CannonView::eLine_Centre).back().end;
        const ActorPackBubble* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (const auto& [cell, entry] : m_game->GetBoardManager()->GetModel().GetGrid().GetEntries()) {
            const ActorPackBubble* bubble = entry.value;
            if (bubble == nullptr || !bubble->IsOnBoard())
                continue;
            const float distance = m_game->GetBoardManager()->GetGeometry().GridToWorld(bubble->m_cell, true)
                                       .DistanceSquared(end);
            if (distance < best) {
                best = distance;
                nearest = bubble;
            }
        }
        return nearest;
    }

    // The on-board bubbles of the type a same-kind strike takes for the bubble.
    size_t CountSameType(const ActorPackBubble& _bubble) const
    {
        size_t count = 0;
        const BubbleType type = _bubble.GetType();
        for (const auto& [cell, entry] : m_game->GetBoardManager()->GetModel().GetGrid().GetEntries()) {
            const ActorPackBubble* bubble = entry.value;
            if (bubble != nullptr && bubble->IsOnBoard() && bubble->GetType() == type)
                ++count;
        }
        return count;
    }

    bool m_touching = false;
};

const Vec2 kAimLeft(150.0f, 300.0f);
const Vec2 kAimRight(470.0f, 300.0f);

// Only a same-kind strike shows its reach with the setting off; with it on, any
// kind with a reach does. A plain bubble reaches nothing to show.
TEST_F(AimHighlightTest, TheBoardHighlightsWhileAimingWhenTheSettingOrTheLoadedKindAsks)
{
    const struct {
        bool setting;
        int32_t kind;
        bool shows;
    } cases[] = {{false, 1, false}, {false, 4, false}, {false, 41, true}, {true, 4, true}, {true, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("setting " + std::to_string(c.setting) + ", kind " + std::to_string(c.kind));
        SetHighlightSetting(c.setting);
        StartWith(BubbleType{c.kind, c.kind == 1 ? 2 : 0, 0});
        AimAt(kAimLeft);
        EXPECT_EQ(Highlighted() > 0, c.shows);
        Release(kAimLeft);
    }
}

TEST_F(AimHighlightTest, TheHighlightFollowsTheAimAndClearsWhenTheShotGoes)
{
    StartWith(BubbleType{41, 0, 0});
    AimAt(kAimLeft);
    const ActorPackBubble* left = TouchedBubble();
    ASSERT_NE(left, nullptr);
    const BubbleType leftType = left->GetType();
    EXPECT_EQ(Highlighted(), CountSameType(*left));

    AimAt(kAimRight);
    const ActorPackBubble* right = TouchedBubble();
    ASSERT_NE(right, nullptr);
    ASSERT_NE(right->GetType(), leftType) << "the two aims should touch bubbles of two types";
    EXPECT_EQ(Highlighted(), CountSameType(*right));

    Release(kAimLeft);
    EXPECT_FALSE(m_game->GetCannonView()->IsAiming());
    EXPECT_EQ(Highlighted(), 0u);
}

// Straight up, the launcher's resting aim: broken off and taken up again, the aim
// never leaves its cells, and the highlight must still come back.
TEST_F(AimHighlightTest, AnAimTakenUpAgainAtTheSameCellsShowsItsHighlightAgain)
{
    Game& game = StartWith(BubbleType{41, 0, 0});
    const Vec2 up(game.GetCannon()->GetPosition().x, 300.0f);
    AimAt(up);
    const size_t shown = Highlighted();
    ASSERT_GT(shown, 0u);
    // The touch ends below the launcher: nothing is fired, the aim stops.
    const Vec2 below(up.x, 990.0f);
    game.GetTouchInputManager()->OnTouchEnd(below, below, true);
    m_touching = false;
    Run(16, 2);
    ASSERT_EQ(game.GetCannon()->GetLoadedBubble().kind, 41);
    EXPECT_EQ(Highlighted(), 0u);
    AimAt(up);
    EXPECT_EQ(Highlighted(), shown);
}

// On a turning board the shot bounces off the ceiling. With the eagle eye, an aim up the right
// wall shows the line turning at the ceiling and coming back down, and the shot fired along it
// meets the ceiling where the line turns.
TEST_F(AimHighlightTest, OnATurningBoardTheLineBouncesOffTheCeilingWhereTheShotDoes)
{
    Game& game = Start(LoadDetails("level_0008", 8));
    ASSERT_EQ(game.GetObjectiveType(), PuzzleBoardManager::kRotatingObjective);
    PlayIntro();
    game.OnBubbleArrived();
    const BubbleType plain{1, 2, 0};
    game.GetCannon()->SetLoadedBubble(plain);
    game.GetCannonView()->SetLoadedShot(plain);
    game.GetCannonView()->SetLongAim(true, true);
    const Vec2 upTheWall(620.0f, 150.0f);
    AimAt(upTheWall);
    const std::vector<AimSegment> line = game.GetCannonView()->GetPath(CannonView::eLine_Centre);
    ASSERT_GE(line.size(), 3u);
    // Off the right wall, then off the ceiling and down towards the board.
    EXPECT_LT(line[1].end.x, line[1].start.x);
    EXPECT_LT(line[1].end.y, 60.0f);
    EXPECT_GT(line[2].end.y, line[2].start.y);

    Release(upTheWall);
    // The shot in flight, looked up each frame: it is gone once it has landed.
    const auto flying = [&game]() -> ActorShot* {
        for (IActor* actor : game.GetActors()->GetEntities()) {
            if (auto* shot = dynamic_cast<ActorShot*>(actor))
                return shot;
        }
        return nullptr;
    };
    // The shot turns at the ends of its straight stretches: it passes through both turns of the line.
    float nearest[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    // Frames of play until the shot has landed; the cap only catches a shot that never does.
    for (int32_t frame = 0; frame < 600; ++frame) {
        const ActorShot* shot = flying();
        if (shot == nullptr)
            break;
        for (size_t turn = 0; turn < 2; ++turn)
            nearest[turn] = std::min(nearest[turn], (shot->GetVisualPosition() - line[turn].end).Length());
        Run(16, 1);
    }
    ASSERT_EQ(flying(), nullptr);
    EXPECT_LT(nearest[0], 2.0f) << "the right wall";
    EXPECT_LT(nearest[1], 2.0f) << "the ceiling";
}

} // namespace
} // namespace Kelvane::Fizzgrove
