#include "source/infinite_level/InfiniteLevelLeaderboard.h"

#include "source/TQNUsers/Save/InfiniteLevelSaveData.h"

namespace Kelvane::Fizzgrove {

void InfiniteLevelLeaderboard::SubmitScore(uint32_t _score, const Engine::String& _identifier,
                                           InfiniteLevelSaveData& _record)
{
    if (_identifier.IsEmpty())
        return;
    // Kept first, so a post that is not sent now goes out at the next start.
    _record.SetScorePost(_identifier, _score);
}

void InfiniteLevelLeaderboard::AddRewardRequest(const Engine::String& _identifier, InfiniteLevelSaveData& _record)
{
    if (!_identifier.IsEmpty())
        _record.SetRewardRequestId(_identifier);
}

} // namespace Kelvane::Fizzgrove
