#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The map HUD's friends leaderboard as the HUD drives it; made by the layer that
// knows the scores (the HUD cannot reach them).
class IHudLeaderboardList {
public:
    virtual ~IHudLeaderboardList() = default;
    // Points the list at level _level of the world map and asks for its scores.
    virtual void ShowLevel(int32_t _level) = 0;
    // Asks every level's scores anew and shows mode _mode (0: 5 rows, 1: 11).
    virtual void Refresh(int32_t _mode) = 0;
    // A screen change runs: refills wait for its end.
    virtual void Suspend() = 0;
    // Every frame.
    virtual void Update() = 0;
};

} // namespace Kelvane::Fizzgrove
