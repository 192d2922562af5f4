/*
 * Offers the bytes to the asset manager twice, first as a texture region and then as a texture.
 * The leading tag is overwritten before each attempt, so the input's own tag does not decide which
 * factory runs. The texture attempt depends on a small headless GL view, created on first need and
 * kept for the process.
 */
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Serialisation/Blob.h"
#include "platform/host/GLView.h"
#include "tools/content/TextureBlobs.h"
#include "tools/fuzz/FuzzTargets.h"

#include <cstring>
#include <memory>

namespace Kelvane::Tools {

namespace {

using namespace Kelvane::Engine;

// Textures are uploaded as they are read: only with a GL context, made once per
// process; without one only regions are read.
bool CanUpload()
{
    // Tried once: if creation fails the null result is kept too, and later inputs skip textures
    // without another attempt.
    static const std::unique_ptr<Host::GLView> s_view = [] {
        Host::ViewConfig config;
        config.headless = true;
        config.width = 8;
        config.height = 8;
        std::string error;
        return Host::GLView::Create(config, error);
    }();
    return s_view != nullptr;
}

// The manager's factory for the tag, over a copy of the bytes that carries it.
std::unique_ptr<Object> Create(AssetManager& _manager, std::vector<uint8_t>& _blob, uint32_t _tag)
{
    // Overwrites the first four bytes in place, so the blob must be at least that long.
    std::memcpy(_blob.data(), &_tag, 4);
    return std::unique_ptr<Object>(_manager.CreateFromBlob(_blob.data(), uint32_t(_blob.size())));
}

} // namespace

int FuzzTexture(const uint8_t* _data, size_t _size)
{
    // The upper bound keeps the length intact when it is narrowed to uint32_t for the factory.
    if (_size < Blob::kHeadSize || _size > 0xFFFFFFFFu)
        return 0;
    std::vector<uint8_t> blob(_data, _data + _size);
    AssetManager manager;
    std::unique_ptr<Object> region = Create(manager, blob, kRegionTag);
    // The cast rests on the region tag written by Create.
    if (region != nullptr)
        static_cast<TextureRegion*>(region.get())->GetTexture();

    if (CanUpload())
        Create(manager, blob, kTextureTag);
    return 0;
}

std::vector<std::vector<uint8_t>> TextureSeeds()
{
    auto blob = [](uint32_t _tag, const std::vector<uint8_t>& _payload) {
        std::vector<uint8_t> bytes(8, 0);
        std::memcpy(bytes.data(), &_tag, 4);
        // The stored size counts the eight-byte head as well, so a 12-byte payload is recorded as
        // 20.
        const uint32_t size = uint32_t(_payload.size() + 8);
        std::memcpy(bytes.data() + 4, &size, 4);
        bytes.insert(bytes.end(), _payload.begin(), _payload.end());
        return bytes;
    };
    Image picture(4, 2, 4);
    RegionRecord region;
    region.textureId = 7;
    region.x = 1;
    region.sourceWidth = region.width = 2;
    region.sourceHeight = region.height = 2;
    region.borderLeft = 1;
    return {blob(kTextureTag, MakeTexturePayload(picture)), blob(kTextureTag, MakeTextureFilePayload(1, 4, 4, "page")),
            blob(kRegionTag, MakeRegionPayload(region))};
}

} // namespace Kelvane::Tools
