#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// An in-level tutorial that holds play while it runs.
class GameInteractiveTutorialState : public GameState {
public:
    void OnEnter(Game*) override {}
    void Update(Game*, uint32_t) override {}
    void OnExit(Game*) override {}
    int32_t GetId() const override { return 5; }
};

} // namespace Kelvane::Fizzgrove
