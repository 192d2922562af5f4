#pragma once

namespace Kelvane::Engine::Math {

// Where a body at _position, moving _velocity per step and slowing by
// _deceleration per step, comes to rest.
float GetStoppingPosition(float _position, float _velocity, float _deceleration);

// The change of velocity for this step that brings a body at _position with
// _velocity to _target and stops it there without overshooting, changing the
// velocity by at most _maxAcceleration per step. Callers add it to the velocity,
// then the velocity to the position.
float GetApproachAcceleration(float _position, float _target, float _velocity, float _maxAcceleration);

} // namespace Kelvane::Engine::Math
