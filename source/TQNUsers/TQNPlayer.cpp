#include "source/TQNUsers/TQNPlayer.h"

namespace Kelvane::Fizzgrove {

void TQNPlayer::AddDailyStat(DailyChallengesSaveData::eChallenge _id, int32_t _amount)
{
    const int32_t total = GetDailyStat(_id) + _amount;
    m_dailyStats.RemoveKey(_id);
    m_dailyStats.Insert(_id, total);
    m_dailyStatSignal.Emit(_id);
}

int32_t TQNPlayer::GetDailyStat(DailyChallengesSaveData::eChallenge _id) const
{
    int32_t total = 0;
    m_dailyStats.TryGetValue(_id, total);
    return total;
}

} // namespace Kelvane::Fizzgrove
