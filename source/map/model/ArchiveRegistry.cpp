#include "source/map/model/ArchiveRegistry.h"

namespace Kelvane::Fizzgrove {

namespace {

struct ArchiveRow {
    const char* name;
    const char* crcText;
    uint32_t size;
};

// The archives of the content release the game ships with.
constexpr ArchiveRow kArchiveRows[] = {
    {"dlc_pigs_bundled.dz", "6DAADB4E", 222319},
    {"dlc_additional_pigs.dz", "EDD03EF0", 332583},
    {"dlc_daily_rewards.dz", "9B44824", 700648},
    {"dlc_ambience.dz", "6DC8FE83", 15597661},
    {"dlc_level_difficulty_pools.dz", "F09431CA", 3542},
    {"dlc_map_area_00001.dz", "544E97F8", 414488},
    {"dlc_map_area_00164.dz", "3A428A6E", 553864},
};

} // namespace

ArchiveRegistry& ArchiveRegistry::GetInstance()
{
    static ArchiveRegistry s_registry;
    return s_registry;
}

void ArchiveRegistry::LoadTable()
{
    for (const ArchiveRow& row : kArchiveRows) {
        m_crcTexts.emplace(row.name, row.crcText);
        m_sizes.emplace(row.name, row.size);
    }
}

const std::string& ArchiveRegistry::GetCrcText(const std::string& _archiveName)
{
    return m_crcTexts[_archiveName];
}

uint32_t ArchiveRegistry::GetSize(const std::string& _archiveName)
{
    return m_sizes[_archiveName];
}

} // namespace Kelvane::Fizzgrove
