#include "engine/Graphics/TextureAssets.h"

#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Serialisation/Blob.h"

namespace Kelvane::Engine {

namespace {

// A blob the asset cannot read gives null: the pack logs and skips it.
template <typename T>
Object* ReadAsset(T* _asset, const uint8_t* _blob, uint32_t _size)
{
    Blob blob(_blob, _size);
    if (!_asset->LoadFromBlob(blob)) {
        delete _asset;
        return nullptr;
    }
    return _asset;
}

Object* CreateTexture(AssetManager& /*_manager*/, const uint8_t* _blob, uint32_t _size)
{
    return ReadAsset(new Texture(), _blob, _size);
}

Object* CreateTextureRegion(AssetManager& _manager, const uint8_t* _blob, uint32_t _size)
{
    return ReadAsset(new TextureRegion(&_manager), _blob, _size);
}

} // namespace

void RegisterTextureAssets(AssetManager& _manager)
{
    _manager.RegisterBlobFactory(Texture::kTypeTag, CreateTexture);
    _manager.RegisterBlobFactory(TextureRegion::kTypeTag, CreateTextureRegion);
}

} // namespace Kelvane::Engine
