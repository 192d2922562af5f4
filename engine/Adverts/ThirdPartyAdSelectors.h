#pragma once
#include <cstdint>
#include <vector>

namespace Kelvane::Engine::Adverts {

class Provider;
class ProviderStatsSystem;

// Decides which provider the ad manager asks for an advert next. Selectors only
// read providers and statistics; they never request, show or delete them.
class ThirdPartyAdSelectorBase {
public:
    virtual ~ThirdPartyAdSelectorBase() = default;
    // Rebuilds the selector's own list in the providers' order.
    virtual void SetProviders(const std::vector<Provider*>& _providers, ProviderStatsSystem* _stats) = 0;
    virtual void Update(float /*_frameDeltaMs*/) {}
    // The provider to request; null for none.
    virtual Provider* SelectProvider() = 0;
};

// Picks the provider furthest below its weight's share of the shows; before any
// show, the heaviest. The provider that failed last sits out while the failure
// streak lasts.
class ThirdPartyAdSelectorWeighted : public ThirdPartyAdSelectorBase {
public:
    void SetProviders(const std::vector<Provider*>& _providers, ProviderStatsSystem* _stats) override;
    Provider* SelectProvider() override;

private:
    struct Entry {
        Provider* provider;
        float share;
    };
    bool IsExcluded(const Provider* _provider) const;

    std::vector<Entry> m_entries;
    ProviderStatsSystem* m_stats = nullptr;
    int32_t m_totalWeight = 0;
};

// Picks the highest-priority provider not cooling down; the provider that failed
// last cools down for 30 s of frame time.
class ThirdPartyAdSelectorPriority : public ThirdPartyAdSelectorBase {
public:
    static constexpr int32_t kCoolDownMs = 30000;

    void SetProviders(const std::vector<Provider*>& _providers, ProviderStatsSystem* _stats) override;
    void Update(float _frameDeltaMs) override;
    Provider* SelectProvider() override;

private:
    struct Entry {
        Provider* provider;
        int32_t coolDownMs;
    };
    std::vector<Entry> m_entries;
    ProviderStatsSystem* m_stats = nullptr;
};

// Picks the providers in turn.
class ThirdPartyAdSelectorRoundRobin : public ThirdPartyAdSelectorBase {
public:
    void SetProviders(const std::vector<Provider*>& _providers, ProviderStatsSystem* _stats) override;
    Provider* SelectProvider() override;

private:
    std::vector<Provider*> m_providers;
    uint32_t m_next = 0;
};

} // namespace Kelvane::Engine::Adverts
