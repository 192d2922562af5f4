#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// The level held for an interactive tutorial: only the launcher, its view, the
// level view, the collection animations, the peg dragons and the tutorial manager
// move, so the board stands still until the player fires.
class GameInteractiveTutorialState : public GameState {
public:
    void OnEnter(Game*) override {}
    void Update(Game* _game, uint32_t _dtMs) override;
    void OnExit(Game*) override {}
    int32_t GetId() const override { return 5; }
};

} // namespace Kelvane::Fizzgrove
