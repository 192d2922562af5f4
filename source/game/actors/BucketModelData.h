#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>
#include <utility>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

// What a bucket looks like and how its walls slope, by the kind of level and the
// bucket's slot (0 outer, 1 inner, 2 centre). One stateless object per bucket,
// owned by the bucket's model. Offsets are pixels, screen y down.
//
// Level kinds: 0 clear-the-top and pig levels, 1 timed, 2 boss, 3 rotating,
// 4 release, 5 infinite. Kinds 0-2 have bouncing buckets, 3-5 collecting ones.
class BucketModelData {
public:
    // What stands in a bucket's front or back.
    struct Image {
        enum eKind : int32_t { eTexture = 1, eCharacter = 2 };
        int32_t kind = eTexture;
        // A texture asset id; 0 for no image.
        uint32_t id = 0;
    };

    // Writes the offsets it has for the slot; the others keep the caller's values.
    virtual void GetOffsets(int32_t _slot, Engine::Vec2* _back, Engine::Vec2* _front, Engine::Vec2* _effect) const;
    // A hook for art that needs resizing.
    virtual void ScaleImages(Engine::Node* /*_front*/, Engine::Node* /*_back*/) const {}
    // A texture from the slot's table: the front or the back image; 0 outside the slots.
    virtual Image GetImage(int32_t _slot, int32_t _levelKind, bool _front) const;
    // The collecting bucket's splash particle texture; 0 for other slots.
    virtual uint32_t GetSplashTextureId(int32_t _slot) const;
    // (left, right) wall heights of an unmirrored bucket; (0, 0) for other slots.
    virtual std::pair<float, float> GetWallHeights(int32_t _slot) const;
    virtual float GetWallThickness(int32_t /*_slot*/) const { return m_thickness; }
    virtual ~BucketModelData() = default;

    // The data class of a level kind, new; null outside 0-5. _objective is the
    // level's objective type (the clear-the-top art differs from the pig art).
    static BucketModelData* Create(int32_t _levelKind, int32_t _objective);

protected:
    explicit BucketModelData(float _thickness) : m_thickness(_thickness) {}

    // One slot's values.
    struct Slot {
        Engine::Vec2 back;
        // Written only with hasFront.
        Engine::Vec2 front;
        bool hasFront;
        Engine::Vec2 effect;
        uint32_t frontImage;
        uint32_t backImage;
        uint32_t splash;
        float leftHeight;
        float rightHeight;
    };
    // The three slots' table; the default operations read it.
    virtual const Slot* GetSlot(int32_t _slot) const = 0;

private:
    float m_thickness;
};

// Level kind 0: clear-the-top and pig levels, bouncing buckets.
class QuillaLevelBucketData : public BucketModelData {
public:
    explicit QuillaLevelBucketData(int32_t _objective) : BucketModelData(8.0f), m_objective(_objective) {}
    Image GetImage(int32_t _slot, int32_t _levelKind, bool _front) const override;

protected:
    const Slot* GetSlot(int32_t _slot) const override;

private:
    int32_t m_objective;
};

// Level kind 1: timed levels, bouncing buckets.
class TammelLevelBucketData : public BucketModelData {
public:
    TammelLevelBucketData() : BucketModelData(8.0f) {}

protected:
    const Slot* GetSlot(int32_t _slot) const override;
};

// Level kind 2: boss levels; a pig stands in every bucket.
class BossLevelBucketData : public BucketModelData {
public:
    BossLevelBucketData() : BucketModelData(8.0f) {}
    Image GetImage(int32_t _slot, int32_t _levelKind, bool _front) const override;

protected:
    const Slot* GetSlot(int32_t _slot) const override;
};

// Level kind 3: rotating levels, collecting buckets.
class RotationLevelBucketData : public BucketModelData {
public:
    RotationLevelBucketData() : BucketModelData(10.0f) {}

protected:
    const Slot* GetSlot(int32_t _slot) const override;
};

// Level kind 4: release levels, collecting buckets.
class ReleaseLevelBucketData : public BucketModelData {
public:
    ReleaseLevelBucketData() : BucketModelData(8.0f) {}

protected:
    const Slot* GetSlot(int32_t _slot) const override;
};

// Level kind 5: infinite levels, three collecting buckets (slots 0 and 2).
class InfiniteLevelBucketData : public BucketModelData {
public:
    InfiniteLevelBucketData() : BucketModelData(8.0f) {}
    // 5 pixels in the centre, 8 elsewhere.
    float GetWallThickness(int32_t _slot) const override { return _slot == 2 ? 5.0f : 8.0f; }
    // Widens both images a tenth.
    void ScaleImages(Engine::Node* _front, Engine::Node* _back) const override;

protected:
    const Slot* GetSlot(int32_t _slot) const override;
};

} // namespace Kelvane::Fizzgrove
