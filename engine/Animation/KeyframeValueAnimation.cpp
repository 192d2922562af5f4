/*
 * Plays a float track by finding the pair of keys around the current time and blending their
 * values. The search starts from the key and time left by the previous Apply, so both are stored
 * again at the end of each evaluation.
 */
#include "engine/Animation/KeyframeValueAnimation.h"

#include "engine/Animation/Bezier.h"

namespace Kelvane::Engine {

KeyframeValueAnimationF32::KeyframeValueAnimationF32(const Array<float>* _times, const Array<float>* _values,
                                                     bool _copy)
    : m_times(_copy ? new Array<float>(*_times) : _times)
    , m_values(_copy ? new Array<float>(*_values) : _values)
    , m_ownsArrays(_copy)
{
    const uint32_t count = m_times->GetCount() < m_values->GetCount() ? m_times->GetCount() : m_values->GetCount();
    m_lastKey = int32_t(count) - 1;
    SetDuration(count != 0 ? (*m_times)[count - 1] : 0.0f);
}

KeyframeValueAnimationF32::~KeyframeValueAnimationF32()
{
    if (m_ownsArrays) {
        delete m_times;
        delete m_values;
    }
}

void KeyframeValueAnimationF32::Apply(float _progress)
{
    // An empty track keeps its value; times[0] below would not exist.
    if (m_lastKey < 0)
        return;
    const Array<float>& times = *m_times;
    const Array<float>& values = *m_values;
    const float t = _progress * GetDuration();
    uint32_t k = m_keyIndex;
    if (t > m_lastTime) {
        while (t > times[k] && k < uint32_t(m_lastKey))
            ++k;
    } else if (t < m_lastTime) {
        while (k > 0 && t <= times[k - 1])
            --k;
    }
    if (t <= times[0])
        k = 0;
    // Key k is the upper end of the segment. With keys at 0, 1 and 3, t = 2 gives k = 2, previous
    // = 1 and f = 0.5.
    const uint32_t previous = k == 0 ? 0 : k - 1;
    const float span = times[k] - times[previous];
    // The span is 0 at the first key, where both ends coincide, and between keys of equal time.
    const float f = span != 0.0f ? (t - times[previous]) / span : 0.0f;
    m_value = Lerp(values[previous], values[k], f);
    m_lastTime = t;
    m_keyIndex = k;
}

} // namespace Kelvane::Engine
