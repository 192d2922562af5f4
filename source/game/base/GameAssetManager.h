#pragma once
#include "engine/Serialisation/AssetManager.h"

#include <cstdint>
#include <map>
#include <string>

namespace Kelvane::Fizzgrove {

// The game's asset manager (the application's GetAssetManager): pack files are
// counted by their users, so a pack two features load stays until both let it
// go, and resource packs are known by their number (GameHelper's pack table).
class GameAssetManager : public Engine::AssetManager {
public:
    // The game application's manager; null when the running application has another.
    static GameAssetManager* Find();

    // Loads the pack file, or counts one more user when it is loaded.
    void LoadPackfile(const Engine::String& _path) override;
    // Unloads the pack file whatever its count.
    void UnloadAll(const Engine::String& _path) override;
    // Whether the pack file of that resource pack is loaded.
    virtual bool IsPackLoaded(int32_t _pack) const;
    // Releases one load of a loaded resource pack, unloading it at the last; nothing
    // when it is not loaded.
    void UnloadPackIfLoaded(int32_t _pack);
    // The users counted for a pack file; 0 when it is not loaded.
    uint32_t GetLoadCount(const Engine::String& _path) const;

private:
    std::map<std::string, uint32_t> m_loadCounts;
};

} // namespace Kelvane::Fizzgrove
