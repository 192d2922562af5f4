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

    // Set by the lost state: the lost level was endless.
    void SetEndlessLevel(bool _endless) { m_endlessLevel = _endless; }
    bool WasEndlessLevel() const { return m_endlessLevel; }

private:
    bool m_endlessLevel = false;
};

} // namespace Kelvane::Fizzgrove
