/*
 * Queues shots with random speed, angle, delay and start column, then counts all delays down
 * together and hands each due shot to the owner.
 */
#include "source/game/FireRemainingShots.h"

#include "engine/Core/Random.h"
#include "source/game/IFireRemainingShotsCB.h"

#include <vector>

namespace Kelvane::Fizzgrove {

namespace {
constexpr float kLaunchY = 960.0f;
} // namespace

void FireRemainingShots::AddShots(uint32_t _count)
{
    if (_count == 0)
        return;
    m_active = true;
    for (uint32_t i = 0; i < _count; ++i) {
        auto* shot = new RemainingShot();
        shot->m_speed = float(65 + Engine::RandomRange(0, 45));
        // A draw of 0 gives -45 degrees and 45 gives 0, straight up.
        shot->m_angle = float(Engine::RandomRange(0, 90) - 45);
        shot->m_delay = Engine::RandomRange(0, 1000);
        shot->m_position = Engine::Vec2(float(Engine::RandomRange(0, 640)), kLaunchY);
        m_shots.Add(shot);
    }
}

void FireRemainingShots::Update(uint32_t _dtMs)
{
    if (!m_active)
        return;
    // Fired shots are set aside and removed after the walk, so the owner
    // never sees the queue change under it.
    std::vector<uint32_t> fired;
    for (uint32_t i = 0; i < m_shots.GetCount(); ++i) {
        RemainingShot* shot = m_shots[i];
        // With 16 ms frames a delay of 40 becomes 24, then 8, and the third frame fires.
        if (_dtMs < uint32_t(shot->m_delay)) {
            shot->m_delay -= int32_t(_dtMs);
            continue;
        }
        m_owner->FireRemainingShotWith(*shot);
        fired.push_back(i);
    }
    // Going from the highest index down keeps the remaining indices valid while entries are
    // removed.
    for (auto it = fired.rbegin(); it != fired.rend(); ++it)
        m_shots.RemoveAt(*it);
    if (m_shots.GetCount() == 0)
        m_active = false;
}

} // namespace Kelvane::Fizzgrove
