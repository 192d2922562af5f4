#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/TQNUsers/Save/InfiniteLevelSaveData.h"
#include "source/game/Game.h"
#include "source/game/GameEndedState.h"
#include "source/game/base/Score.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

#include <algorithm>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {
void AddPendingRewards(TQNPlayer& _player, const std::vector<PendingEventReward>& _rewards)
{
    for (const PendingEventReward& reward : _rewards)
        _player.AddPendingEventReward(reward.type, reward.rewardName, reward.amount, reward.extra);
}
} // namespace

void GameEndedState::RecordEndlessRun(Game* _game, TQNPlayer& _player)
{
    GameStats& stats = _game->GetStats();
    InfiniteLevelManager* manager = _game->GetInfiniteLevelManager();
    if (manager != nullptr)
        stats.SetStat(GameStats::kSegmentsPlaced, int32_t(manager->GetPlacedSegmentCount()));
    InfiniteLevelSaveData& record = _player.GetInfiniteLevelSaveData();
    record.AddCollected(uint32_t(std::max(stats.GetStat(GameStats::kPigsPopped), 0)));
    if (manager == nullptr)
        return;
    manager->GetLeaderboard().SubmitScore(record.collected_for_week, record.weekly_leaderboard_identifier, record);
    const std::vector<PendingEventReward> reached = manager->GrantReachedDailyTiers(record);
    for (const PendingEventReward& reward : reached)
        ClientSideAnalytics::GetInstance().InfiniteLevelRewardClaimed(reward.rewardName, reward.amount);
    AddPendingRewards(_player, reached);
}

void GameEndedState::RecordGuestBirdChallenge(Game* _game, TQNPlayer& _player)
{
    auto* record = dynamic_cast<LocalGuestBirdEventSaveData*>(
        _player.GetEventSaveDataService().FindEventSaveData("Local_Guest_Bird"));
    if (record == nullptr)
        return;
    record->AddPrimaryCollected(uint32_t(std::max(_game->GetScore()->GetStars(), 0)));
    record->AddSecondaryCollected(_game->GetStats().GetStat(GameStats::kFeatherEarned) == 1 ? 1 : 0);
    if (const LocalGuestBirdManager* manager = LocalGuestBirdManager::Find())
        AddPendingRewards(_player, manager->CheckReachedRewards(*record));
}

} // namespace Kelvane::Fizzgrove
