#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class InfiniteLevelSaveData;

// The endless level mode's client of the weekly leaderboard service, owned by the
// mode's manager. So far the score posts and reward claims it keeps pending in the
// player's record: the service's session, boards and answers come with the online
// leaderboard, and until then nothing is sent.
class InfiniteLevelLeaderboard {
public:
    // A run's weekly score for the board _identifier, kept in _record as the pending post
    // (a pending post of the same board at least as high stays) and sent once a session
    // is there. Nothing for an empty identifier.
    void SubmitScore(uint32_t _score, const Engine::String& _identifier, InfiniteLevelSaveData& _record);
    // The claim of the weekly reward of the ended board _identifier, kept in _record until the
    // service answers it. Nothing for an empty identifier.
    void AddRewardRequest(const Engine::String& _identifier, InfiniteLevelSaveData& _record);
};

} // namespace Kelvane::Fizzgrove
