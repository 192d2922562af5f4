#pragma once
#include <cstdint>
#include <string>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// One content pack of a pack list: a downloadable archive, the id game code asks
// for it by, and where it stands in its manager's life cycle.
class DLCAssetInfo {
public:
    DLCAssetInfo() = default;
    DLCAssetInfo(const DLCAssetInfo&) = default;
    DLCAssetInfo& operator=(const DLCAssetInfo&) = default;
    virtual ~DLCAssetInfo() = default;

    // "id", "level", "optional", "enabled", "priority" and "scale" of a pack-list
    // entry; a value of another JSON type keeps its default.
    virtual void ReadJson(const Json::Value& _pack);

    int32_t m_state = 0;   // the manager's state number, 0 when in no state list
    bool m_enabled = true; // wanted: only enabled packs are downloaded and mounted
    int32_t m_priority = 0;
    int32_t m_level = 0; // a required pack is mounted from this level on
    uint8_t m_scale = 0; // the asset scale the content is made for; 0 any
    bool m_optional = true;
    std::string m_id;
    std::string m_name;     // the archive name, the archive registry's key
    std::string m_fileName; // name + "_" + CRC text + ".dat"
    std::string m_path;     // the manager's archive folder + the file name
    uint32_t m_crc = 0;     // the expected CRC-32 of the archive file
    uint32_t m_downloadRequestId = 0; // the downloader's request for the archive; 0 none
    int32_t m_downloadPriority = 1;
    std::string m_kind; // "dlc" or "mapdlc": the asset key of its downloads
};

// The pack of one area of the world map.
class AreaDLCAssetInfo : public DLCAssetInfo {
public:
    // The base keys, then "areaId", "firstLevel" and "lastLevel".
    void ReadJson(const Json::Value& _pack) override;

    int32_t m_areaId = 0; // 1-based
    int32_t m_firstLevel = 0;
    int32_t m_lastLevel = 0;
};

} // namespace Kelvane::Fizzgrove
