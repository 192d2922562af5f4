#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "source/gui/ISpecialEventWidget.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class TextLabel;

// The time left until an end time on three two-digit labels with colons that
// blink each second: days, hours and minutes, or in the last day hours,
// minutes and seconds. A passed end time leaves the last values shown.
class TimerWidget : public ISpecialEventWidget {
public:
    enum eTimeSource : int32_t { kServerTime = 0, kDeviceTime = 2 };

    // Server time until the network kit's time service sets this; the device
    // clock stands in meanwhile.
    static uint32_t (*s_serverTime)();

    // 0 server time, 2 the device clock, anything else local time.
    explicit TimerWidget(int32_t _timeSource) : m_timeSource(_timeSource) {}

    // The labels are the descendants of _childName under _node (or of _node when
    // it has none); a non-zero end time is kept.
    void Bind(Engine::Node* _node, uint32_t _endTime, const Engine::String& _childName);
    void SetTimeRemaining(uint32_t _endTime);
    void SetColour(const Engine::Colour& _colour);
    void SetShadowOffset(const Engine::Vec2& _offset);
    // Binding is what sets a timer up.
    void Setup(const EventContext& /*_context*/) override {}
    void Update(uint32_t /*_frameTime*/) override;
    void SetVisible(bool _visible) override;
    bool IsBound() const { return m_state == 0; }
    // The node holding the labels once bound; null before.
    Engine::Node* GetNode() const { return m_root; }

private:
    uint32_t Now() const;
    void SetTime();
    template <typename F> void ForEachLabel(F _apply);

    int32_t m_state = -1;
    Engine::Node* m_root = nullptr;
    TextLabel* m_days = nullptr;
    TextLabel* m_hours = nullptr;
    TextLabel* m_minutes = nullptr;
    TextLabel* m_colon1 = nullptr;
    TextLabel* m_colon2 = nullptr;
    uint32_t m_endTime = 0;
    int32_t m_timeSource;
};

} // namespace Kelvane::Fizzgrove
