#pragma once
#include "engine/Core/Class.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Kelvane::Engine::Adverts {

class Provider;

// One provider's count of adverts shown.
struct ProviderStats {
    uint32_t shows = 0;
};

// Loads, failures and shows of the ad providers, read by the ad manager for its
// back-off and by the selectors for their choice.
class ProviderStatsSystem : public Object {
    KELVANE_CLASS(ProviderStatsSystem, Object)

public:
    // A zeroed record for a provider that has none.
    void AddProvider(const Provider* _provider);
    // Forgets every record, the streak, the shows and the last failed provider.
    void Reset();
    ProviderStats* FindStats(const Provider* _provider);

    void OnLoaded(const Provider* _provider);
    void OnFailed(const Provider* _provider);
    void OnShown(const Provider* _provider);

    // Failures since the last successful load, over all providers.
    int32_t GetFailureStreak() const { return m_failureStreak; }
    int32_t GetTotalShows() const { return m_totalShows; }
    const Provider* GetLastFailed() const { return m_lastFailed; }

private:
    std::map<const Provider*, std::unique_ptr<ProviderStats>> m_records;
    int32_t m_failureStreak = 0;
    int32_t m_totalShows = 0;
    const Provider* m_lastFailed = nullptr;
};

} // namespace Kelvane::Engine::Adverts
