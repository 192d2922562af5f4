#include "source/SpecialEvent/LocalEventService.h"

#include "engine/Application/Application.h"

#include <map>

namespace Kelvane::Fizzgrove {

namespace {

// The kinds with an icon record: the herald's icon and the resource pack every
// level loads while the kind runs ("LocalEvent_DoubleScore").
struct IconRecord {
    uint32_t heraldIconId;
    int32_t levelPackId;
};
const std::map<std::string, IconRecord> kIconRecords = {{"Double_Points", {1891225276u, 299}},
                                                        {"Level_Lifetime_Double_Points", {1891225276u, 299}},
                                                        {"Triple_Swap", {247988041u, 299}}};

// The icon records of the running kinds that have one, in the kinds' order.
std::vector<const IconRecord*> RunningIconRecords(const std::set<std::string>& _running)
{
    std::vector<const IconRecord*> records;
    for (const std::string& type : _running) {
        const auto record = kIconRecords.find(type);
        if (record != kIconRecords.end())
            records.push_back(&record->second);
    }
    return records;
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
    for (const IconRecord* record : RunningIconRecords(m_running))
        icons.push_back(record->heraldIconId);
    return icons;
}

std::vector<int32_t> LocalEventService::GetLevelPackIds() const
{
    std::vector<int32_t> packs;
    for (const IconRecord* record : RunningIconRecords(m_running))
        packs.push_back(record->levelPackId);
    return packs;
}

uint32_t LocalEventService::GetRunningCountIconId(uint32_t _count)
{
    return _count >= 1 && _count <= kMostCountedEvents ? kRunningCountIconBase + _count : 0;
}

} // namespace Kelvane::Fizzgrove
