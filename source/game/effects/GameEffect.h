#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// A timed effect with motion of its own, run by its owner each frame. The owner
// deletes an effect once an Update has cleared its active flag.
class GameEffect {
public:
    GameEffect() = default;
    virtual ~GameEffect() = default;
    GameEffect(const GameEffect&) = delete;
    GameEffect& operator=(const GameEffect&) = delete;

    virtual void Update(uint32_t _dtMs) = 0;
    // The board scrolled by _delta rows.
    virtual void OnRowsShifted(int32_t /*_delta*/) {}

    bool IsActive() const { return m_active; }

protected:
    bool m_active = true;
};

} // namespace Kelvane::Fizzgrove
