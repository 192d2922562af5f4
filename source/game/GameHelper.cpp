/*
 * Answers small questions about pig packs and running events by asking afresh on each call, so an
 * answer can change during a session.
 */
#include "source/game/GameHelper.h"

#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/game/PigPack.h"

namespace Kelvane::Fizzgrove {

bool GameHelper::IsAdditionalPigsActive()
{
    return GetActivePigPack().enabled;
}

int32_t GameHelper::GetSwapQueueSize()
{
    const LocalEventService* events = LocalEventService::Find();
    // A missing event service counts as the event not running, which gives 2.
    return events != nullptr && events->HasEvent("Triple_Swap") ? 3 : 2;
}

Engine::Quaternion GameHelper::RotationFromAngle(float _radians)
{
    return Engine::Quaternion(Engine::Vec3(0.0f, 0.0f, 1.0f), _radians);
}

bool GameHelper::IsCollectionEventActive()
{
    const EventService* events = EventService::Find();
    return events != nullptr && events->IsEventRunning("Collection_Mini");
}

} // namespace Kelvane::Fizzgrove
