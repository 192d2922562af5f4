#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

class IGameControlCB;

// Offers the player a continue when shots or time ran out; accepted continues
// go to the level's IGameControlCB, given at construction and not owned.
class GameCheckContinueState : public GameState {
public:
    explicit GameCheckContinueState(IGameControlCB* _gameControl)
        : m_gameControl(_gameControl)
    {
    }
    void OnEnter(Game*) override {}
    void Update(Game*, uint32_t) override {}
    void OnExit(Game*) override {}
    int32_t GetId() const override { return 7; }
    IGameControlCB* GetGameControl() const { return m_gameControl; }

private:
    IGameControlCB* m_gameControl;
};

} // namespace Kelvane::Fizzgrove
