#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class InfiniteLevelSaveData;

// The endless level mode's client of the weekly leaderboard service, owned by the
// mode's manager. So far the score posts it keeps pending in the player's record:
// the service's session, boards and reward claims come with the online leaderboard,
// and until then nothing is sent.
class InfiniteLevelLeaderboard {
public:
    // A run's weekly score for the board _identifier, kept in _record as the pending post
    // (a pending post of the same board at least as high stays) and sent once a session
    // is there. Nothing for an empty identifier.
    void SubmitScore(uint32_t _score, const Engine::String& _identifier, InfiniteLevelSaveData& _record);
};

} // namespace Kelvane::Fizzgrove
