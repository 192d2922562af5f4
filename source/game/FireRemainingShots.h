#pragma once
#include "engine/Collections/SharedArray.h"
#include "engine/Core/Object.h"
#include "engine/Core/Vector.h"
#include "source/gui/IGameComponent.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class IFireRemainingShotsCB;

// One shot left after a win, waiting for its moment to be fired.
class RemainingShot : public Engine::Object {
public:
    float m_speed = 0.0f;
    // Degrees, 0 straight up.
    float m_angle = 0.0f;
    // Counted down by the firer; the shot leaves when a frame reaches it.
    int32_t m_delay = 0;
    Engine::Vec2 m_position;
};

// Fires the shots left after a win, one after another at random moments,
// through the level. Every delay counts from the same start, so the shots of
// one frame leave in queue order.
class FireRemainingShots : public IGameComponent {
public:
    explicit FireRemainingShots(IFireRemainingShotsCB* _owner) : m_owner(_owner) {}

    // Queues _count new shots behind those already waiting. Four draws per
    // shot, in a fixed order, so a replay fires the same shots.
    void AddShots(uint32_t _count);
    void Update(uint32_t _dtMs) override;

    bool IsActive() const { return m_active; }
    const Engine::SharedArray<RemainingShot>& GetShots() const { return m_shots; }

private:
    IFireRemainingShotsCB* m_owner;
    bool m_active = false;
    Engine::SharedArray<RemainingShot> m_shots;
};

} // namespace Kelvane::Fizzgrove
