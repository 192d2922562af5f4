/*
 * Answers the quest books by asking the progress logic or the event helpers afresh on each call.
 * It keeps no state of its own, so a change of player shows at the next call.
 */
#include "source/application/QuestGameState.h"

#include "source/SpecialEvent/GuestBirds.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/map/ProgressLogic.h"

namespace Kelvane::Fizzgrove {

const WorldDataModel* QuestGameState::GetWorld() const
{
    return &ProgressLogic::GetInstance().GetWorldDataModel();
}

WorldProgress* QuestGameState::GetWorldProgress() const
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Null tells the caller that no player exists yet.
    return player ? &player->GetWorldProgress() : nullptr;
}

bool QuestGameState::HasCompletedQuest(uint32_t _hash) const
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Without a player, no quest counts as completed.
    return player && player->HasCompletedQuest(_hash);
}

bool QuestGameState::IsCandyActive() const
{
    return GameHelper::IsCandyActive();
}

bool QuestGameState::IsGuestBirdEventRunning() const
{
    return GuestBirds::IsGuestBirdEventRunning();
}

int32_t QuestGameState::GetActiveGuestBird() const
{
    return int32_t(GuestBirds::GetActiveGuestBird());
}

} // namespace Kelvane::Fizzgrove
