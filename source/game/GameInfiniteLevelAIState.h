#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// The opponent's turn on the endless level.
class GameInfiniteLevelAIState : public GameState {
public:
    void OnEnter(Game*) override {}
    void Update(Game*, uint32_t) override {}
    void OnExit(Game*) override {}
    int32_t GetId() const override { return 4; }
};

} // namespace Kelvane::Fizzgrove
