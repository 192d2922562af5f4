#pragma once
#include "source/game/GameState.h"
#include "source/game/StateMachine.h"

namespace Kelvane::Fizzgrove {

// The level's state machine; the Game asks it to change by id through the
// state table and runs it once per frame.
class GameStateMachine : public StateMachine<GameState, Game> {
public:
    using StateMachine::StateMachine;
};

} // namespace Kelvane::Fizzgrove
