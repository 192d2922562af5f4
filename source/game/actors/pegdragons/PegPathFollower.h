#pragma once
#include "engine/Core/Vector.h"

namespace Kelvane::Fizzgrove {

// A timed motion from a start to an end point (screen pixels, milliseconds).
class IPegPath {
public:
    virtual ~IPegPath() = default;
    // Advances the motion and returns the new position.
    virtual Engine::Vec2 Update(float _dtMs) = 0;
    virtual const Engine::Vec2& GetPosition() const = 0;
    // (-1, 0) or (1, 0).
    virtual const Engine::Vec2& GetFacing() const = 0;
    virtual bool IsFinished() const = 0;
    virtual const Engine::Vec2& GetStart() const = 0;
    virtual const Engine::Vec2& GetEnd() const = 0;
    // Moves the end point only; nothing is recomputed.
    virtual void SetEnd(const Engine::Vec2& _end) = 0;
};

// A Catmull-Rom segment from start to end whose outer control points lie
// `bend` pixels off to the side, giving an S-shaped swoop; the straight
// variant puts them on the ends. The curve parameter speeds up evenly over
// the first half of the time and slows down over the second, so the whole
// motion takes the approximate length over the given speed (pixels per ms).
class PegPathFollower : public IPegPath {
public:
    PegPathFollower(bool _swoopDown, const Engine::Vec2& _start, const Engine::Vec2& _end, float _speed, float _bend);
    // Straight from start to end; the first point is not used.
    PegPathFollower(bool _swoopDown, const Engine::Vec2& _ignored, const Engine::Vec2& _start,
                    const Engine::Vec2& _end, float _speed, float _bend);

    // Once finished, changes nothing and returns (0, 0): read GetPosition.
    Engine::Vec2 Update(float _dtMs) override;
    const Engine::Vec2& GetPosition() const override { return m_position; }
    const Engine::Vec2& GetFacing() const override { return m_facing; }
    bool IsFinished() const override { return m_finished; }
    const Engine::Vec2& GetStart() const override { return m_p1; }
    const Engine::Vec2& GetEnd() const override { return m_p2; }
    void SetEnd(const Engine::Vec2& _end) override { m_p2 = _end; }

    // Places the point at curve parameter _t, outside the timing.
    void SetProgress(float _t);
    float GetDurationMs() const { return m_durationMs; }

private:
    void BuildControlPoints(bool _swoopDown, const Engine::Vec2& _start, const Engine::Vec2& _end, float _bend);
    Engine::Vec2 Evaluate(float _t) const;
    void SetUpTiming();

    bool m_finished = false;
    float m_durationMs = 0.0f;
    float m_remainingMs = 0.0f;
    float m_acceleration = 0.0f;
    float m_rate;
    float m_lastRate = 0.0f;
    float m_t = 0.0f;
    Engine::Vec2 m_position;
    Engine::Vec2 m_facing{1.0f, 0.0f};
    Engine::Vec2 m_p0;
    Engine::Vec2 m_p1;
    Engine::Vec2 m_p2;
    Engine::Vec2 m_p3;
};

} // namespace Kelvane::Fizzgrove
