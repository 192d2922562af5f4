#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvane::Tools {

// Chunk kind flags of the archive format.
inline constexpr uint16_t kDzKindLzma = 0x0008;
// Marks a chunk whose size the reader's decode buffer is sized for.
inline constexpr uint16_t kDzKindSizesBuffer = 0x0400;
// The reader's default decode buffer; larger chunks carry kDzKindSizesBuffer.
inline constexpr uint32_t kDzDefaultBlockSize = 0x80000;

struct DzWriterOptions {
    uint32_t chunkSize = kDzDefaultBlockSize; // uncompressed bytes per chunk
    uint32_t preset = 6;                      // LZMA preset 0-9
    bool splitParts = false;                  // chunk data in part files beside the archive
    uint64_t maxPartBytes = 64u << 20;        // when splitting: chunk bytes per part file
};

struct DzChunkInfo {
    uint16_t part = 0;
    uint32_t offset = 0;           // of the chunk's header in its part file
    uint32_t compressedSize = 0;   // header and stream
    uint32_t uncompressedSize = 0;
    uint16_t kind = 0;
};

// A built archive: the archive file (part 0), the further part files and where things lie.
struct DzImage {
    std::vector<std::vector<uint8_t>> parts;
    std::vector<std::string> partNames;  // names of parts 1.. as stored in the archive
    std::vector<DzChunkInfo> chunks;
    size_t chunkTableOffset = 0;         // in part 0
};

// Writes `.dz` content archives: members split into LZMA chunks, a file table with
// per-file chunk lists and a folder table keyed by the folder path with "\\" separators.
class DzWriter {
public:
    explicit DzWriter(DzWriterOptions _options = {});

    // _path is the member's path inside the archive, with "/" or "\\" separators.
    // False (and nothing added) for an empty, absolute, "..", scheme or duplicate name.
    bool AddFile(std::string_view _path, std::vector<uint8_t> _data);

    // Builds the archive; part file names derive from _archiveFileName. False with
    // _error set when the contents exceed what the format can hold.
    bool Build(std::string_view _archiveFileName, DzImage& _image, std::string& _error) const;
    // Builds and writes the archive and its part files next to it.
    bool Write(const std::filesystem::path& _path, std::string& _error) const;

private:
    struct Member {
        std::string folder; // "\\" separated, empty for the root
        std::string name;
        std::vector<uint8_t> data;
    };

    DzWriterOptions m_options;
    std::vector<Member> m_members;
    std::map<std::string, size_t> m_pathsSeen; // lower-case full paths
};

} // namespace Kelvane::Tools
