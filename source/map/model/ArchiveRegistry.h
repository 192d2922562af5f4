#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace Kelvane::Fizzgrove {

// The catalogue of the content archives the game knows: each archive's expected
// CRC-32 as upper-case hexadecimal text without leading zeros (it is part of the
// archive's file names, so it is kept as written) and its size in bytes. Filled
// once on first use; lookups of unknown names add an empty entry.
class ArchiveRegistry {
public:
    struct ArchiveRow {
        const char* name;
        const char* crcText;
        uint32_t size;
    };

    // The game's registry, over the rows the build wrote from the release's archives.
    static ArchiveRegistry& GetInstance();
    // A registry over other rows (a content release's sample table).
    explicit ArchiveRegistry(std::span<const ArchiveRow> _rows);

    // The CRC text of the archive; empty for a name the table does not hold.
    const std::string& GetCrcText(const std::string& _archiveName);
    // The archive's size in bytes; 0 for a name the table does not hold.
    uint32_t GetSize(const std::string& _archiveName);

private:
    void LoadTable(std::span<const ArchiveRow> _rows);

    std::map<std::string, std::string> m_crcTexts;
    std::map<std::string, uint32_t> m_sizes;
};

} // namespace Kelvane::Fizzgrove
