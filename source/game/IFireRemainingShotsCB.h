#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

class RemainingShot;

// The level fires the shots left after a win on behalf of the remaining-shots
// firer, in slot order. Angles are degrees, 0 straight up.
class IFireRemainingShotsCB {
public:
    virtual void FireRemainingShot(float _angleDegrees) = 0;
    virtual void FireRemainingShotWith(RemainingShot& _shot) = 0;
    // Aims the launcher at the index's share of the sweep from _fromDegrees to _toDegrees.
    virtual void AimRemainingShot(int32_t _total, int32_t _index, float _fromDegrees, float _toDegrees) = 0;

protected:
    ~IFireRemainingShotsCB() = default;
};

} // namespace Kelvane::Fizzgrove
