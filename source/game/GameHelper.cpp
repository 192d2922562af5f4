#include "source/game/GameHelper.h"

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
    return events != nullptr && events->HasEvent("Triple_Swap") ? 3 : 2;
}

} // namespace Kelvane::Fizzgrove
