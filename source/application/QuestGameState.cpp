#include "source/application/QuestGameState.h"

#include "source/SpecialEvent/EventService.h"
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
    return player ? &player->GetWorldProgress() : nullptr;
}

bool QuestGameState::HasCompletedQuest(uint32_t _hash) const
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player && player->HasCompletedQuest(_hash);
}

bool QuestGameState::IsCandyActive() const
{
    return GameHelper::IsCandyActive();
}

bool QuestGameState::IsGuestBirdEventRunning() const
{
    const EventService* events = EventService::Find();
    return events && events->IsEventRunning("Guest_Bird");
}

int32_t QuestGameState::GetActiveGuestBird() const
{
    // The event records carry no bird id yet, so no particular guest bird is ever active.
    return 0;
}

} // namespace Kelvane::Fizzgrove
