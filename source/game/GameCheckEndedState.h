#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// Once a resolved shot left the level out of shots or time, or its end
// condition holds: keeps the board running until falling bubbles settle, then
// decides between the won state, the continue offer and the lost state.
class GameCheckEndedState : public GameState {
public:
    static constexpr uint32_t kLauncherLock = 2048;
    static constexpr int32_t kSettleMs = 2000;
    static constexpr int32_t kTimeUpShowMs = 3000;

    void OnEnter(Game* _game) override;
    void Update(Game* _game, uint32_t _dtMs) override;
    void OnExit(Game* _game) override;
    int32_t GetId() const override { return 6; }

    int32_t GetPhase() const { return m_phase; }
    bool WasTimeUpShown() const { return m_timeUpShown; }

private:
    void AdvanceEntryPhase(Game* _game, uint32_t _dtMs);

    int32_t m_phase = 3;
    int32_t m_timerMs = 0;
    bool m_timeUpShown = false;
};

} // namespace Kelvane::Fizzgrove
