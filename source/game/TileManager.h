#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/Signal.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace Kelvane::Engine {
class Texture;
}

namespace Kelvane::Fizzgrove {

class WorldTileCatalogue;

// Streams the world map's strip of background tiles: tile n is the picture
// "textures/wp/<n>.webp". Only a window of at most 15 tiles around the view is
// kept loaded as textures; the window grows by a little look-ahead in the
// direction of travel when it has room. Tiles whose file is not on the device
// yet wait for their content pack and load when the map's content service
// reports it. The map renderer owns the manager and tells it where the view is.
class TileManager : public Crosslane_Legacy::SignalListener {
public:
    static constexpr int32_t kCapacity = 15;
    static constexpr int32_t kLookAhead = 2;

    // The catalogue is not owned and must outlive the manager. Listens to the
    // content service's download-finished signal when the service is running.
    TileManager(int32_t _firstTile, int32_t _lastTile, const WorldTileCatalogue* _catalogue);
    virtual ~TileManager();

    // Centres the window of loaded tiles on _tile.
    void SetPosition(int32_t _tile);
    // Loads the tiles of the range (with look-ahead, inside the strip), unloading
    // those outside it once the cache is full.
    void RequestRange(int32_t _first, int32_t _last);
    // The loaded texture of the tile; null when the tile is negative or not loaded.
    Engine::Texture* GetTexture(int32_t _tile) const;
    // The content pack of the tile has arrived: the tiles waiting for it load.
    void OnPackDownloaded(const std::string& _pack);

    static std::string GetTilePath(int32_t _tile);
    // The content pack of a world-map area: "dlc_map_area_" and the area number
    // padded to five digits.
    static std::string MakeMapAreaPackName(int32_t _area);

    int32_t GetLoadedCount() const { return int32_t(m_loaded.size()); }
    bool IsWaiting(int32_t _tile) const;
    int32_t GetWindowFirst() const { return m_windowFirst; }
    int32_t GetWindowLast() const { return m_windowLast; }

    // Emitted just before a tile's texture is released.
    Crosslane_Legacy::Signal1<int32_t> m_tileEvicted;

private:
    bool LoadTile(int32_t _tile);
    void Evict(int32_t _tile);

    int32_t m_firstTile;
    int32_t m_lastTile;
    int32_t m_windowFirst = 0;
    int32_t m_windowLast = 0;
    int32_t m_direction = 0;
    std::map<int32_t, Engine::SharedPtr<Engine::Texture>> m_loaded;
    const WorldTileCatalogue* m_catalogue;
    std::list<int32_t> m_waiting;
};

} // namespace Kelvane::Fizzgrove
