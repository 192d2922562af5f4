#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// The level is lost: play freezes while the characters react, then the level ends.
class GameLostState : public GameState {
public:
    void OnEnter(Game*) override {}
    void Update(Game*, uint32_t) override {}
    void OnExit(Game*) override {}
    int32_t GetId() const override { return 8; }
};

} // namespace Kelvane::Fizzgrove
