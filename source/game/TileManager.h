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
// direction of travel when it has room. Only the tiles asked for are decoded at
// once: the rest of the window (the look-ahead, the window around a new
// position) holds its place and is decoded one tile a frame by LoadNext, the
// nearest the view first, so opening or jumping the map costs no more than the
// tiles in view. Tiles whose file is not on the device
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

    // Centres the window of loaded tiles on _tile; its tiles are decoded by LoadNext.
    void SetPosition(int32_t _tile);
    // Loads the tiles of the range at once (through LoadNext too when not
    // _decode) and its look-ahead (inside the strip) through LoadNext, unloading
    // those outside it once the cache is full.
    void RequestRange(int32_t _first, int32_t _last, bool _decode = true);
    // Decodes the window's tile nearest the view that is not decoded yet; called
    // once a frame. False when there was none.
    bool LoadNext();
    // The loaded texture of the tile; null when the tile is negative or not loaded
    // (or not decoded yet).
    Engine::Texture* GetTexture(int32_t _tile) const;
    // The content pack of the tile has arrived: the tiles waiting for it load.
    void OnPackDownloaded(const std::string& _pack);

    static std::string GetTilePath(int32_t _tile);
    // The content pack of a world-map area: "dlc_map_area_" and the area number
    // padded to five digits.
    static std::string MakeMapAreaPackName(int32_t _area);

    // Tiles holding a place in the cache, decoded or not.
    int32_t GetLoadedCount() const { return int32_t(m_loaded.size()); }
    bool IsWaiting(int32_t _tile) const;
    int32_t GetWindowFirst() const { return m_windowFirst; }
    int32_t GetWindowLast() const { return m_windowLast; }

    // Emitted just before a tile's texture is released.
    Crosslane_Legacy::Signal1<int32_t> m_tileEvicted;

private:
    // The window with tiles from _decodeFirst to _decodeLast decoded now.
    void Request(int32_t _first, int32_t _last, int32_t _decodeFirst, int32_t _decodeLast);
    // Takes the tile's place when its file is there, decoding it when _decode.
    bool LoadTile(int32_t _tile, bool _decode);
    bool Decode(int32_t _tile);
    void Evict(int32_t _tile);

    int32_t m_firstTile;
    int32_t m_lastTile;
    int32_t m_windowFirst = 0;
    int32_t m_windowLast = 0;
    int32_t m_direction = 0;
    int32_t m_centre = 0; // where LoadNext starts looking
    std::map<int32_t, Engine::SharedPtr<Engine::Texture>> m_loaded; // null: not decoded yet
    const WorldTileCatalogue* m_catalogue;
    std::list<int32_t> m_waiting;
};

} // namespace Kelvane::Fizzgrove
