#include "source/SpecialEvent/LocalEventService.h"

#include "engine/Application/Application.h"
#include "source/SpecialEvent/RewardUtils.h"

#include <set>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// The kinds with a herald: its icon is the kind's reward icon, and every level loads
// the local events' pack while one runs.
const std::set<std::string> kHeraldKinds = {"Double_Points", "Level_Lifetime_Double_Points", "Triple_Swap"};

// The running kinds that have a herald, in the kinds' order.
std::vector<std::string> RunningHeraldKinds(const std::set<std::string>& _running)
{
    std::vector<std::string> kinds;
    for (const std::string& type : _running) {
        if (kHeraldKinds.count(type) != 0)
            kinds.push_back(type);
    }
    return kinds;
}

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
    for (const std::string& kind : RunningHeraldKinds(m_running))
        icons.push_back(RewardUtils::GetRewardIconId(Engine::String(kind.c_str())));
    return icons;
}

std::vector<int32_t> LocalEventService::GetLevelPackIds() const
{
    std::vector<int32_t> packs;
    for (size_t i = 0; i < RunningHeraldKinds(m_running).size(); ++i)
        packs.push_back(kLevelPack);
    return packs;
}

uint32_t LocalEventService::GetRunningCountIconId(uint32_t _count)
{
    return _count >= 1 && _count <= kMostCountedEvents ? kRunningCountIconBase + _count : 0;
}

} // namespace Kelvane::Fizzgrove
