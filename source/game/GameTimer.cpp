#include "source/game/GameTimer.h"

namespace Kelvane::Fizzgrove {

namespace {

// A down-counting clock expires once no whole second is left.
constexpr uint32_t kLastSecond = 999;

} // namespace

void GameTimer::Update(uint32_t _dtMs)
{
    if (!m_running)
        return;
    if (m_direction == kCountUp) {
        m_time += _dtMs;
        return;
    }
    if (m_direction != kCountDown)
        return;
    if (m_time == 0 || m_time < _dtMs) {
        m_time = 0;
        Expire(_dtMs);
        return;
    }
    m_time -= _dtMs;
    if (m_time <= kLastSecond)
        Expire(_dtMs);
}

void GameTimer::Expire(uint32_t _dtMs)
{
    m_running = false;
    m_expired.Emit(_dtMs);
}

} // namespace Kelvane::Fizzgrove
