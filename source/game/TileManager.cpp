/*
 * Keeps a sliding window of map tiles in a cache whose entries are either decoded textures or null
 * placeholders. SetPosition and RequestRange both end in Request, which settles the window, evicts
 * tiles outside it when room is needed and takes places for the missing ones. LoadNext later fills
 * the placeholders one by one. Tiles that could not be loaded go to the waiting list, which
 * OnPackDownloaded tries again.
 */
#include "source/game/TileManager.h"

#include "crosslane/ServiceManager.h"
#include "engine/Collections/ByteArray.h"
#include "engine/Graphics/Texture.h"
#include "engine/IO/File.h"
#include "engine/IO/FileUtils.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/MapDLCRequestor.h"
#include "source/map/model/WorldTileCatalogue.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

MapDLCRequestor* FindContentService()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<MapDLCRequestor>();
}

} // namespace

TileManager::TileManager(int32_t _firstTile, int32_t _lastTile, const WorldTileCatalogue* _catalogue)
    : m_firstTile(_firstTile), m_lastTile(_lastTile), m_catalogue(_catalogue)
{
    // The signal drops this listener by itself when either side goes first.
    if (MapDLCRequestor* service = FindContentService())
        service->m_downloadFinished.Connect({this, &TileManager::OnPackDownloaded});
}

TileManager::~TileManager() = default;

void TileManager::SetPosition(int32_t _tile)
{
    // Half is 7, and near an end of the strip the window slides instead of shrinking. On a strip 1
    // to 100, tile 50 gives 43 to 57, tile 3 gives 1 to 15 and tile 98 gives 86 to 100.
    const int32_t half = kCapacity / 2;
    const int32_t low = _tile - half - std::max(_tile + half - m_lastTile, 0);
    const int32_t high = _tile > m_firstTile + half ? _tile + half : m_firstTile + 2 * half;
    // The decode range ends before it starts, so no tile is decoded during this call.
    Request(std::max(m_firstTile, low), std::min(high, m_lastTile), _tile, _tile - 1);
    m_centre = _tile;
}

void TileManager::RequestRange(int32_t _first, int32_t _last, bool _decode)
{
    Request(_first, _last, _first, _decode ? _last : _first - 1);
    m_centre = (_first + _last) / 2;
}

void TileManager::Request(int32_t _first, int32_t _last, int32_t _decodeFirst, int32_t _decodeLast)
{
    int32_t last = std::min(m_lastTile, _last);
    // The sign of the right edge's last move is the direction of travel. An unchanged edge keeps
    // the old direction, so repeating a request does not turn the look-ahead round.
    if (last != m_windowLast)
        m_direction = last - m_windowLast;
    int32_t first = std::max(_first, m_firstTile);
    m_windowFirst = first;
    m_windowLast = last;

    // Room to spare: look ahead mostly in the direction of travel, pushed back
    // inside the strip without shrinking.
    if (last - first + 1 < kCapacity) {
        const int32_t extra = std::min(kLookAhead, kCapacity - (last - first + 1));
        // With a look-ahead of 2 the quarter is 0, so both extra tiles go to one side: 10 to 14
        // moving right becomes 10 to 16. At the end of a strip 1 to 100, 96 to 100 becomes 94 to
        // 100.
        const int32_t quarter = extra / 4;
        if (m_direction <= 0) {
            first -= extra - quarter;
            last += quarter;
        } else {
            first -= quarter;
            last += extra - quarter;
        }
        first -= std::max(last - m_lastTile, 0);
        last += std::max(m_firstTile - first, 0);
        first = std::clamp(first, m_firstTile, m_lastTile);
        last = std::clamp(last, m_firstTile, m_lastTile);
    }

    // The map is walked in ascending order, so the lowest tile is at the front and the highest at
    // the back; the choice of victim below relies on this.
    std::vector<int32_t> outside;
    for (const auto& [tile, texture] : m_loaded)
        if (tile < first || tile > last)
            outside.push_back(tile);
    // The list is rebuilt for the new window, so tiles that have left it no longer wait for a
    // pack.
    m_waiting.clear();
    if (last < first)
        return;

    const int32_t loadedBefore = GetLoadedCount();
    int32_t loadedNow = 0;
    for (int32_t tile = first; tile <= last; ++tile) {
        const bool decode = tile >= _decodeFirst && tile <= _decodeLast;
        if (const auto found = m_loaded.find(tile); found != m_loaded.end()) {
            if (decode && !found->second)
                Decode(tile);
            continue;
        }
        // Evictions are not subtracted from the sum: with 15 places taken, each missing tile drops
        // one outside tile before it loads, which keeps the count at 15. Tiles inside the window
        // are not dropped.
        if (loadedNow + loadedBefore >= kCapacity && !outside.empty()) {
            // Drop from the side the view moves away from.
            const auto victim = m_direction < 0 ? outside.end() - 1 : outside.begin();
            Evict(*victim);
            outside.erase(victim);
        }
        if (LoadTile(tile, decode))
            ++loadedNow;
        else
            m_waiting.push_front(tile);
    }
}

Engine::Texture* TileManager::GetTexture(int32_t _tile) const
{
    if (_tile < 0)
        return nullptr;
    const auto found = m_loaded.find(_tile);
    return found != m_loaded.end() ? found->second.Get() : nullptr;
}

void TileManager::OnPackDownloaded(const std::string& _pack)
{
    if (!m_catalogue)
        return;
    // The test does the loading as well: a tile leaves the list only if it belongs to this pack
    // and loads now. The others go on waiting.
    std::erase_if(m_waiting,
                  [&](int32_t _tile) { return m_catalogue->IsTileInPack(_tile, _pack) && LoadTile(_tile, true); });
}

bool TileManager::LoadNext()
{
    int32_t nearest = -1;
    // On equal distance the lower tile wins: with the centre at 50 and both 49 and 51 undecoded,
    // 49 comes first.
    for (const auto& [tile, texture] : m_loaded)
        if (!texture && (nearest < 0 || std::abs(tile - m_centre) < std::abs(nearest - m_centre)))
            nearest = tile;
    if (nearest < 0)
        return false;
    Decode(nearest);
    return true;
}

bool TileManager::IsWaiting(int32_t _tile) const
{
    return std::find(m_waiting.begin(), m_waiting.end(), _tile) != m_waiting.end();
}

std::string TileManager::GetTilePath(int32_t _tile)
{
    return "textures/wp/" + std::to_string(_tile) + ".webp";
}

std::string TileManager::MakeMapAreaPackName(int32_t _area)
{
    return MapDLCManager::GetAreaPackName(_area);
}

bool TileManager::LoadTile(int32_t _tile, bool _decode)
{
    if (m_loaded.contains(_tile))
        return false;
    if (!Engine::FileUtils::FileExists(GetTilePath(_tile)))
        return false;
    // The null texture takes the place in the cache before any decoding, so the tile already
    // counts towards the capacity.
    m_loaded.emplace(_tile, nullptr);
    return !_decode || Decode(_tile);
}

bool TileManager::Decode(int32_t _tile)
{
    const std::string path = GetTilePath(_tile);
    // The decoder logs what is wrong with a file it cannot take.
    const std::unique_ptr<Engine::ByteArray> bytes(Engine::File(path.c_str()).ReadAll());
    Engine::Texture* texture = bytes ? Engine::Texture::FromWebP(path.c_str(), *bytes, nullptr, true) : nullptr;
    if (!texture) {
        // Giving up the place keeps LoadNext from picking the same bad tile every frame; a later
        // Request that covers it tries again.
        m_loaded.erase(_tile);
        return false;
    }
    m_loaded[_tile] = Engine::SharedPtr<Engine::Texture>(texture);
    return true;
}

void TileManager::Evict(int32_t _tile)
{
    // Listeners run while the entry is still in the map, so GetTexture still answers for the tile,
    // with null if it was never decoded.
    m_tileEvicted.Emit(_tile);
    m_loaded.erase(_tile);
}

} // namespace Kelvane::Fizzgrove
