#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class BoardGeometry;
class TextLabel;

// One score pop-up: a number that waits, rises, holds (pulsing when its value
// grows) and fades out, at a pixel position or on a board cell it follows. Its
// owner updates it and deletes it once done; others may keep a pointer while
// they raise the number. The hold-finished signal fires when the hold ends and
// the fade begins, not when the pop-up is done.
class ScoreAnimation {
public:
    using Cell = PositionTemplate<short>;

    static constexpr uint32_t kFont = 0xD3043F1E;
    static constexpr float kRiseMs = 250.0f;
    static constexpr float kHoldMs = 400.0f;
    static constexpr float kFadeMs = 300.0f;

    // The label "score_animation" is made hidden under _parent. _grid (needed
    // only when following the cell) must outlive the pop-up.
    ScoreAnimation(int32_t _value, const Engine::Vec2& _position, float _delayMs, Engine::Node* _parent,
                   const BoardGeometry* _grid, Cell _cell, float _riseDistance, float _fadeDistance, bool _followCell);
    // Takes the label out of its parent.
    ~ScoreAnimation();
    ScoreAnimation(const ScoreAnimation&) = delete;
    ScoreAnimation& operator=(const ScoreAnimation&) = delete;

    void SetScales(float _riseStart, float _hold, float _fadeEnd);
    void SetDurations(float _riseMs, float _holdMs, float _fadeMs);
    // Shown to the right of the number 400 ms later; the label's child once shown.
    void AttachIcon(Engine::Node* _icon);
    // During the hold the hold starts over and the number pulses once.
    void SetValue(int32_t _value);
    int32_t GetValue() const { return m_value; }
    // Where the number stands when it does not follow a cell; it rises from there.
    void SetPosition(const Engine::Vec2& _position) { m_position = _position; }
    void ShiftCellRow(int32_t _delta);
    void Update(float _dtMs);
    bool IsDone() const { return m_done; }
    bool IsPulsing() const { return m_pulsing; }
    const Cell& GetCell() const { return m_cell; }
    // Where the number stands before its rise and pulse.
    const Engine::Vec2& GetPosition() const { return m_position; }
    Crosslane_Legacy::Signal<ScoreAnimation*>& GetHoldFinishedSignal() { return m_holdFinished; }
    TextLabel* GetLabel() const { return m_label.Get(); }

private:
    enum ePhase : int32_t { ePhase_Delay, ePhase_Rise, ePhase_Hold, ePhase_Fade, ePhase_Done };

    void Step(float _dtMs);
    void StartPulse();

    Engine::Node* m_parent;
    Engine::SharedPtr<Engine::Node> m_icon;
    Engine::SharedPtr<TextLabel> m_label;
    const BoardGeometry* m_grid;
    int32_t m_phase = ePhase_Delay;
    float m_riseDistance;
    float m_fadeDistance;
    float m_scale = 1.0f;
    float m_alpha = 0.0f;
    float m_riseStartScale = 0.2f;
    float m_holdScale = 1.0f;
    float m_fadeEndScale = 0.2f;
    float m_pulseScale = 1.0f;
    float m_pulsePeak = 1.0f;
    float m_pulseMs = 0.0f;
    float m_pulseElapsed = 0.0f;
    int32_t m_value;
    // What the label shows: it starts as "0".
    int32_t m_shownValue = 0;
    float m_timer;
    float m_yOffset = 0.0f;
    float m_riseMs = kRiseMs;
    float m_holdMs = kHoldMs;
    float m_fadeMs = kFadeMs;
    float m_iconDelay = 0.0f;
    bool m_done = false;
    bool m_started = false;
    bool m_pulsing = false;
    bool m_followCell;
    Cell m_cell;
    Engine::Vec2 m_position;
    Engine::Vec2 m_cellOffset{0.0f, 0.0f};
    Crosslane_Legacy::Signal<ScoreAnimation*> m_holdFinished;
};

} // namespace Kelvane::Fizzgrove
