#include "source/game/tests/LevelIntro.h"

#include "source/game/Game.h"
#include "source/game/GameStartedState.h"
#include "source/game/GameStateTable.h"
#include "source/game/hud/GameInfoView.h"

namespace Kelvane::Fizzgrove::Testing {

bool PlayThroughIntro(Game& _game, const std::function<void()>& _frame)
{
    auto* started = dynamic_cast<GameStartedState*>(_game.GetStateTable()->Get(Game::kStateStarted));
    for (int frame = 0; frame < 600; ++frame) {
        if (_game.GetCurrentStateId() == Game::kStatePlaying)
            return true;
        // The panel's node may be in no tree that updates: it is ended as its timeline ends it.
        GameInfoView* panel = _game.GetInfoView();
        if (_game.GetCurrentStateId() == Game::kStateStarted && started->GetPhase() == 2 &&
            panel->GetCurrent() != nullptr)
            panel->OnAnimationFinished(panel->GetCurrent());
        _frame();
    }
    return false;
}

} // namespace Kelvane::Fizzgrove::Testing
