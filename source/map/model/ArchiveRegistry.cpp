/*
 * Answers what checksum and size an archive should have, from two maps keyed by archive name that
 * are filled from one row table in the constructor.
 */
#include "source/map/model/ArchiveRegistry.h"

namespace Kelvane::Fizzgrove {

namespace {

// The archives of the content release the game ships with.
constexpr ArchiveRegistry::ArchiveRow kArchiveRows[] = {
#include "ArchiveRows.inc"
};

} // namespace

ArchiveRegistry& ArchiveRegistry::GetInstance()
{
    static ArchiveRegistry s_registry(kArchiveRows);
    return s_registry;
}

ArchiveRegistry::ArchiveRegistry(std::span<const ArchiveRow> _rows)
{
    LoadTable(_rows);
}

void ArchiveRegistry::LoadTable(std::span<const ArchiveRow> _rows)
{
    for (const ArchiveRow& row : _rows) {
        // emplace keeps what is already there, so of two rows with one name the first wins in both
        // maps.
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
