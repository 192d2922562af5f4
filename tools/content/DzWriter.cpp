/*
 * Collects members in memory and lays them out as an archive image of tables followed by
 * compressed chunks, optionally with the chunks moved to numbered part files. AddFile checks and
 * splits a path; Build compresses the data, assigns chunks a part and an offset, then emits the
 * header; Write builds first and touches the disk only if that succeeded. Chunk numbers tie it
 * together: chunkData and the image's chunk list grow in step, and a member's list holds indices
 * into both.
 */
#include "tools/content/DzWriter.h"

#include "engine/IO/PathNames.h"
#include "tools/content/ByteWriter.h"
#include "tools/content/LzmaChunk.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <span>

namespace Kelvane::Tools {

namespace {

// Ends a member's chunk list, so no chunk may carry this index; Build stops at 65535 chunks, whose
// last index is 0xFFFE.
constexpr uint16_t kEndOfList = 0xFFFF;
// Three 32-bit and two 16-bit fields, as Build writes them; dataStart is wrong if the two ever
// differ.
constexpr size_t kChunkRecordSize = 16;

std::string ToLower(std::string_view _text)
{
    std::string lower(_text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool WriteWholeFile(const std::filesystem::path& _path, const std::vector<uint8_t>& _bytes, std::string& _error)
{
    std::ofstream out(_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(_bytes.data()), static_cast<std::streamsize>(_bytes.size()));
    if (!out) {
        _error = "cannot write " + _path.string();
        return false;
    }
    return true;
}

} // namespace

DzWriter::DzWriter(DzWriterOptions _options)
    : m_options(_options)
{
    // A chunk size of 0 would keep Build's loop over the data from ever advancing.
    m_options.chunkSize = std::max<uint32_t>(m_options.chunkSize, 1);
}

// The NUL test comes first because the name check gets a C string and would judge only the part
// before a NUL. A trailing separator is refused since it would leave an empty member name.
bool DzWriter::AddFile(std::string_view _path, std::vector<uint8_t> _data)
{
    // Member names become paths where archives are unpacked: the engine's rule for names from data.
    if (_path.find('\0') != std::string_view::npos || !Engine::IsSafeRelativeName(std::string(_path).c_str())
        || _path.back() == '/' || _path.back() == '\\')
        return false;
    std::string path(_path);
    std::replace(path.begin(), path.end(), '/', '\\');
    // Case is folded only for this key: after "Gfx/a.png", "gfx\A.PNG" is refused, while the
    // archive keeps the spelling first given.
    if (!m_pathsSeen.emplace(ToLower(path), m_members.size()).second)
        return false;
    size_t cut = path.rfind('\\');
    Member member;
    if (cut != std::string::npos) {
        member.folder = path.substr(0, cut);
        member.name = path.substr(cut + 1);
    } else {
        member.name = path;
    }
    member.data = std::move(_data);
    m_members.push_back(std::move(member));
    return true;
}

bool DzWriter::Build(std::string_view _archiveFileName, DzImage& _image, std::string& _error) const
{
    // Starts from an empty image; after a false return it may hold partial results. Encoder
    // failures come out as std::runtime_error from EncodeLzmaChunk.
    _image = {};
    if (m_members.size() > 0xFFFF) {
        _error = "more than 65535 files";
        return false;
    }

    // Folders: 0 is the root; the others in order of first use, matched without case
    // as the readers match them.
    std::vector<std::string> folders;
    std::map<std::string, uint16_t> folderIndex;
    std::vector<uint16_t> memberFolder;
    for (const Member& member : m_members) {
        if (member.folder.empty()) {
            memberFolder.push_back(0);
            continue;
        }
        // emplace leaves an existing entry alone, so a repeated folder yields its first index. The
        // index can wrap only at 65535 folders, which the check after the loop refuses.
        auto [it, added] = folderIndex.emplace(ToLower(member.folder), static_cast<uint16_t>(folders.size() + 1));
        if (added)
            folders.push_back(member.folder);
        memberFolder.push_back(it->second);
    }
    if (folders.size() + 1 > 0xFFFF) {
        _error = "more than 65534 folders";
        return false;
    }

    // Compress every chunk first: the header's size depends only on the counts.
    std::vector<std::vector<uint8_t>> chunkData;
    std::vector<std::vector<uint16_t>> chunkLists(m_members.size());
    for (size_t i = 0; i < m_members.size(); ++i) {
        std::span<const uint8_t> data(m_members[i].data);
        // The last piece may be shorter: 1,200,000 bytes at the default size give 524,288, 524,288
        // and 151,424. An empty member gets no chunk, and its list is just the end marker.
        for (size_t at = 0; at < data.size(); at += m_options.chunkSize) {
            if (chunkData.size() >= kEndOfList) {
                _error = "more than 65535 chunks";
                return false;
            }
            std::span<const uint8_t> piece = data.subspan(at, std::min<size_t>(m_options.chunkSize, data.size() - at));
            chunkLists[i].push_back(static_cast<uint16_t>(chunkData.size()));
            chunkData.push_back(EncodeLzmaChunk(piece, m_options.preset));
            DzChunkInfo info;
            info.uncompressedSize = static_cast<uint32_t>(piece.size());
            info.compressedSize = static_cast<uint32_t>(chunkData.back().size());
            info.kind = kDzKindLzma | (piece.size() > kDzDefaultBlockSize ? kDzKindSizesBuffer : 0);
            _image.chunks.push_back(info);
        }
    }
    // The format needs one chunk even when every member is empty.
    if (chunkData.empty()) {
        // One zero byte that no member's list refers to.
        const uint8_t filler = 0;
        chunkData.push_back(EncodeLzmaChunk(std::span(&filler, 1), m_options.preset));
        _image.chunks.push_back({0, 0, static_cast<uint32_t>(chunkData.back().size()), 1, kDzKindLzma});
    }

    // Place the chunks: after the tables in the archive file, or in part files of
    // at most maxPartBytes each (a larger chunk gets a part of its own).
    std::string baseName(_archiveFileName);
    _image.parts.emplace_back();
    std::vector<uint64_t> partSizes(1, 0);
    for (DzChunkInfo& info : _image.chunks) {
        // When splitting, the first chunk opens part 1, so part 0 keeps the tables alone. With a
        // limit of 100, chunks of 60, 50 and 120 bytes land in parts 1, 2 and 3.
        bool newPart = partSizes.size() == 1
            || (partSizes.back() > 0 && partSizes.back() + info.compressedSize > m_options.maxPartBytes);
        if (m_options.splitParts && newPart) {
            _image.partNames.push_back(baseName + "." + std::to_string(partSizes.size()));
            partSizes.push_back(0);
        }
        info.part = static_cast<uint16_t>(partSizes.size() - 1);
        info.offset = static_cast<uint32_t>(partSizes.back()); // relative until the header size is known
        partSizes.back() += info.compressedSize;
    }
    if (partSizes.size() > 0xFFFF) {
        _error = "more than 65535 part files";
        return false;
    }

    ByteWriter header;
    header.WriteBytes(std::span(reinterpret_cast<const uint8_t*>("DTRZ"), 4));
    header.WriteU16(static_cast<uint16_t>(m_members.size()));
    header.WriteU16(static_cast<uint16_t>(folders.size() + 1));
    header.WriteU8(0);
    for (const Member& member : m_members)
        header.WriteCString(member.name);
    for (const std::string& folder : folders)
        header.WriteCString(folder);
    for (size_t i = 0; i < m_members.size(); ++i) {
        header.WriteU16(memberFolder[i]);
        for (uint16_t chunk : chunkLists[i])
            header.WriteU16(chunk);
        header.WriteU16(kEndOfList);
    }
    header.WriteU16(static_cast<uint16_t>(partSizes.size()));
    header.WriteU16(static_cast<uint16_t>(_image.chunks.size()));
    _image.chunkTableOffset = header.GetSize();
    // The part names follow the chunk table but are counted beforehand, as offsets in part 0 must
    // already include them.
    size_t namesSize = 0;
    for (const std::string& name : _image.partNames)
        namesSize += name.size() + 1;
    const uint64_t dataStart = header.GetSize() + kChunkRecordSize * _image.chunks.size() + namesSize;
    for (DzChunkInfo& info : _image.chunks) {
        uint64_t offset = info.offset + (info.part == 0 ? dataStart : 0);
        // Chunks are checked in the order they were placed, so the first one to cross 4 GiB in a
        // part fails here before a later offset, cut to 32 bits above, is used.
        if (offset + info.compressedSize > 0xFFFFFFFFull) {
            _error = "chunk data beyond 4 GiB in one part file";
            return false;
        }
        info.offset = static_cast<uint32_t>(offset);
        header.WriteU32(info.offset);
        header.WriteU32(info.compressedSize);
        header.WriteU32(info.uncompressedSize);
        header.WriteU16(info.kind);
        header.WriteU16(info.part);
    }
    for (const std::string& name : _image.partNames)
        header.WriteCString(name);

    _image.parts.resize(partSizes.size());
    _image.parts[0] = header.TakeBytes();
    // Same order as the placement loop, so a chunk lands at the offset recorded for it.
    for (size_t i = 0; i < chunkData.size(); ++i) {
        std::vector<uint8_t>& part = _image.parts[_image.chunks[i].part];
        part.insert(part.end(), chunkData[i].begin(), chunkData[i].end());
    }
    return true;
}

bool DzWriter::Write(const std::filesystem::path& _path, std::string& _error) const
{
    DzImage image;
    if (!Build(_path.filename().string(), image, _error))
        return false;
    if (!WriteWholeFile(_path, image.parts[0], _error))
        return false;
    // partNames starts at part 1, hence the shift by one. Files already written stay on disk if a
    // later one fails.
    for (size_t i = 1; i < image.parts.size(); ++i) {
        if (!WriteWholeFile(_path.parent_path() / image.partNames[i - 1], image.parts[i], _error))
            return false;
    }
    return true;
}

} // namespace Kelvane::Tools
