#pragma once
#include "engine/Collections/Map.h"

#include <cstdint>

struct spAtlas;
struct spSkeletonData;

namespace Kelvane::Engine {

class Texture;

// One shared file of the skeletons and how many objects use it.
template <typename T>
struct SpineCacheEntry {
    T* data;
    int32_t users;
};

// A page texture shared by every atlas page of the same WebP file.
struct SpineTextureData {
    Texture* texture;
    int32_t users;
    uint16_t width;
    uint16_t height;
};

// The process-wide caches, keyed by the hash of the file path, that let skeletons of the
// same name share their atlas, skeleton data and page textures.
namespace SpineCache {
Map<uint64_t, SpineCacheEntry<spAtlas>*>& Atlases();
Map<uint64_t, SpineCacheEntry<spSkeletonData>*>& Skeletons();
Map<uint64_t, SpineTextureData*>& Textures();
} // namespace SpineCache

} // namespace Kelvane::Engine
