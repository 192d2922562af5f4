#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// The level is over; nothing of it runs any more.
class GameEndedState : public GameState {
public:
    void OnEnter(Game*) override {}
    void Update(Game*, uint32_t) override {}
    void OnExit(Game*) override {}
    int32_t GetId() const override { return 10; }
};

} // namespace Kelvane::Fizzgrove
