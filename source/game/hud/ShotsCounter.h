#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class TextLabel;

// The shots left beside the launcher: a "shots_left" number that, when animated,
// steps towards a new value one shot per 300 ms and blinks in its warning
// colour once few shots are left.
class ShotsCounter {
public:
    static constexpr uint32_t kFont = 0xD3043F1E;
    static constexpr uint32_t kStepMs = 300;

    // _textureId 0: no picture behind the number.
    ShotsCounter(Engine::Node* _layer, const Engine::Vec2& _position, int32_t _value, uint32_t _textureId);
    ~ShotsCounter();
    ShotsCounter(const ShotsCounter&) = delete;
    ShotsCounter& operator=(const ShotsCounter&) = delete;

    // Blinks _blinks times in _colour, _toggleMs per toggle, when a step lands at or below _threshold.
    void SetBlink(const Engine::Colour& _colour, int32_t _threshold, int32_t _blinks, uint32_t _toggleMs);
    void SetShots(int32_t _shots, bool _animate);
    // Shows the value at once; stepping and blinking stop.
    void Reset(int32_t _shots);
    void Update(uint32_t _dtMs);
    int32_t GetValue() const { return m_shown; }
    bool IsBlinking() const { return m_togglesLeft > 0; }
    void SetLabelVisible(bool _visible);
    TextLabel* GetLabel() const { return m_label.Get(); }
    Engine::Node* GetNode() const { return m_container.Get(); }

private:
    void Show(int32_t _value);

    Engine::SharedPtr<Engine::Node> m_container;
    Engine::SharedPtr<TextLabel> m_label;
    int32_t m_shown;
    int32_t m_target;
    uint32_t m_stepElapsed = 0;
    Engine::Colour m_blinkColour{uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)};
    int32_t m_threshold = -1;
    int32_t m_blinks = 0;
    uint32_t m_toggleMs = 0;
    int32_t m_togglesLeft = 0;
    uint32_t m_toggleElapsed = 0;
};

} // namespace Kelvane::Fizzgrove
