/*
 * Builds, owns and hands out the level's states. The constructor fills the map through Insert,
 * which files each object under the id the object itself reports, so no id is written down here.
 * Get only looks up and never creates, and the pointers it returns stay valid until the table is
 * destroyed.
 */
#include "source/game/GameStateTable.h"

#include "engine/Core/Log.h"
#include "source/game/Characters/FlashPlayerNodePullBackTutorial.h"
#include "source/game/GameBossAIState.h"
#include "source/game/GameCheckContinueState.h"
#include "source/game/GameCheckEndedState.h"
#include "source/game/GameEndedState.h"
#include "source/game/GameInfiniteLevelAIState.h"
#include "source/game/GameInitilisationState.h"
#include "source/game/GameInteractiveTutorialState.h"
#include "source/game/GameLostState.h"
#include "source/game/GamePlayingState.h"
#include "source/game/GameStartedState.h"
#include "source/game/GameWonState.h"

#include <string>

namespace Kelvane::Fizzgrove {

GameStateTable::GameStateTable(IGameControlCB* _gameControl)
{
    Insert(new GameInitilisationState());
    Insert(new GameStartedState());
    Insert(new GamePlayingState());
    Insert(new GameBossAIState());
    Insert(new GameInfiniteLevelAIState());
    Insert(new GameInteractiveTutorialState());
    Insert(new GameCheckEndedState());
    Insert(new GameCheckContinueState(_gameControl));
    Insert(new GameLostState());
    Insert(new GameWonState());
    Insert(new GameEndedState());
}

GameStateTable::~GameStateTable()
{
    for (auto& [id, state] : m_states)
        delete state;
    m_states.clear();
}

GameState* GameStateTable::Get(int32_t _id) const
{
    const auto found = m_states.find(_id);
    if (found == m_states.end()) {
        Engine::LogError(("level state " + std::to_string(_id) + " does not exist").c_str());
        return nullptr;
    }
    return found->second;
}

// Each state must report an id of its own: emplace keeps the entry already there, so a second
// object with the same id would be neither found by Get nor deleted with the table.
void GameStateTable::Insert(GameState* _state) { m_states.emplace(_state->GetId(), _state); }

} // namespace Kelvane::Fizzgrove
