#pragma once

#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The hand that shows how to pull the launcher back: a plain timeline node, every layer
// drawn, playing at once in its mode with no listener. Draws nothing without data.
class FlashPlayerNodePullBackTutorial : public Engine::FlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodePullBackTutorial, Engine::FlashPlayerNode)

public:
    FlashPlayerNodePullBackTutorial(Engine::FlashAnimationData* _data, int32_t _playMode)
        : FlashPlayerNode(_data, _playMode, nullptr, true)
    {
    }
};

} // namespace Kelvane::Fizzgrove
