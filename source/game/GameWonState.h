#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// The level is won: the remaining shots are fired and the board drops.
class GameWonState : public GameState {
public:
    void OnEnter(Game*) override {}
    void Update(Game*, uint32_t) override {}
    void OnExit(Game*) override {}
    int32_t GetId() const override { return 9; }
};

} // namespace Kelvane::Fizzgrove
