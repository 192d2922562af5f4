#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// The application component of the events the device schedules itself ("Double_Points",
// "Triple_Swap", ...). So far which kinds run and their herald icons; their settings,
// schedule and states come with the event model. Main thread only.
class LocalEventService : public Engine::AppComponent {
    KELVANE_CLASS(LocalEventService, AppComponent)

public:
    // The running application's service, or null.
    static LocalEventService* Find();

    // Starts the kind, or extends it when it runs.
    void StartOrExtendEvent(const Engine::String& _type, int32_t _seconds, int32_t _delaySeconds);
    void StopEvent(const Engine::String& _type);
    bool HasEvent(const Engine::String& _type) const;
    // The level-start herald's icon of each running kind that has one (double score, triple swap).
    std::vector<uint32_t> GetHeraldIconIds() const;
    // The resource pack each level loads for every running kind that has one, in the
    // order of GetHeraldIconIds (kinds may share a pack).
    std::vector<int32_t> GetLevelPackIds() const;
    // The local events' pack ("LocalEvent_DoubleScore").
    static constexpr int32_t kLevelPack = 299;
    // The double-points herald for that many running events: 1-3 have one, other counts 0.
    static uint32_t GetRunningCountIconId(uint32_t _count);

private:
    std::set<std::string> m_running;
};

} // namespace Kelvane::Fizzgrove
