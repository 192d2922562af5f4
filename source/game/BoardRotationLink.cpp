/*
 * Passes the board's angle on and turns a hit into a signed spin impulse for the level to apply.
 */
#include "source/game/BoardRotationLink.h"

#include "source/game/IPuzzleBoardRotationCB.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kSpinScale = 20.0f;

} // namespace

BoardRotationLink::BoardRotationLink(IPuzzleBoardRotationCB* _rotation, const Engine::Vec2& _centre)
    : m_rotation(_rotation)
    , m_centre(_centre)
{
}

float BoardRotationLink::GetAngle() const
{
    return m_rotation->GetBoardAngle();
}

float BoardRotationLink::ApplyShotSpin(const Engine::Vec2& _hitPoint, const Engine::Vec2& _direction,
                                       float _strength) const
{
    // The arm from the centre to the hit, turned by a right angle.
    const Engine::Vec2 lever(_hitPoint.y - m_centre.y, m_centre.x - _hitPoint.x);
    // With the centre at (100, 100), a hit at (130, 100) has the lever (0, -30); direction (0, -1)
    // and strength 0.5 give 300. A shot straight at the centre gives 0.
    const float impulse = (lever.x * _direction.x + lever.y * _direction.y) * _strength * kSpinScale;
    m_rotation->SpinBoard(lever, _direction, impulse, kSpinScale, m_centre.y, _hitPoint.y);
    return impulse;
}

} // namespace Kelvane::Fizzgrove
