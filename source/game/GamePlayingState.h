#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// Normal play: the frame of the board, the launcher and the actors.
class GamePlayingState : public GameState {
public:
    void OnEnter(Game*) override {}
    void Update(Game*, uint32_t) override {}
    void OnExit(Game*) override {}
    int32_t GetId() const override { return 2; }
};

} // namespace Kelvane::Fizzgrove
