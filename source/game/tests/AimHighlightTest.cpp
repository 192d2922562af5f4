#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "source/game/base/Cannon.h"
#include "source/game/GamePlayingState.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardView.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/gui/TouchInputManager.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/hud/CannonView.h"
#include "source/game/tests/LevelTesting.h"

#include <json/reader.h>
#include <json/value.h>

#include <gtest/gtest.h>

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

} // namespace
} // namespace Kelvane::Fizzgrove
