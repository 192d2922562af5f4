#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {

enum FlashLayerType : uint32_t { kLayerAnimated = 1, kLayerGraphic = 2, kLayerFrameSequence = 3 };

enum FlashChannelSlot : uint32_t {
    kSlotPositionX = 0,
    kSlotPositionY = 1,
    kSlotScaleX = 2,
    kSlotScaleY = 3,
    kSlotRotation = 4, // degrees
    kSlotAlpha = 5,
    kSlotCount = 6
};

// One layer of a timeline: a transform driven by a channel, a fixed graphic or
// a flip-book of graphics. Version-1 records carry no pivot, size or times.
struct FlashAnimationLayerDesc {
    uint32_t id = 0;
    uint32_t type = 0;
    uint32_t reference = 0; // channel, graphic or frame-list id by type
    uint32_t parentId = 0;
    Vec2 position{0.0f, 0.0f};
    Vec2 pivot{0.0f, 0.0f};
    Vec2 size{-1.0f, -1.0f};
    float start = -1.0f;
    float stop = -1.0f;
    float end = -1.0f;
    String name;
    int32_t version = 1;
};

// A baked curve: keys with ascending times, played by linear interpolation.
struct FlashChannelTrack {
    Array<float> times;
    Array<float> values;
};

// The keyframed tracks that move one layer; the channel owns its tracks.
struct FlashAnimationChannel {
    FlashAnimationChannel() = default;
    ~FlashAnimationChannel();
    FlashAnimationChannel(const FlashAnimationChannel&) = delete;
    FlashAnimationChannel& operator=(const FlashAnimationChannel&) = delete;

    FlashChannelTrack* tracks[kSlotCount] = {};
    uint32_t id = 0;
    float endTime = 0.0f;
};

struct FlashFrame {
    uint32_t graphicId;
    float offsetX;
    float offsetY;
};

// Frames are played by position, never searched by value: two never compare equal.
template <>
struct ElementEquality<FlashFrame> {
    static bool Equal(const FlashFrame&, const FlashFrame&) { return false; }
};

// Graphics switched at given times; never empty once read.
struct FlashFrameList {
    Array<float> times;
    Array<FlashFrame> frames;
};

} // namespace Kelvane::Engine
