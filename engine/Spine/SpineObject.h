#pragma once
#include "engine/Core/Matrix.h"
#include "engine/Core/Vector.h"
#include "engine/Spine/SpineAnimator.h"

#include <cstdint>
#include <map>
#include <string>

struct spAtlas;
struct spBone;
struct spSkeleton;
struct spSkeletonData;
struct spSlot;

namespace Kelvane::Engine {

// One batch of a skeleton draw: consecutive slots of one texture and material. The call is
// kept by its position in the queue, since a later batch's call can move the queue's records.
struct SpineDrawInfo {
    uint32_t drawCall;
    const uint16_t* indices;
    int32_t firstIndex;
    int32_t indexCount;
};

// One instance of a skeletal animation loaded from "<name>.atlas" and "<name>.skel". Atlases,
// skeleton data and page textures are shared with every object of the same file names.
// When a file cannot be read the object logs why and stays empty: it draws nothing and plays
// nothing.
class SpineObject : public SpineAnimator {
public:
    struct BoneOverride {
        float scaleX;
        float scaleY;
        float alpha;
    };

    // Draws split batches at this many vertices, and skip meshes longer than this many floats.
    static constexpr uint32_t kBatchVertexLimit = 900;
    static constexpr int32_t kMaxMeshFloats = 2048;

    SpineObject(const char* _name, const Vec2& _position, float _scale);
    ~SpineObject() override;

    bool IsLoaded() const { return m_skeleton != nullptr; }

    // Advances and poses the skeleton by _dt seconds.
    void Update(float _dt);
    void Draw(const Mtx44& _matrix);

    void SetPosition(const Vec2& _position);
    const Vec2& GetPosition() const { return m_position; }
    // The root bone's scale from the next update on (negative counts as 0).
    void SetScale(float _scale) { m_rootScale = _scale; }
    void SetAlpha(float _alpha, float _parentAlpha);
    float GetAlpha() const { return m_alpha; }

    // Resets the slots to the setup pose whether or not the skin exists.
    bool SetSkin(const std::string& _name);
    const char* GetSkinName() const;
    spBone* FindBone(const std::string& _name) const;

    // Multipliers a bone and everything below it are drawn with.
    void SetBoneScaleX(spBone* _bone, float _value);
    void SetBoneScaleY(spBone* _bone, float _value);
    void SetBoneAlpha(spBone* _bone, float _value);

    spSkeleton* GetSkeleton() const { return m_skeleton; }
    spSkeletonData* GetSkeletonData() const { return m_skeletonData; }

private:
    bool LoadAtlas(const std::string& _path);
    bool LoadSkeleton(const std::string& _path, float _scale);
    void BuildBoneMap();
    void CleanUp();
    BoneOverride* GetBoneOverride(spBone* _bone);
    BoneOverride AccumulateBoneOverride(const spBone* _bone) const;

    std::map<uint64_t, spBone*> m_boneMap;
    std::map<const spBone*, BoneOverride> m_boneOverrides;
    spAtlas* m_atlas = nullptr;
    spSkeleton* m_skeleton = nullptr;
    spSkeletonData* m_skeletonData = nullptr;
    Vec2 m_position;
    float m_rootScale = 1.0f;
    float m_alpha = 1.0f;
    uint64_t m_atlasKey = 0;
    uint64_t m_skeletonKey = 0;
};

} // namespace Kelvane::Engine
