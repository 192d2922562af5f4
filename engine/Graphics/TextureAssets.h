#pragma once

namespace Kelvane::Engine {

class AssetManager;

// Registers the blob factories of textures ("Txtr") and texture regions
// ("TxRg"); a region looks its atlas up in the manager that made it.
void RegisterTextureAssets(AssetManager& _manager);

} // namespace Kelvane::Engine
