#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Kelvane::Tools {

// Four-character type tag as the engine reads it: the first character in the lowest byte.
constexpr uint32_t MakeTypeTag(const char (&_text)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(_text[0]))
        | static_cast<uint32_t>(static_cast<uint8_t>(_text[1])) << 8
        | static_cast<uint32_t>(static_cast<uint8_t>(_text[2])) << 16
        | static_cast<uint32_t>(static_cast<uint8_t>(_text[3])) << 24;
}

inline constexpr uint32_t kPackTag = MakeTypeTag("Pack");

// Writes pack files: a header, the {asset id, blob size} table and the tagged blobs,
// each padded to a multiple of 4. The asset writers (textures, regions, animations)
// produce a tag and a payload and hand them to AddBlob; a whole pack nests as a blob.
class PackWriter {
public:
    void SetHeaderBytes(uint8_t _first, uint8_t _second);

    // A blob of the tag followed by the payload the asset's class reads.
    void AddBlob(uint32_t _id, uint32_t _tag, std::span<const uint8_t> _payload);
    // A blob given whole, its tag and size word included (a pack file read from disk).
    void AddRawBlob(uint32_t _id, std::vector<uint8_t> _blob);
    void AddPack(uint32_t _id, const PackWriter& _inner);

    size_t GetAssetCount() const { return m_assets.size(); }
    // The pack's bytes; false with _error when it holds more than 65535 assets.
    bool Build(std::vector<uint8_t>& _bytes, std::string& _error) const;
    bool Write(const std::string& _path, std::string& _error) const;

private:
    struct Asset {
        uint32_t id;
        std::vector<uint8_t> blob;
    };

    uint8_t m_headerFirst = 0;
    uint8_t m_headerSecond = 0;
    std::vector<Asset> m_assets;
};

} // namespace Kelvane::Tools
