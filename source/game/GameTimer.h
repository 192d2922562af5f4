#pragma once
#include "engine/Signals/Signal.h"
#include "source/gui/IGameComponent.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// A millisecond clock of the level: the level clock of timed levels counts
// down, the play clock counts up. A down-counting clock expires when fewer
// than 1000 ms remain, so a clock set to whole seconds + 999 expires the
// moment the whole seconds shown reach 0. A pause holds until ClearPause;
// Start does not end it.
class GameTimer : public IGameComponent {
public:
    static constexpr int32_t kCountDown = 0;
    static constexpr int32_t kCountUp = 1;

    // Any direction other than the two never advances.
    explicit GameTimer(int32_t _direction) : m_direction(_direction) {}

    void Update(uint32_t _dtMs) override;
    // Runs unless paused.
    void Start() { m_running = !m_paused; }
    void Stop() { m_running = false; }
    void Pause()
    {
        m_running = false;
        m_paused = true;
    }
    // Lifts the pause; the clock stays stopped until Start.
    void ClearPause() { m_paused = false; }

    // Remaining (down) or elapsed (up) milliseconds; the owner sets it directly.
    uint32_t GetTime() const { return m_time; }
    void SetTime(uint32_t _ms) { m_time = _ms; }
    bool IsRunning() const { return m_running; }
    bool IsPaused() const { return m_paused; }

    // Emitted once with the update's dt when a down-counting clock runs out; it stops first.
    Crosslane_Legacy::Signal<uint32_t> m_expired;

private:
    void Expire(uint32_t _dtMs);

    uint32_t m_time = 0;
    bool m_running = false;
    bool m_paused = false;
    int32_t m_direction;
};

} // namespace Kelvane::Fizzgrove
