#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// The level's intro: the board scrolls in before play begins.
class GameStartedState : public GameState {
public:
    void OnEnter(Game*) override {}
    void Update(Game*, uint32_t) override {}
    void OnExit(Game*) override {}
    int32_t GetId() const override { return 0; }
};

} // namespace Kelvane::Fizzgrove
