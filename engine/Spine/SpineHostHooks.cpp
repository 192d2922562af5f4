// The skeletal runtime's three host hooks: whole-file reads through the engine's files, and page
// textures from WebP files shared through the texture cache.
#include "engine/Collections/ByteArray.h"
#include "engine/Core/Log.h"
#include "engine/Graphics/Texture.h"
#include "engine/IO/File.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Spine/SpineCache.h"
#include "engine/Spine/SpineUtil.h"
#include "platform/skeletal/Atlas.h"
#include "platform/skeletal/HostHooks.h"

#include <cstring>
#include <memory>
#include <string>

using namespace Kelvane::Engine;

namespace {

void LogFileError(const char* _path, const char* _problem)
{
    const std::string text = std::string(_path) + ": " + _problem;
    LogError(text.c_str());
}

// The whole file, or null (logged) when it is missing.
std::unique_ptr<ByteArray> ReadWholeFile(const char* _path)
{
    const File file{String(_path)};
    if (!file.Exists()) {
        LogFileError(_path, "missing skeletal asset file");
        return nullptr;
    }
    return std::unique_ptr<ByteArray>(file.ReadAll());
}

} // namespace

// Returns a buffer that the caller takes over, hence spAlloc. The bytes have no terminating zero,
// so the length must be used, and it is written only on success.
char* _spUtil_readFile(const char* _path, int* _length)
{
    const std::unique_ptr<ByteArray> bytes = ReadWholeFile(_path);
    if (bytes == nullptr)
        return nullptr;
    const uint32_t count = bytes->GetCount();
    char* buffer = static_cast<char*>(spAlloc(count));
    if (count > 0)
        std::memcpy(buffer, bytes->GetItems(), count);
    *_length = static_cast<int>(count);
    return buffer;
}

void _spAtlasPage_createTexture(spAtlasPage* _page, const char* _path)
{
    // The asset scale influences the path, so the key is hashed from the resulting path and not
    // from the one in the atlas.
    const String texturePath = SpineUtil::GetSpinePageTexturePath(_path, AssetManager::GetAssetScale());
    const uint64_t key = SpineUtil::HashName(texturePath.CStr());
    auto& cache = SpineCache::Textures();
    SpineTextureData* cached = nullptr;
    if (cache.TryGetValue(key, cached)) {
        // A shared page reads no file; it takes the texture and the size recorded by the page that
        // loaded it first.
        ++cached->users;
        _page->rendererObject = cached->texture;
        _page->width = cached->width;
        _page->height = cached->height;
        return;
    }
    // A page without its picture stays without texture: its attachments are not drawn.
    const std::unique_ptr<ByteArray> bytes = ReadWholeFile(texturePath.CStr());
    if (bytes == nullptr)
        return;
    Texture* texture = Texture::FromWebP(texturePath, *bytes, nullptr, true);
    if (texture == nullptr) {
        LogFileError(texturePath.CStr(), "page picture cannot be decoded");
        return;
    }
    // One reference is held for the whole cache record, however many pages use it; later pages
    // only raise the user count.
    texture->Retain();
    // The size stored is the one the atlas gave the page, narrowed to 16 bits.
    cache.Insert(key, new SpineTextureData{texture, 1, uint16_t(_page->width), uint16_t(_page->height)});
    _page->rendererObject = texture;
}

void _spAtlasPage_disposeTexture(spAtlasPage* _page)
{
    auto* texture = static_cast<Texture*>(_page->rendererObject);
    // A page whose picture failed to load has nothing to release.
    if (texture == nullptr)
        return;
    _page->rendererObject = nullptr;
    // The texture's name has to equal the path hashed at creation, or the record is not found. The
    // key is taken now because the texture may be gone by the time the record is removed.
    const uint64_t key = SpineUtil::HashName(texture->GetName().CStr());
    auto& cache = SpineCache::Textures();
    SpineTextureData* cached = nullptr;
    if (!cache.TryGetValue(key, cached)) {
        // Without a record there is no count to consult, so the reference is dropped directly.
        DropReference(texture);
        return;
    }
    // With three pages sharing a texture, the first two calls leave 2 and 1 and return; the third
    // reaches 0 and frees it.
    if (--cached->users > 0)
        return;
    DropReference(cached->texture);
    delete cached;
    cache.RemoveKey(key);
}
