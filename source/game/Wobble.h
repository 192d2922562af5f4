#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ActorPackBubble;
class BubbleGraphicsNode;

// A short damped shake of one bubble picture along a direction and back. The
// wobble keeps a reference to its target, so the picture outlives it; the
// picture's offset from its rest position is all a wobble touches. A wobble
// that is not running is finished.
class Wobble : public Crosslane_Legacy::SignalListener {
public:
    Wobble();
    // Puts its target back at rest.
    ~Wobble();
    Wobble(const Wobble&) = delete;
    Wobble& operator=(const Wobble&) = delete;

    // Leaves any previous target at rest, then shakes _target along _direction
    // (a unit vector) after _delayMs, for 5 x _durationFactor ms. _bubble, the
    // picture's own, stops it when it goes back to the pool: its picture then
    // shows the next bubble, which must not shake.
    void Start(BubbleGraphicsNode* _target, const Engine::Vec2& _direction, float _amplitude, uint32_t _delayMs,
               float _durationFactor, ActorPackBubble* _bubble = nullptr);
    // _elapsedMs of frame time: before the delay nothing moves; then the offset
    // is sin(e x 5 pi) x amplitude x (1 - e), e the part of the duration gone;
    // at the end the target is back at rest and the wobble finished.
    void Update(uint32_t _elapsedMs);
    // The target back at rest and let go; the wobble is finished.
    void Detach();

    bool IsFinished() const { return m_finished; }
    BubbleGraphicsNode* GetTarget() const { return m_target.Get(); }
    const Engine::Vec2& GetDirection() const { return m_direction; }
    float GetAmplitude() const { return m_amplitude; }
    uint32_t GetDelay() const { return m_delay; }
    float GetDuration() const { return m_duration; }

private:
    void OnReleased(ActorPackBubble* _bubble);

    Engine::SharedPtr<BubbleGraphicsNode> m_target;
    // Only compared with the bubble a release names; the signals forget a
    // wobble that goes, and a wobble a signal that goes.
    const ActorPackBubble* m_bubble = nullptr;
    Engine::Vec2 m_direction{0.0f, 0.0f};
    float m_amplitude = 0.0f;
    uint32_t m_delay = 0;
    float m_duration = 0.0f;
    uint32_t m_elapsed = 0;
    bool m_finished = true;
};

} // namespace Kelvane::Fizzgrove
