/*
 * Picks the next provider from the list handed over by SetProviders; until that has run, the list
 * is empty and SelectProvider returns null. The weighted selector balances past shows against
 * weights, the priority one walks a sorted list past entries that are cooling down, and the
 * round-robin one ignores statistics. Failures reach the first two only through the statistics
 * object, which is kept by pointer and must outlive its use here.
 */
#include "engine/Adverts/ThirdPartyAdSelectors.h"

#include "engine/Adverts/Provider.h"
#include "engine/Adverts/ProviderStatsSystem.h"

#include <algorithm>
#include <limits>

namespace Kelvane::Engine::Adverts {

void ThirdPartyAdSelectorWeighted::SetProviders(const std::vector<Provider*>& _providers, ProviderStatsSystem* _stats)
{
    m_stats = _stats;
    m_entries.clear();
    m_totalWeight = 0;
    // The sum must be complete before any share is taken. Shares stay fixed until the next call,
    // whereas the choice before the first show reads the weights afresh.
    for (const Provider* provider : _providers)
        m_totalWeight += provider->GetWeight();
    // With no weight at all the shares are not numbers; SelectProvider falls back then.
    for (Provider* provider : _providers)
        m_entries.push_back({provider, float(provider->GetWeight()) / float(m_totalWeight)});
}

bool ThirdPartyAdSelectorWeighted::IsExcluded(const Provider* _provider) const
{
    // A provider needs a record to take part, which also lets SelectProvider use FindStats on
    // included entries without a null check.
    if (m_stats == nullptr || m_stats->FindStats(_provider) == nullptr)
        return true;
    return m_stats->GetFailureStreak() >= 1 && m_stats->GetLastFailed() == _provider;
}

Provider* ThirdPartyAdSelectorWeighted::SelectProvider()
{
    if (m_entries.empty())
        return nullptr;
    // A lone provider is returned before any exclusion test, even if it has just failed.
    if (m_entries.size() == 1)
        return m_entries.front().provider;
    Provider* best = nullptr;
    if (m_stats->GetTotalShows() != 0) {
        float bestScore = std::numeric_limits<float>::lowest();
        Provider* firstIncluded = nullptr;
        for (const Entry& entry : m_entries) {
            if (IsExcluded(entry.provider))
                continue;
            if (firstIncluded == nullptr)
                firstIncluded = entry.provider;
            const float shown = float(m_stats->FindStats(entry.provider)->shows) / float(m_stats->GetTotalShows());
            // Weights 1, 1 and 2 with shows 2, 0 and 2 score -0.25, 0.25 and 0, so the second is
            // picked.
            const float score = entry.share - shown;
            if (score > bestScore) { // false for a score that is not a number
                best = entry.provider;
                bestScore = score;
            }
        }
        // Scores that are all not numbers (every weight 0) leave no winner: the first still serves.
        return best != nullptr ? best : firstIncluded;
    }
    int32_t bestWeight = std::numeric_limits<int32_t>::min();
    for (const Entry& entry : m_entries) {
        if (IsExcluded(entry.provider))
            continue;
        // The strict comparison keeps the earlier of equal weights.
        if (best == nullptr || entry.provider->GetWeight() > bestWeight) {
            best = entry.provider;
            bestWeight = entry.provider->GetWeight();
        }
    }
    return best;
}

void ThirdPartyAdSelectorPriority::SetProviders(const std::vector<Provider*>& _providers, ProviderStatsSystem* _stats)
{
    m_stats = _stats;
    m_entries.clear();
    for (Provider* provider : _providers)
        m_entries.push_back({provider, 0});
    // Stable, so providers of equal priority keep the order they were given in.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& _a, const Entry& _b) {
        return _a.provider->GetPriority() > _b.provider->GetPriority();
    });
}

void ThirdPartyAdSelectorPriority::Update(float _frameDeltaMs)
{
    // Fractions of a millisecond are dropped before the subtraction.
    const int32_t frame = int32_t(uint32_t(_frameDeltaMs));
    for (Entry& entry : m_entries)
        if (entry.coolDownMs >= 1)
            entry.coolDownMs = std::max(0, entry.coolDownMs - frame);
}

Provider* ThirdPartyAdSelectorPriority::SelectProvider()
{
    if (m_entries.empty())
        return nullptr;
    // The cool-down starts here and not at the failure itself. Each call sets it back to the full
    // time while the streak lasts and this provider is still the last to fail.
    if (m_stats != nullptr && m_stats->GetLastFailed() != nullptr && m_stats->GetFailureStreak() >= 1)
        for (Entry& entry : m_entries)
            if (entry.provider == m_stats->GetLastFailed())
                entry.coolDownMs = kCoolDownMs;
    if (m_entries.size() == 1)
        return m_entries.front().provider;
    for (const Entry& entry : m_entries)
        if (entry.coolDownMs == 0 && entry.provider != nullptr)
            return entry.provider;
    // Everything is cooling down, so the highest priority is released early rather than returning
    // none.
    m_entries.front().coolDownMs = 0;
    return m_entries.front().provider;
}

void ThirdPartyAdSelectorRoundRobin::SetProviders(const std::vector<Provider*>& _providers, ProviderStatsSystem*)
{
    m_providers = _providers;
    m_next = 0;
}

Provider* ThirdPartyAdSelectorRoundRobin::SelectProvider()
{
    if (m_providers.empty())
        return nullptr;
    // The index may equal the size after the last provider was handed out; it wraps on the next
    // call.
    if (m_next >= m_providers.size())
        m_next = 0;
    return m_providers[m_next++];
}

} // namespace Kelvane::Engine::Adverts
