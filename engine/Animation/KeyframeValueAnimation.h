#pragma once
#include "engine/Animation/Animation.h"
#include "engine/Collections/Array.h"

#include <cstdint>

namespace Kelvane::Engine {

// A float channel interpolated linearly between keys (times ascending, seconds).
// The key search continues from the previous key, so playback costs O(1) a frame.
class KeyframeValueAnimationF32 : public Animation {
public:
    // With _copy the animation keeps copies of both arrays; otherwise it refers
    // to the caller's, which must outlive it. Arrays of unequal length are used
    // up to the shorter one.
    KeyframeValueAnimationF32(const Array<float>* _times, const Array<float>* _values, bool _copy);
    ~KeyframeValueAnimationF32() override;
    KeyframeValueAnimationF32(const KeyframeValueAnimationF32&) = delete;
    KeyframeValueAnimationF32& operator=(const KeyframeValueAnimationF32&) = delete;

    void Apply(float _progress) override;
    float GetValue() const { return m_value; }

private:
    const Array<float>* m_times;
    const Array<float>* m_values;
    float m_value = 0.0f;
    uint32_t m_keyIndex = 0;
    int32_t m_lastKey;
    float m_lastTime = 0.0f;
    bool m_ownsArrays;
};

} // namespace Kelvane::Engine
