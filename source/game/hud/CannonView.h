#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The launcher's view with its aim line. Least form: the level creates and deletes it.
class CannonView {
public:
    // At once, or animated over the duration after the delay.
    void SetVisible(bool /*_visible*/, bool /*_animated*/, uint32_t /*_durationMs*/, uint32_t /*_delayMs*/) {}
    // 0 normal, 1 power; nothing when already in that mode.
    void SetMode(int32_t _mode, bool /*_animated*/, uint32_t /*_durationMs*/, uint32_t /*_delayMs*/) { m_mode = _mode; }
    int32_t GetMode() const { return m_mode; }

private:
    int32_t m_mode = 0;
};

} // namespace Kelvane::Fizzgrove
