#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// The boss's turn on boss levels.
class GameBossAIState : public GameState {
public:
    void OnEnter(Game*) override {}
    void Update(Game*, uint32_t) override {}
    void OnExit(Game*) override {}
    int32_t GetId() const override { return 3; }
};

} // namespace Kelvane::Fizzgrove
