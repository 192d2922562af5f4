#include "source/SpecialEvent/LocalEventService.h"

#include "engine/Application/Application.h"

namespace Kelvane::Fizzgrove {

LocalEventService* LocalEventService::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<LocalEventService>() : nullptr;
}

void LocalEventService::StartOrExtendEvent(const Engine::String& _type, int32_t /*_seconds*/, int32_t /*_delaySeconds*/)
{
    m_running.insert(_type.CStr());
}

void LocalEventService::StopEvent(const Engine::String& _type)
{
    m_running.erase(_type.CStr());
}

bool LocalEventService::HasEvent(const Engine::String& _type) const
{
    return m_running.count(_type.CStr()) != 0;
}

} // namespace Kelvane::Fizzgrove
