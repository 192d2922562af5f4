#pragma once
#include "engine/Core/Matrix.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Timeline/FlashAnimationRecords.h"

#include <cstdint>

namespace Kelvane::Engine {

class FlashAnimationData;
class FlashPlayer;
class KeyframeValueAnimationF32;
class SpriteFrameAnimation;

// The playback state of one layer record: its time, channel values, visibility
// and the composed transform that the player's listener copies onto a node.
class FlashAnimationLayer {
public:
    // Layers made before this one (lower ids) are already in the player.
    FlashAnimationLayer(const FlashPlayer& _player, const FlashAnimationData& _data,
                        const FlashAnimationLayerDesc& _record);
    ~FlashAnimationLayer();
    FlashAnimationLayer(const FlashAnimationLayer&) = delete;
    FlashAnimationLayer& operator=(const FlashAnimationLayer&) = delete;

    // Rewinds every animation and plays to _time; one more pass.
    void SetTime(float _time);
    void Advance(float _dt);
    // End when set, else the duration.
    float GetEnd() const { return end >= 0.0f ? end : duration; }

    KeyframeValueAnimationF32* animations[kSlotCount] = {};
    SpriteFrameAnimation* frameAnimation = nullptr;
    FlashAnimationLayer* parent = nullptr;
    int32_t passCount = 0;
    bool visible = true;
    uint32_t graphicId = 0;
    int32_t version = 1;
    uint32_t id = 0;
    float alpha = 1.0f;
    float rotation = 0.0f; // radians
    float time = 0.0f;
    float duration = 0.0f;
    float start = -1.0f;
    float stop = -1.0f;
    float end = -1.0f;
    uint32_t type = 0;
    Vec2 graphicOffset{0.0f, 0.0f};
    Vec2 restPosition;
    Vec2 pivot;
    Vec2 size;
    float x = 0.0f;
    float y = 0.0f;
    Vec2 scale{1.0f, 1.0f};
    Vec2 position;
    Mtx44 correction = Mtx44::MakeIdentity();
    Mtx44 matrix = Mtx44::MakeIdentity();
    Mtx44 pivotMatrix = Mtx44::MakeIdentity();
    String name;

private:
    void InitTransforms();
    // How much of _dt the channels receive, and whether the layer shows.
    void ApplyChannels(float _dt);
    void ComposeMatrix();
    // The flip-book's frame after it has run _dt further.
    void AdvanceFrames(float _dt);
    // The channel's value at its current time, or _default without a track.
    float ValueOf(uint32_t _slot, float _default) const;
};

} // namespace Kelvane::Engine
