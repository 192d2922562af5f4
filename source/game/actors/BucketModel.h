#pragma once
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/NodeExtents.h"
#include "source/game/base/IActor.h"
#include "source/game/actors/BucketModelData.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Fizzgrove {

// A bucket's game data: its place and rect, sounds, slot and the level kind's
// data, which it owns. The bucket actor sets the point value.
class BucketModel : public IActorModel {
public:
    // _rect is relative to _position (pixels, screen y down). A mirrored bucket
    // is the left one of a pair: its art flips and its wall heights swap.
    BucketModel(BucketModelData* _data, int32_t _levelKind, int32_t _slot, int32_t _bounces,
                const Engine::Vec2& _position, const Engine::Rect& _rect, bool _mirrored, int32_t _hitSound,
                int32_t _borderSound);

    int32_t GetHitSound() const { return m_hitSound; }
    // -1 for none.
    int32_t GetBorderSound() const { return m_borderSound; }
    bool IsMirrored() const { return m_mirrored; }
    int32_t GetPointValue() const { return m_pointValue; }
    void SetPointValue(int32_t _points) { m_pointValue = _points; }
    int32_t GetSlot() const { return m_slot; }
    bool IsBouncing() const { return m_bounces != 0; }
    int32_t GetLevelKind() const { return m_levelKind; }
    const Engine::Rect& GetRect() const { return m_rect; }
    const Engine::Vec2& GetPosition() const { return m_position; }
    const BucketModelData* GetData() const { return m_data.get(); }

    float GetWallThickness() const { return m_data->GetWallThickness(m_slot); }
    // The wall heights by side, swapped for a mirrored bucket.
    float GetLeftWallHeight() const;
    float GetRightWallHeight() const;

private:
    int32_t m_hitSound;
    int32_t m_borderSound;
    bool m_mirrored;
    int32_t m_pointValue = 0;
    int32_t m_slot;
    int32_t m_bounces;
    int32_t m_levelKind;
    Engine::Rect m_rect;
    Engine::Vec2 m_position;
    std::unique_ptr<BucketModelData> m_data;
};

// A cup with two walls and a floor: what touches it leaves play.
class BucketCollectModel : public BucketModel {
public:
    using BucketModel::BucketModel;
};

// A solid block with a sloped top: what touches it bounces, scores once and breaks.
class BucketBounceModel : public BucketModel {
public:
    using BucketModel::BucketModel;
};

} // namespace Kelvane::Fizzgrove
