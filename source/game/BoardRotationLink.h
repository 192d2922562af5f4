#pragma once
#include "engine/Core/Vector.h"

namespace Kelvane::Fizzgrove {

class IPuzzleBoardRotationCB;

// The board manager's link to the level's turning board: reads the angle and
// turns a shot's hit into spin around the centre cell. The level is not owned.
class BoardRotationLink {
public:
    // _centre: pixel position of the rotation centre cell.
    BoardRotationLink(IPuzzleBoardRotationCB* _rotation, const Engine::Vec2& _centre);

    float GetAngle() const;
    // Spins the board by the hit's lever arm, direction and strength; the impulse given.
    float ApplyShotSpin(const Engine::Vec2& _hitPoint, const Engine::Vec2& _direction, float _strength) const;

private:
    IPuzzleBoardRotationCB* m_rotation;
    Engine::Vec2 m_centre;
};

} // namespace Kelvane::Fizzgrove
