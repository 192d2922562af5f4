#include "source/SpecialEvent/WinStreakManager.h"

#include "engine/Application/Application.h"

namespace Kelvane::Fizzgrove {

WinStreakManager* WinStreakManager::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<WinStreakManager>() : nullptr;
}

} // namespace Kelvane::Fizzgrove
