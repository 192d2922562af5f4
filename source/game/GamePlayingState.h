#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// Normal play: the frame of the board, the launcher and the actors. Least form: the
// launcher unlocked and a timed level's clock end listened to while it runs; each
// frame the shot's resolution, the launcher, the physics step, the queued hits, the
// board and the actors.
class GamePlayingState : public GameState {
public:
    // The launcher locks play lifts: the set-up's and the continue offer's.
    static constexpr uint32_t kReleasedLocks = 256 | 64;

    void OnEnter(Game* _game) override;
    void Update(Game* _game, uint32_t _dtMs) override;
    void OnExit(Game* _game) override;
    int32_t GetId() const override { return 2; }
};

} // namespace Kelvane::Fizzgrove
