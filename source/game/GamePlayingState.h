#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// Normal play: the one place where the launcher, the physics step, the board,
// the buckets and the actors are updated, in a fixed order, and where play
// hands over to the end check. The check-ended and won states run its Update
// as a sub-step so the board keeps moving while they decide.
class GamePlayingState : public GameState {
public:
    // The launcher locks play lifts: the set-up's and the continue offer's.
    static constexpr uint32_t kReleasedLocks = 256 | 64;
    static constexpr int32_t kBubbleSwitchSound = 289;

    void OnEnter(Game* _game) override;
    void Update(Game* _game, uint32_t _dtMs) override;
    void OnExit(Game* _game) override;
    int32_t GetId() const override { return 2; }

private:
    void UpdateClocks(Game* _game, uint32_t _dtMs);

    Game* m_clockGame = nullptr;
    int32_t m_lastShownSeconds = 0;
};

} // namespace Kelvane::Fizzgrove
