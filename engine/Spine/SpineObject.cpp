/*
 * Loads a skeletal animation through shared caches, poses it on each update and turns its draw
 * order into batched triangles. The atlas has to be loaded before the skeleton, whose reader is
 * created from it. Update writes the root scale and computes the world transforms that Draw reads,
 * so a new position or scale shows after the next Update. Bone overrides are kept apart from the
 * runtime's skeleton and applied to vertices and alpha while drawing. A null m_skeleton marks a
 * failed load, and the methods that touch the skeleton test for it first.
 */
#include "engine/Spine/SpineObject.h"

#include "engine/Core/Log.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Spine/SpineBatcher.h"
#include "engine/Spine/SpineCache.h"
#include "engine/Spine/SpineUtil.h"
#include "platform/skeletal/Skeletal.h"

#include <algorithm>
#include <vector>

namespace Kelvane::Engine {

namespace {

void LogLoadError(const std::string& _path, const char* _problem)
{
    const std::string text = "SpineObject: " + _path + ": " + _problem;
    LogError(text.c_str());
}

// The first slot whose blend mode the renderer has no material for, or -1.
int FindUndrawableSlot(const spSkeletonData& _data)
{
    for (const spSlotData& slot : _data.slots)
        if (!SpineUtil::IsDrawableBlendMode(slot.blendMode))
            return slot.index;
    return -1;
}

// One user less; the last one disposes the shared data and forgets it.
template <typename T>
void ReleaseCached(Map<uint64_t, SpineCacheEntry<T>*>& _cache, uint64_t _key, const char* _missing,
                   void (*_dispose)(T*))
{
    SpineCacheEntry<T>* entry = nullptr;
    // Each release must match one successful load. A key that is absent goes to FatalError, since
    // entry would still be null below.
    if (!_cache.TryGetValue(_key, entry))
        FatalError(_missing);
    // With two objects on one file the count drops from 2 to 1 and the data stays. The second
    // release reaches 0, and removing the key makes a later load read the file again instead of
    // finding a deleted entry.
    if (--entry->users > 0)
        return;
    _dispose(entry->data);
    delete entry;
    _cache.RemoveKey(_key);
}

// Scales a world point about the bone's world origin, along the world axes and not the bone's own.
// With the bone at x 10, a point at 14 and scaleX 2, the result is 10 + 4 * 2 = 18.
Vec2 ScaleAbout(float _x, float _y, const spBone& _bone, const SpineObject::BoneOverride& _scale)
{
    return Vec2(_bone.worldX + (_x - _bone.worldX) * _scale.scaleX, _bone.worldY + (_y - _bone.worldY) * _scale.scaleY);
}

// The cast is unchecked, so whatever fills rendererObject must store a Texture there. A null
// result makes Draw skip the attachment.
Texture* GetPageTexture(const spAtlasRegion* _region)
{
    return _region != nullptr ? static_cast<Texture*>(_region->page->rendererObject) : nullptr;
}

} // namespace

SpineObject::SpineObject(const char* _name, const Vec2& _position, float _scale)
    : m_position(_position)
{
    const std::string name(_name);
    // A failure returns before the bone map and Init, which need the skeleton and its data. An
    // atlas that did load stays in m_atlas, so the destructor still gives back its use.
    if (!LoadAtlas(name + ".atlas") || !LoadSkeleton(name + ".skel", _scale))
        return;
    BuildBoneMap();
    Init(m_skeletonData, 1.0f);
}

SpineObject::~SpineObject()
{
    // Shutdown comes first, while the skeleton and its data still exist; Init handed that data to
    // the animator, and CleanUp may dispose it.
    Shutdown();
    CleanUp();
}

// A hit adds one user to the cached entry, and a miss reads the file and starts an entry with this
// object as its single user. A failed read caches nothing and leaves m_atlas null, so CleanUp has
// nothing to release and the next object tries the file again.
bool SpineObject::LoadAtlas(const std::string& _path)
{
    m_atlasKey = SpineUtil::HashName(_path);
    auto& cache = SpineCache::Atlases();
    SpineCacheEntry<spAtlas>* entry = nullptr;
    if (cache.TryGetValue(m_atlasKey, entry)) {
        ++entry->users;
        m_atlas = entry->data;
        return true;
    }
    m_atlas = spAtlas_createFromFile(_path.c_str(), nullptr);
    if (m_atlas == nullptr) {
        LogLoadError(_path, "Failed to load atlas");
        return false;
    }
    cache.Insert(m_atlasKey, new SpineCacheEntry<spAtlas>{m_atlas, 1});
    return true;
}

bool SpineObject::LoadSkeleton(const std::string& _path, float _scale)
{
    m_skeletonKey = SpineUtil::HashName(_path);
    auto& cache = SpineCache::Skeletons();
    SpineCacheEntry<spSkeletonData>* entry = nullptr;
    if (cache.TryGetValue(m_skeletonKey, entry)) {
        // The data keeps the scale of its first load.
        ++entry->users;
        m_skeletonData = entry->data;
    } else {
        spSkeletonBinary* binary = spSkeletonBinary_create(m_atlas);
        // The scale is applied while the file is read, so it has to be set before the read. The
        // reader is disposed right after, whether or not the read gave any data.
        binary->scale = _scale;
        spSkeletonData* data = spSkeletonBinary_readSkeletonDataFile(binary, _path.c_str());
        spSkeletonBinary_dispose(binary);
        if (data == nullptr) {
            LogLoadError(_path, "Failed to load skeleton");
            return false;
        }
        // Checked before the data is cached, so a later hit can count on drawable blend modes. The
        // data is disposed here because m_skeletonData is still null and CleanUp would pass it by.
        if (FindUndrawableSlot(*data) >= 0) {
            LogLoadError(_path, "a slot uses the multiply or screen blend mode, which cannot be drawn");
            spSkeletonData_dispose(data);
            return false;
        }
        m_skeletonData = data;
        cache.Insert(m_skeletonKey, new SpineCacheEntry<spSkeletonData>{data, 1});
    }
    // The skeleton holds this object's own pose and is made on a hit and a miss alike; only the
    // data under it is shared.
    m_skeleton = spSkeleton_create(m_skeletonData);
    m_skeleton->x = m_position.x;
    m_skeleton->y = m_position.y;
    // The runtime's y axis points up, the screen's down.
    m_skeleton->flipX = false;
    m_skeleton->flipY = true;
    // Update overwrites the root's scale with m_rootScale, so it starts from the setup pose's x
    // scale; otherwise the first update would replace that with the default of 1.
    m_rootScale = m_skeleton->root->data->scaleX;
    return true;
}

// The map points straight at the skeleton's bones, so it is valid only as long as m_skeleton is.
// Should two names give one key, insert keeps the first bone.
void SpineObject::BuildBoneMap()
{
    m_boneMap.clear();
    for (spBone& bone : m_skeleton->bones)
        m_boneMap.insert({SpineUtil::HashName(bone.data->name), &bone});
}

// Each pointer is tested before its release and nulled after it, so a partly loaded object gives
// back only what it holds and a second call does nothing.
void SpineObject::CleanUp()
{
    m_boneMap.clear();
    if (m_skeleton != nullptr) {
        spSkeleton_dispose(m_skeleton);
        m_skeleton = nullptr;
    }
    // The skeleton data points into the atlas, so it goes first.
    if (m_skeletonData != nullptr) {
        ReleaseCached(SpineCache::Skeletons(), m_skeletonKey,
                      "SpineObject::CleanUp() - Skeleton not contained in cached map", &spSkeletonData_dispose);
        m_skeletonData = nullptr;
    }
    if (m_atlas != nullptr) {
        ReleaseCached(SpineCache::Atlases(), m_atlasKey, "SpineObject::CleanUp() - Atlas not contained in cached map",
                      &spAtlas_dispose);
        m_atlas = nullptr;
    }
}

void SpineObject::Update(float _dt)
{
    if (m_skeleton == nullptr)
        return;
    spSkeleton_update(m_skeleton, _dt);
    SpineAnimator::Update(m_skeleton, _dt);
    // Written after the animator has run, so that no animation's root scale survives, and before
    // the world transforms, which carry it down to the other bones.
    const float rootScale = std::max(m_rootScale, 0.0f);
    m_skeleton->root->scaleX = rootScale;
    m_skeleton->root->scaleY = rootScale;
    spSkeleton_updateWorldTransform(m_skeleton);
}

void SpineObject::SetPosition(const Vec2& _position)
{
    // Kept even when nothing is loaded, so GetPosition still returns what was set.
    m_position = _position;
    if (m_skeleton == nullptr)
        return;
    m_skeleton->x = _position.x;
    m_skeleton->y = _position.y;
}

void SpineObject::SetAlpha(float _alpha, float _parentAlpha)
{
    // GetAlpha returns the object's own alpha, while the skeleton's colour gets the product with
    // the parent's: 0.5 under a parent at 0.5 draws at 0.25.
    m_alpha = _alpha;
    if (m_skeleton != nullptr)
        m_skeleton->colour.a = std::max(_alpha * _parentAlpha, 0.0f);
}

bool SpineObject::SetSkin(const std::string& _name)
{
    if (m_skeleton == nullptr)
        return false;
    const bool found = spSkeleton_setSkinByName(m_skeleton, _name.c_str());
    // This has to follow the skin change, because the setup attachments are looked up in the
    // current skin.
    spSkeleton_setSlotsToSetupPose(m_skeleton);
    return found;
}

// Null when nothing is loaded or no skin is set. The characters belong to the skin, so a caller
// that needs them for longer than the skeleton data lives must copy them.
const char* SpineObject::GetSkinName() const
{
    return m_skeleton != nullptr && m_skeleton->skin != nullptr ? m_skeleton->skin->name.c_str() : nullptr;
}

// Compares hashes only, so the name must be spelled exactly as in the skeleton. After a failed
// load the map is empty and the answer is null.
spBone* SpineObject::FindBone(const std::string& _name) const
{
    const auto found = m_boneMap.find(SpineUtil::HashName(_name));
    return found != m_boneMap.end() ? found->second : nullptr;
}

// Finds the bone's entry or creates one with all factors at 1, so setting only the alpha leaves
// the scale as it was. The null result for a missing skeleton or bone turns the three setters into
// no-ops, which widgets without a bone rely on.
SpineObject::BoneOverride* SpineObject::GetBoneOverride(spBone* _bone)
{
    if (m_skeleton == nullptr || _bone == nullptr)
        return nullptr;
    return &m_boneOverrides.try_emplace(_bone, BoneOverride{1.0f, 1.0f, 1.0f}).first->second;
}

void SpineObject::SetBoneScaleX(spBone* _bone, float _value)
{
    if (BoneOverride* entry = GetBoneOverride(_bone))
        entry->scaleX = _value;
}

void SpineObject::SetBoneScaleY(spBone* _bone, float _value)
{
    if (BoneOverride* entry = GetBoneOverride(_bone))
        entry->scaleY = _value;
}

void SpineObject::SetBoneAlpha(spBone* _bone, float _value)
{
    if (BoneOverride* entry = GetBoneOverride(_bone))
        entry->alpha = _value;
}

// Multiplies the overrides from the bone up to the root, where a bone without an entry counts as
// 1. Alpha 0.5 on a bone and 0.5 on its parent give 0.25.
SpineObject::BoneOverride SpineObject::AccumulateBoneOverride(const spBone* _bone) const
{
    BoneOverride total{1.0f, 1.0f, 1.0f};
    for (const spBone* bone = _bone; bone != nullptr; bone = bone->parent) {
        const auto found = m_boneOverrides.find(bone);
        if (found == m_boneOverrides.end())
            continue;
        total.scaleX *= found->second.scaleX;
        total.scaleY *= found->second.scaleY;
        total.alpha *= found->second.alpha;
    }
    return total;
}

void SpineObject::Draw(const Mtx44& _matrix)
{
    if (m_skeleton == nullptr)
        return;
    // Two triangles over the written order: upper-left, bottom-left, bottom-right, then
    // upper-left, bottom-right, upper-right. They share the diagonal from 0 to 3.
    static constexpr uint16_t kQuadIndices[6] = {0, 2, 3, 0, 3, 1};
    // Runtime corners run bottom-left, upper-left, upper-right, bottom-right; vertices are written
    // upper-left, upper-right, bottom-left, bottom-right.
    static constexpr int kQuadCorner[4] = {1, 2, 0, 3};
    SpineBatcher batcher(_matrix[11]);
    std::vector<float> world;
    std::vector<bool> scaled;
    std::vector<uint16_t> sequence;
    const spColour& tint = m_skeleton->colour;
    for (const spSlot* slot : m_skeleton->drawOrder) {
        const spAttachment* attachment = slot->attachment;
        if (attachment == nullptr)
            continue;
        const BoneOverride over = AccumulateBoneOverride(slot->bone);
        const int32_t material = SpineUtil::GetMaterialIndex(slot->data->blendMode);
        // Slot colour and skeleton tint multiply in every channel; the bone overrides add their
        // factor to alpha alone.
        const Colour colour(slot->colour.r * tint.r, slot->colour.g * tint.g, slot->colour.b * tint.b,
                            slot->colour.a * tint.a * over.alpha);
        const spBone& bone = *slot->bone;
        SpineBatcher::Vertices out;
        if (attachment->type == SP_ATTACHMENT_REGION) {
            const auto* region = static_cast<const spRegionAttachment*>(attachment);
            Texture* texture = GetPageTexture(region->region);
            if (texture == nullptr)
                continue;
            float corners[8];
            spRegionAttachment_computeWorldVertices(region, &bone, corners, 0, 2);
            // A refused reservation ends the whole draw, not just this slot.
            if (!batcher.Reserve(texture, material, 4, 6, out))
                return;
            for (int v = 0; v < 4; ++v) {
                // For v = 0 the corner is 1, so position and uv both come from elements 2 and 3.
                // Using the same c for both keeps the texture from turning against the quad.
                const int c = kQuadCorner[v];
                out.positions[v] = _matrix.TransformPoint(ScaleAbout(corners[2 * c], corners[2 * c + 1], bone, over));
                out.uvs[v] = Vec2(region->uvs[2 * c], region->uvs[2 * c + 1]);
                out.colours[v] = colour;
            }
            if (!batcher.AddIndices(kQuadIndices, 6, out.base))
                return;
        } else if (attachment->type == SP_ATTACHMENT_MESH) {
            const auto* mesh = static_cast<const spMeshAttachment*>(attachment);
            const int32_t length = int32_t(mesh->vertices.size());
            const uint32_t count = uint32_t(mesh->triangles.size());
            Texture* texture = GetPageTexture(mesh->region);
            // Too long for the scratch space of one draw call: skipped, and the next attachment
            // starts a batch of its own.
            if (length > kMaxMeshFloats || count > DrawCall::kMaxIndexCount || texture == nullptr) {
                batcher.Break();
                continue;
            }
            world.resize(size_t(length));
            spVertexAttachment_computeWorldVertices(mesh, slot, 0, length, world.data(), 0, 2);
            // Unlike resize, assign also resets the flags the previous mesh left set.
            scaled.assign(size_t(length / 2), false);
            for (const uint16_t k : mesh->triangles) {
                // Triangles share vertices, so the flag keeps each one from being scaled twice.
                // With the bone at 0 and scaleX 2, x 3 must become 6 and not 12 on the next visit.
                if (scaled[k])
                    continue;
                const Vec2 p = ScaleAbout(world[2 * k], world[2 * k + 1], bone, over);
                world[2 * k] = p.x;
                world[2 * k + 1] = p.y;
                scaled[k] = true;
            }
            // One vertex is written per triangle index, so count is both the vertex and the index
            // count: two triangles with a common edge take 6 vertices, not 4. The indices are then
            // simply 0 to count - 1.
            if (!batcher.Reserve(texture, material, count, count, out))
                return;
            sequence.resize(count);
            for (uint32_t j = 0; j < count; ++j) {
                const uint16_t k = mesh->triangles[j];
                out.positions[j] = _matrix.TransformPoint(Vec2(world[2 * k], world[2 * k + 1]));
                out.uvs[j] = Vec2(mesh->uvs[2 * k], mesh->uvs[2 * k + 1]);
                out.colours[j] = colour;
                sequence[j] = uint16_t(j);
            }
            if (!batcher.AddIndices(sequence.data(), count, out.base))
                return;
        } else {
            FatalError("SpineObject::Draw(const Mtx44& _matrix) - UNSUPPORTED ATTACHMENT TYPE!");
        }
    }
}

} // namespace Kelvane::Engine
