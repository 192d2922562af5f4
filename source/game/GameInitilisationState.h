#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// The first state of every level: announces the start and loads the level's sounds.
class GameInitilisationState : public GameState {
public:
    void OnEnter(Game* _game) override;
    void Update(Game*, uint32_t) override {}
    void OnExit(Game*) override {}
    int32_t GetId() const override { return -1; }
};

} // namespace Kelvane::Fizzgrove
