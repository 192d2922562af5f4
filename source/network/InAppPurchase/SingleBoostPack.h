#pragma once
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// An amount of one power-up kind: a count the player holds, or part of a bundle.
// JSON: {"boostId": int, "amount": int}; a negative or non-integer amount reads 0.
class SingleBoostPack : public ISerialisable {
public:
    SingleBoostPack() = default;
    explicit SingleBoostPack(int32_t _powerUpId, uint32_t _amount = 0) : m_powerUpId(_powerUpId), m_amount(_amount) {}

    int32_t GetPowerUpId() const { return m_powerUpId; }
    uint32_t GetAmount() const { return m_amount; }
    void SetAmount(uint32_t _amount) { m_amount = _amount; }

    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;

private:
    int32_t m_powerUpId = 0;
    uint32_t m_amount = 0;
};

} // namespace Kelvane::Fizzgrove
