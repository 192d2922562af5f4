/*
 * Keeps a show count for each registered provider, beside a failure streak and a show total that
 * span all providers. Shows raise both counts, while a load only ends the streak.
 */
#include "engine/Adverts/ProviderStatsSystem.h"

namespace Kelvane::Engine::Adverts {

void ProviderStatsSystem::AddProvider(const Provider* _provider)
{
    // Indexing inserts an empty pointer for a new key, so a repeated call keeps the existing
    // counts.
    auto& record = m_records[_provider];
    if (!record)
        record = std::make_unique<ProviderStats>();
}

void ProviderStatsSystem::Reset()
{
    m_records.clear();
    m_failureStreak = 0;
    m_totalShows = 0;
    m_lastFailed = nullptr;
}

ProviderStats* ProviderStatsSystem::FindStats(const Provider* _provider)
{
    const auto found = m_records.find(_provider);
    return found == m_records.end() ? nullptr : found->second.get();
}

void ProviderStatsSystem::OnLoaded(const Provider*)
{
    // The last failed provider stays set, so readers must check the streak as well.
    m_failureStreak = 0;
}

void ProviderStatsSystem::OnFailed(const Provider* _provider)
{
    m_lastFailed = _provider;
    ++m_failureStreak;
}

void ProviderStatsSystem::OnShown(const Provider* _provider)
{
    // A provider without a record still raises the total, which lowers the shown share of the
    // others.
    if (ProviderStats* stats = FindStats(_provider))
        ++stats->shows;
    ++m_totalShows;
}

} // namespace Kelvane::Engine::Adverts
