#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"

#include <cstdint>
#include <map>

namespace Kelvane::Fizzgrove::Questbook {

// The icons of quest panels: statistic name to icon and reward kind to icon, as
// texture asset ids. Filled once at start-up; look-ups are exact (letter case counts).
class IconMap : public Engine::AppComponent {
    KELVANE_CLASS(IconMap, Engine::AppComponent)

public:
    // The running application's map, or null.
    static IconMap* Find();

    // Fills both tables (104 statistics, 11 reward kinds).
    void RegisterIcons();
    // 0 for a name or kind without an entry.
    uint32_t GetIcon(const Engine::String& _statistic) const;
    uint32_t GetRewardIcon(const Engine::String& _rewardKind) const;

private:
    std::map<Engine::String, uint32_t> m_statistics;
    std::map<Engine::String, uint32_t> m_rewards;
};

} // namespace Kelvane::Fizzgrove::Questbook
