#pragma once
#include "source/game/GameState.h"

#include <array>
#include <cstddef>

namespace Kelvane::Fizzgrove {

// The level's intro: the board scrolls in before play begins. Least form: the launcher
// is locked with bit 1 while it lasts, and its first frame passes on to play.
class GameStartedState : public GameState {
public:
    static constexpr uint32_t kLauncherLock = 1;

    void OnEnter(Game* _game) override;
    void Update(Game* _game, uint32_t _dtMs) override;
    void OnExit(Game* _game) override;
    int32_t GetId() const override { return 0; }

    // Which of boosts 1 to 4 the player chose for this level.
    void SetChosenBoosts(const std::array<bool, 4>& _chosen) { m_chosenBoosts = _chosen; }
    bool IsBoostChosen(int32_t _boost) const { return m_chosenBoosts[std::size_t(_boost - 1)]; }

private:
    std::array<bool, 4> m_chosenBoosts{};
};

} // namespace Kelvane::Fizzgrove
