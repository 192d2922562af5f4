#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <array>
#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

// The time-left banners of a timed level: at 60, 30 and 10 seconds left a short
// banner plays over the centre of the level, each at most once until time is
// added to the clock. The level owns it; banners hang under the parent node it
// is given and leave the node tree when they finish.
class TimerCountDownView : public Engine::FlashPlayerNode::IAnimationListener {
public:
    static constexpr uint32_t kBannerAnimation = 0x6D2458A8;
    static constexpr uint32_t kFirstDigit = 0x4DA9903C;
    static constexpr uint32_t kSecondDigit = 0x861C00A9;
    // The label of warnings 1, 2 and 3: 60, 30 and 10 seconds left.
    static constexpr std::array<uint32_t, 3> kLabels = {0x40440442, 0xC6F6CA3F, 0x20C34E3D};

    TimerCountDownView(const Engine::Vec2& _areaSize, Engine::Node* _parent);

    // Warning 0 is only noted; 1 to 3 show their banner unless it showed already;
    // any other does nothing.
    void OnTimeLeft(int32_t _kind);
    // Every warning may show again.
    void Reset();
    // A banner finished: it is hidden and leaves the node tree.
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

    bool WasGiven(int32_t _kind) const { return _kind >= 0 && _kind <= 3 && m_given[size_t(_kind)]; }
    // The banners shown since construction, for tests and the frame benchmark.
    uint32_t GetShownCount() const { return m_shownCount; }

private:
    void ShowBanner(uint32_t _label);

    Engine::Vec2 m_areaSize;
    Engine::SharedPtr<Engine::Node> m_parent;
    std::array<bool, 4> m_given{};
    uint32_t m_shownCount = 0;
};

} // namespace Kelvane::Fizzgrove
