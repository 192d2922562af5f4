#pragma once
#include "crosslane/Util/Signal.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

// One score pop-up: a number that waits, rises, holds and fades out at a pixel
// position. Its owner updates it and deletes it once done; others may keep a
// pointer while they raise the number. The hold-finished signal fires when the
// hold ends and the fade begins, not when the pop-up is done. For now the
// number is a plain node named "score_animation" under the parent.
class ScoreAnimation {
public:
    static constexpr float kRiseMs = 250.0f;
    static constexpr float kHoldMs = 400.0f;
    static constexpr float kFadeMs = 300.0f;

    ScoreAnimation(int32_t _value, const Engine::Vec2& _position, float _delayMs, Engine::Node* _parent,
                   float _riseDistance, float _fadeDistance);
    // Takes the number out of its parent.
    ~ScoreAnimation();
    ScoreAnimation(const ScoreAnimation&) = delete;
    ScoreAnimation& operator=(const ScoreAnimation&) = delete;

    // During the hold the hold starts over.
    void SetValue(int32_t _value);
    int32_t GetValue() const { return m_value; }
    void Update(float _dtMs);
    bool IsDone() const { return m_phase == ePhase_Done; }
    Crosslane_Legacy::Signal<ScoreAnimation*>& GetHoldFinishedSignal() { return m_holdFinished; }
    Engine::Node* GetLabel() const { return m_label.Get(); }

private:
    enum ePhase : int32_t { ePhase_Delay, ePhase_Rise, ePhase_Hold, ePhase_Fade, ePhase_Done };

    void Place();

    Engine::SharedPtr<Engine::Node> m_label;
    Engine::Node* m_parent;
    Engine::Vec2 m_position;
    float m_riseDistance;
    float m_fadeDistance;
    float m_timer;
    float m_yOffset = 0.0f;
    int32_t m_value;
    ePhase m_phase = ePhase_Delay;
    Crosslane_Legacy::Signal<ScoreAnimation*> m_holdFinished;
};

} // namespace Kelvane::Fizzgrove
