/*
 * Books what an endless run or a guest-bird challenge has earned into the player's save records.
 * Both functions can run more than once for a level, so the EventShares held by Game remember how
 * much is already booked and a call adds only the growth since then. Rewards newly reached through
 * that growth are then queued on the player as pending.
 */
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
    // The segment count is refreshed even when the call goes on to find no new pigs.
    GameStats& stats = _game->GetStats();
    InfiniteLevelManager* manager = _game->GetInfiniteLevelManager();
    if (manager != nullptr)
        stats.SetStat(GameStats::kSegmentsPlaced, int32_t(manager->GetPlacedSegmentCount()));
    Game::EventShares& shares = _game->GetRecordedEventShares();
    // Clamped before the cast, as a negative statistic would turn into a huge unsigned count.
    const uint32_t pigs = uint32_t(std::max(stats.GetStat(GameStats::kPigsPopped), 0));
    // The first call passes even with no pigs popped, so an empty run is recorded and submitted
    // too.
    if (shares.endlessRunRecorded && pigs <= shares.endlessPigs)
        return;
    InfiniteLevelSaveData& record = _player.GetInfiniteLevelSaveData();
    // With 40 pigs booked and 55 popped now, 15 are added; taking off the smaller of the two keeps
    // the unsigned difference from wrapping.
    record.AddCollected(pigs - std::min(pigs, shares.endlessPigs));
    shares.endlessRunRecorded = true;
    shares.endlessPigs = std::max(pigs, shares.endlessPigs);
    if (manager == nullptr)
        return;
    // Submitted after AddCollected, so the week's count includes this run's new pigs.
    manager->GetLeaderboard().SubmitScore(record.collected_for_week, record.weekly_leaderboard_identifier, record);
    const std::vector<PendingEventReward> reached = manager->GrantReachedDailyTiers(record);
    for (const PendingEventReward& reward : reached)
        ClientSideAnalytics::GetInstance().InfiniteLevelRewardClaimed(reward.rewardName, reward.amount);
    AddPendingRewards(_player, reached);
}

void GameEndedState::RecordGuestBirdChallenge(Game* _game, TQNPlayer& _player)
{
    // The cast also gives null when the record is of another kind, and nothing is booked then.
    auto* record = dynamic_cast<LocalGuestBirdEventSaveData*>(
        _player.GetEventSaveDataService().FindEventSaveData("Local_Guest_Bird"));
    if (record == nullptr)
        return;
    Game::EventShares& shares = _game->GetRecordedEventShares();
    const uint32_t tokens = uint32_t(std::max(_game->GetScore()->GetStars(), 0));
    const uint32_t feathers = _game->IsFeatherEarned() ? 1 : 0;
    // Growth in either one is enough to go on: from 2 stars to 3 with the feather already booked,
    // 1 token and 0 feathers are added.
    if (tokens <= shares.guestTokens && feathers <= shares.guestFeathers)
        return;
    record->AddPrimaryCollected(tokens - std::min(tokens, shares.guestTokens));
    record->AddSecondaryCollected(feathers - std::min(feathers, shares.guestFeathers));
    shares.guestTokens = std::max(tokens, shares.guestTokens);
    shares.guestFeathers = std::max(feathers, shares.guestFeathers);
    const LocalGuestBirdManager* manager = LocalGuestBirdManager::Find();
    if (manager == nullptr)
        return;
    // The reached slots come first, in order from the first not granted: those queued
    // earlier in this level are pending already. The bonus is reached only once.
    size_t slots = 0;
    std::vector<PendingEventReward> added;
    for (const PendingEventReward& reward : manager->CheckReachedRewards(*record)) {
        if (reward.type == PendingEventReward::kLocalGuestBirdTier && slots++ < shares.guestSlotsQueued)
            continue;
        added.push_back(reward);
    }
    // With one slot queued earlier and two reached now, the loop skips the first, adds the second,
    // and this becomes 2.
    shares.guestSlotsQueued = std::max(shares.guestSlotsQueued, slots);
    AddPendingRewards(_player, added);
}

} // namespace Kelvane::Fizzgrove
