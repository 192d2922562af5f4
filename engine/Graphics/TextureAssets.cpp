// Every asset manager reads "Txtr" and "TxRg" blobs as textures and texture regions.
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Serialisation/AssetManager.h"

namespace Kelvane::Engine {

namespace {

// An atlas read with its pack in memory learns how far down its pictures reach, so that
// its upload never reads the clear rows below them; where that memory is kept, the upload
// waits for the first draw.
Object* CreateTexture(AssetManager& _manager, const uint8_t* _blob, uint32_t _size)
{
    auto* texture = new Texture();
    if (const PackInMemory* pack = _manager.GetPackBeingRead()) {
        texture->SetRowsInUse(TextureRegion::RowsReachedIn(*pack, pack->readingId));
        texture->SetBlobKeeper(pack->keeper);
    }
    return ReadAssetBlob(texture, _blob, _size);
}

// A region looks its atlas up in the manager that made it.
Object* CreateTextureRegion(AssetManager& _manager, const uint8_t* _blob, uint32_t _size)
{
    return ReadAssetBlob(new TextureRegion(&_manager), _blob, _size);
}

[[maybe_unused]] const bool s_texturesAdded = AssetManager::AddStandardFactory(Texture::kTypeTag, CreateTexture);
[[maybe_unused]] const bool s_regionsAdded =
    AssetManager::AddStandardFactory(TextureRegion::kTypeTag, CreateTextureRegion);

} // namespace

} // namespace Kelvane::Engine
