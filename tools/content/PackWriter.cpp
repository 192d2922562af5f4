/*
 * Collects assets as finished blobs and serialises them in the order added: a 16-byte header, an
 * {id, size} table, then the blobs. AddBlob puts a tag and the total size in front of a payload,
 * while AddRawBlob and AddPack store blobs that already start that way. Ids are not checked for
 * duplicates.
 */
#include "tools/content/PackWriter.h"

#include "tools/content/ByteWriter.h"

#include <fstream>
#include <stdexcept>

namespace Kelvane::Tools {

namespace {
constexpr size_t kBlobHeadSize = 8;
} // namespace

void PackWriter::SetHeaderBytes(uint8_t _first, uint8_t _second)
{
    m_headerFirst = _first;
    m_headerSecond = _second;
}

void PackWriter::AddBlob(uint32_t _id, uint32_t _tag, std::span<const uint8_t> _payload)
{
    ByteWriter blob;
    blob.WriteU32(_tag);
    // The size counts the head too: a 10-byte payload records 18.
    blob.WriteU32(static_cast<uint32_t>(kBlobHeadSize + _payload.size()));
    blob.WriteBytes(_payload);
    m_assets.push_back({_id, blob.TakeBytes()});
}

void PackWriter::AddRawBlob(uint32_t _id, std::vector<uint8_t> _blob)
{
    m_assets.push_back({_id, std::move(_blob)});
}

void PackWriter::AddPack(uint32_t _id, const PackWriter& _inner)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // Takes a snapshot, so later additions to _inner do not reach this pack. The bytes need no
    // further head, since a pack itself begins with a tag and its total size.
    if (!_inner.Build(bytes, error))
        throw std::length_error(error);
    AddRawBlob(_id, std::move(bytes));
}

bool PackWriter::Build(std::vector<uint8_t>& _bytes, std::string& _error) const
{
    if (m_assets.size() > 0xFFFF) {
        _error = "more than 65535 assets in one pack";
        return false;
    }
    ByteWriter out;
    out.WriteU32(kPackTag);
    out.WriteU32(0); // total size, patched below
    out.WriteU8(m_headerFirst);
    out.WriteU8(m_headerSecond);
    out.WriteU16(static_cast<uint16_t>(m_assets.size()));
    out.WriteU32(0);
    for (const Asset& asset : m_assets) {
        out.WriteU32(asset.id);
        // The unpadded size, so a reader must round it up to 4 to find the next blob.
        out.WriteU32(static_cast<uint32_t>(asset.blob.size()));
    }
    for (const Asset& asset : m_assets) {
        out.WriteBytes(asset.blob);
        out.PadTo(4);
    }
    // Includes the last blob's padding: a single 18-byte blob ends at 16 + 8 + 18 = 42 and is
    // padded to 44.
    out.PatchU32(4, static_cast<uint32_t>(out.GetSize()));
    _bytes = out.TakeBytes();
    return true;
}

bool PackWriter::Write(const std::string& _path, std::string& _error) const
{
    std::vector<uint8_t> bytes;
    if (!Build(bytes, _error))
        return false;
    std::ofstream file(_path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        _error = "cannot write " + _path;
        return false;
    }
    return true;
}

} // namespace Kelvane::Tools
