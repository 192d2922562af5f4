#pragma once
#include <algorithm>
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The bird-power meter at the level's left edge: matches step it up, a miss
// resets it, and six steps charge it. Least form: the steps and the
// availability the level's scoring reads; the level creates and deletes it.
class AngerMeter {
public:
    static constexpr int32_t kMaxSteps = 6;

    // Each frame: the view follows the model.
    void Refresh() {}
    int32_t GetSteps() const { return m_steps; }
    bool IsCharged() const { return m_steps >= kMaxSteps; }
    bool IsAvailable() const { return m_available; }
    void SetAvailable(bool _available) { m_available = _available; }
    // Does nothing once charged.
    void StepUp() { m_steps = std::min(m_steps + 1, kMaxSteps); }
    void ResetOnMiss() { m_steps = 0; }

private:
    int32_t m_steps = 0;
    bool m_available = true;
};

} // namespace Kelvane::Fizzgrove
