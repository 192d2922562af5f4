/*
 * Holds the shared caches as function-local statics, each built when its function is first called,
 * so they are ready even for code that runs during static initialisation.
 */
#include "engine/Spine/SpineCache.h"

namespace Kelvane::Engine::SpineCache {

Map<uint64_t, SpineCacheEntry<spAtlas>*>& Atlases()
{
    static Map<uint64_t, SpineCacheEntry<spAtlas>*> s_atlasCache;
    return s_atlasCache;
}

Map<uint64_t, SpineCacheEntry<spSkeletonData>*>& Skeletons()
{
    static Map<uint64_t, SpineCacheEntry<spSkeletonData>*> s_skeletonDataCache;
    return s_skeletonDataCache;
}

Map<uint64_t, SpineTextureData*>& Textures()
{
    static Map<uint64_t, SpineTextureData*> s_textureCache;
    return s_textureCache;
}

} // namespace Kelvane::Engine::SpineCache
