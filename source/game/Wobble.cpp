/*
 * Shakes a bubble picture by writing a damped sine into its offset on each update. The end of the
 * duration, the release of the watched bubble and a new Start all go through Detach, which zeroes
 * the offset and drops the target, so no run leaves a picture displaced.
 */
#include "source/game/Wobble.h"

#include "source/game/base/ActorPackBubble.h"
#include "source/game/base/BubbleGraphicsNode.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

// Two and a half swings over the wobble's duration.
constexpr float kSwing = 15.707964f;
constexpr float kDurationPerFactor = 5.0f;

} // namespace

Wobble::Wobble() = default;

Wobble::~Wobble()
{
    Detach();
}

void Wobble::Start(BubbleGraphicsNode* _target, const Engine::Vec2& _direction, float _amplitude, uint32_t _delayMs,
                   float _durationFactor, ActorPackBubble* _bubble)
{
    Detach();
    m_target = _target;
    if (_bubble != nullptr && m_target.Get() != nullptr) {
        m_bubble = _bubble;
        _bubble->GetReleasedSignal().Connect({this, &Wobble::OnReleased});
    }
    m_direction = _direction;
    m_amplitude = _amplitude;
    m_delay = _delayMs;
    m_duration = kDurationPerFactor * _durationFactor;
    m_elapsed = 0;
    m_finished = m_target.Get() == nullptr;
}

void Wobble::Update(uint32_t _elapsedMs)
{
    if (m_finished)
        return;
    m_elapsed += _elapsedMs;
    if (m_elapsed < m_delay)
        return;
    // A duration of zero counts as complete, which avoids the division and ends the wobble on the
    // first update past the delay.
    const float e = m_duration > 0.0f ? std::min(float(m_elapsed - m_delay) / m_duration, 1.0f) : 1.0f;
    if (e >= 1.0f) {
        Detach();
        return;
    }
    // The swing shrinks linearly: at e = 0.1 the sine is 1 and the offset 0.9 of the amplitude, at
    // e = 0.3 it is -1 and the offset 0.7 the other way.
    const float distance = std::sin(e * kSwing) * m_amplitude * (1.0f - e);
    m_target->SetOffset(Engine::Vec2(m_direction.x * distance, m_direction.y * distance));
}

// A bubble this wobble shook before may go back later: only the current one stops it.
void Wobble::OnReleased(ActorPackBubble* _bubble)
{
    if (_bubble == m_bubble)
        Detach();
}

void Wobble::Detach()
{
    m_bubble = nullptr;
    if (m_target.Get() != nullptr)
        m_target->SetOffset(Engine::Vec2(0.0f, 0.0f));
    m_target = nullptr;
    m_finished = true;
}

} // namespace Kelvane::Fizzgrove
