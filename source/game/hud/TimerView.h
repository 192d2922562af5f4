#pragma once
#include "engine/Core/SharedPtr.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class TextLabel;

// The time left of a timed level, as minutes and seconds beside the launcher:
// at the start it counts up to the full time over 5 s, then shows what it is
// given, in the warning colour from 10 s down.
class TimerView {
public:
    static constexpr uint32_t kFillMs = 5000;
    static constexpr int32_t kWarningSeconds = 10;

    TimerView(Engine::Node* _layer, int32_t _fullSeconds);
    ~TimerView();
    TimerView(const TimerView&) = delete;
    TimerView& operator=(const TimerView&) = delete;

    void SetSeconds(int32_t _seconds);
    void Update(uint32_t _dtMs);
    // Shows the full time.
    void Reset();
    int32_t GetShownSeconds() const { return m_shown; }
    TextLabel* GetLabel() const { return m_label.Get(); }

private:
    void Show(int32_t _seconds);

    Engine::SharedPtr<TextLabel> m_label;
    int32_t m_full;
    int32_t m_shown = -1;
    uint32_t m_fillElapsed = 0;
    bool m_filling = true;
};

} // namespace Kelvane::Fizzgrove
