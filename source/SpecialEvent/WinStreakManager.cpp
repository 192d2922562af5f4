#include "source/SpecialEvent/WinStreakManager.h"

#include "engine/Application/Application.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"

#include <iterator>

namespace Kelvane::Fizzgrove {

WinStreakManager* WinStreakManager::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<WinStreakManager>() : nullptr;
}

float WinStreakManager::GetRewardTierProgress(uint32_t _levelNumber) const
{
    constexpr int32_t kRunning = 4;
    const EventService* events = EventService::Find();
    const EventSaveDataService* saves = events != nullptr ? events->GetSaveData() : nullptr;
    const auto* record =
        saves != nullptr ? dynamic_cast<const RemoteWinStreakEventSaveData*>(saves->FindEventSaveData("Local_Win_Streak")) : nullptr;
    if (m_state != kRunning || record == nullptr)
        return -1.0f;
    const auto level = record->active_levels.find(_levelNumber);
    if (level == record->active_levels.end())
        return -1.0f;
    return float(std::distance(record->active_levels.begin(), level)) / float(record->active_levels.size());
}

} // namespace Kelvane::Fizzgrove
