#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// Decides, once the board has settled, whether the level is won or needs a continue.
class GameCheckEndedState : public GameState {
public:
    void OnEnter(Game*) override {}
    void Update(Game*, uint32_t) override {}
    void OnExit(Game*) override {}
    int32_t GetId() const override { return 6; }
};

} // namespace Kelvane::Fizzgrove
