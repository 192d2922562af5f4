#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// An amount of one power-up kind: a count the player holds, or part of a bundle.
class SingleBoostPack {
public:
    SingleBoostPack() = default;
    SingleBoostPack(int32_t _powerUpId, uint32_t _amount) : m_powerUpId(_powerUpId), m_amount(_amount) {}

    int32_t GetPowerUpId() const { return m_powerUpId; }
    uint32_t GetAmount() const { return m_amount; }
    void SetAmount(uint32_t _amount) { m_amount = _amount; }

private:
    int32_t m_powerUpId = 0;
    uint32_t m_amount = 0;
};

} // namespace Kelvane::Fizzgrove
