#pragma once
#include "source/map/model/DLCManager.h"

#include <functional>
#include <string>

namespace Kelvane::Fizzgrove {

class MapDescription;

// The manager of the world map's area packs ("dlc_map.dat", kind "mapdlc"). It
// never mounts by itself and never retries on a timer: the map's content
// requestor decides which area packs are wanted and mounted.
class MapDLCManager : public DLCManager {
    KELVANE_SERVICE(MapDLCManager, DLCManager)

public:
    // The world map (map 1) as the progress owner holds it; null while none is loaded.
    using WorldMapSource = std::function<const MapDescription*()>;

    MapDLCManager(GameDownloader* _downloader, Crosslane_Legacy::ConnectivityService* _connectivity,
                  ArchiveManager* _archiveManager, std::string _archiveFolder);

    void SetWorldMap(WorldMapSource _source) { m_worldMap = std::move(_source); }
    const MapDescription* GetWorldMap() const { return m_worldMap ? m_worldMap() : nullptr; }

    // Hands queued packs to the downloader once verified and not paused.
    void update(float _frameTimeMs) override;
    // The name an area's pack is listed under: "dlc_map_area_" and the area number
    // padded to five digits.
    static std::string GetAreaPackName(int32_t _area);
    // The first pack of the area in table order, or null.
    AreaDLCAssetInfo* FindByArea(int32_t _areaId) const;
    // The last level of the highest area reached from area 1 through installed
    // areas without a gap; 0 when area 1 is not installed or the world lacks it.
    uint32_t GetLastInstalledLevel();

protected:
    std::unique_ptr<DLCAssetInfo> MakePack() const override;
    const char* GetKind() const override { return "mapdlc"; }

private:
    WorldMapSource m_worldMap;
};

} // namespace Kelvane::Fizzgrove
