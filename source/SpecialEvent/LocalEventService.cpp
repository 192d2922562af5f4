#include "source/SpecialEvent/LocalEventService.h"

#include "engine/Application/Application.h"

#include <map>

namespace Kelvane::Fizzgrove {

namespace {

// The kinds with an icon record and the herald icon it names.
const std::map<std::string, uint32_t> kHeraldIcons = {
    {"Double_Points", 1891225276u}, {"Level_Lifetime_Double_Points", 1891225276u}, {"Triple_Swap", 247988041u}};

constexpr uint32_t kRunningCountIconBase = 3953778517u;
constexpr uint32_t kMostCountedEvents = 3;

} // namespace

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

std::vector<uint32_t> LocalEventService::GetHeraldIconIds() const
{
    std::vector<uint32_t> icons;
    for (const std::string& type : m_running) {
        const auto icon = kHeraldIcons.find(type);
        if (icon != kHeraldIcons.end())
            icons.push_back(icon->second);
    }
    return icons;
}

uint32_t LocalEventService::GetRunningCountIconId(uint32_t _count)
{
    return _count >= 1 && _count <= kMostCountedEvents ? kRunningCountIconBase + _count : 0;
}

} // namespace Kelvane::Fizzgrove
