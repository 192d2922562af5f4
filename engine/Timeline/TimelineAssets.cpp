// Every asset manager reads "FlAn" blobs as timeline animations.
#include "engine/Serialisation/AssetManager.h"
#include "engine/Timeline/FlashAnimationData.h"

namespace Kelvane::Engine {

namespace {

Object* CreateTimeline(AssetManager& /*_manager*/, const uint8_t* _blob, uint32_t _size)
{
    return ReadAssetBlob(new FlashAnimationData(), _blob, _size);
}

[[maybe_unused]] const bool s_timelinesAdded =
    AssetManager::AddStandardFactory(FlashAnimationData::kTypeTag, CreateTimeline);

} // namespace

} // namespace Kelvane::Engine
