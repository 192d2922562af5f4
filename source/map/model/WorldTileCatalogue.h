#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace Kelvane::Fizzgrove {

// For each background tile of the world map, the downloadable content pack its
// picture arrives in. Tiles shipped with the game have no pack.
class WorldTileCatalogue {
public:
    void SetTilePack(int32_t _tile, const std::string& _pack) { m_packs[_tile] = _pack; }
    // True when _pack is the pack the tile comes in.
    bool IsTileInPack(int32_t _tile, const std::string& _pack) const
    {
        const auto found = m_packs.find(_tile);
        return found != m_packs.end() && found->second == _pack;
    }

private:
    std::map<int32_t, std::string> m_packs;
};

} // namespace Kelvane::Fizzgrove
