/*
 * Answers whether the birds wear their Furywing looks by comparing the running event's unlock
 * level with a level read through a settable function pointer.
 */
#include "source/game/Characters/Furywing.h"

#include "source/SpecialEvent/EventService.h"

namespace Kelvane::Fizzgrove {

namespace {
LevelReachedSource s_levelReached = nullptr;
}

void SetLevelReachedSource(LevelReachedSource _source)
{
    s_levelReached = _source;
}

bool IsFurywingUnlocked()
{
    const EventService* events = EventService::Find();
    // GetCurrentEvent is dereferenced further down without a null check, which relies on this
    // early return.
    if (events == nullptr || !events->IsEventRunning("Furywing"))
        return false;
    const uint32_t reached = s_levelReached != nullptr ? s_levelReached() : 0;
    return reached >= uint32_t(events->GetCurrentEvent()->GetLevelUnlocked());
}

} // namespace Kelvane::Fizzgrove
