#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class TextLabel;

// The shots left beside the launcher: a "shots_left" number that can count up to
// a new value one step per 300 ms and flash in a warning colour when few are left.
// The level's HUD owns it and drives it every frame; its container is the first
// child of the parent it is given and leaves it with the counter.
class ShotsLeftCounter {
public:
    static constexpr uint32_t kFont = 0xD3043F1E;
    static constexpr float kStepMs = 300.0f;

    // Counts up from 0 to _value on the first updates unless a value is set first.
    // _imageId 0: no picture behind the number.
    ShotsLeftCounter(Engine::Node* _parent, const Engine::Vec2& _position, int32_t _value, uint32_t _imageId);
    ~ShotsLeftCounter();
    ShotsLeftCounter(const ShotsLeftCounter&) = delete;
    ShotsLeftCounter& operator=(const ShotsLeftCounter&) = delete;

    // Values at or below _threshold flash _flashCount times in _colour, _flashIntervalMs per switch.
    void Setup(const Engine::Colour& _colour, int32_t _threshold, int32_t _flashCount, int32_t _flashIntervalMs);
    // Nothing when _value is shown already. _counting starts a count-up to _value
    // (unless _keepTarget) from the steps the elapsed time gives; otherwise the
    // flash is decided for _value.
    void SetValue(int32_t _value, bool _counting, bool _keepTarget);
    // Holds _value at once and restarts the step clock; the label shows it from the next update.
    void SetValueNow(int32_t _value);
    int32_t GetValue() const { return m_shown; }
    bool IsVisible() const;
    void SetVisible(bool _visible);
    void Update(uint32_t _dtMs);

    bool IsCounting() const { return m_counting; }
    bool IsFlashing() const { return m_flashing; }
    TextLabel* GetLabel() const { return m_label.Get(); }
    Engine::Node* GetNode() const { return m_container.Get(); }

    // A count-up ended, with the value it reached.
    Crosslane_Legacy::Signal1<int32_t> m_countFinished;

private:
    void SetColour(const Engine::Colour& _colour);
    // SetValue's state and flash without writing the label; false when _value is shown already.
    bool ApplyValue(int32_t _value, bool _counting, bool _keepTarget);

    Engine::SharedPtr<Engine::Node> m_parent;
    Engine::SharedPtr<Engine::Node> m_container;
    Engine::SharedPtr<TextLabel> m_label;
    int32_t m_shown;
    int32_t m_target;
    bool m_counting = true;
    bool m_flashing = false;
    bool m_warningsEnabled = false;
    bool m_labelStale = false;
    uint32_t m_elapsed = 0;
    Engine::Colour m_warnColour = Engine::Colour::White();
    bool m_warnShown = false;
    int32_t m_warnThreshold = 0;
    int32_t m_flashCount = 0;
    int32_t m_flashes = 0;
    int32_t m_flashInterval = 0;
};

} // namespace Kelvane::Fizzgrove
