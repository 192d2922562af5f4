#include "engine/Timeline/SpriteFrameAnimation.h"

namespace Kelvane::Engine {

SpriteFrameAnimation::SpriteFrameAnimation(const FlashFrameList& _list)
    : m_current(_list.frames[0])
    , m_times(_list.times)
    , m_frames(_list.frames)
{
    SetDuration(m_times[m_times.GetCount() - 1]);
}

void SpriteFrameAnimation::Apply(float /*_progress*/)
{
    const float t = GetTime();
    const uint32_t n = m_frames.GetCount();
    m_currentIndex = 0;
    if (n != 1 && n != 2) {
        for (uint32_t i = 0; i < n - 2 && m_times[i] < t; ++i)
            m_currentIndex = i + 1;
    }
    m_current = m_frames[m_currentIndex];
}

} // namespace Kelvane::Engine
