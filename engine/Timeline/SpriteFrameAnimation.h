#pragma once
#include "engine/Animation/Animation.h"
#include "engine/Collections/Array.h"
#include "engine/Timeline/FlashAnimationRecords.h"

#include <cstdint>

namespace Kelvane::Engine {

using SpriteFrame = FlashFrame;

// Plays a frame list as a flip-book: after every step the frame whose time has
// not yet passed is selected. The last entry only gives the length and is
// never shown.
class SpriteFrameAnimation : public Animation {
public:
    // _list holds at least one frame.
    explicit SpriteFrameAnimation(const FlashFrameList& _list);

    void Apply(float _progress) override;

    uint32_t GetCurrentIndex() const { return m_currentIndex; }
    const SpriteFrame& GetCurrent() const { return m_current; }

private:
    uint32_t m_currentIndex = 0;
    SpriteFrame m_current;
    Array<float> m_times;
    Array<SpriteFrame> m_frames;
};

} // namespace Kelvane::Engine
