#pragma once
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// A count the player owns (gold, lives, tickets), held as a masked copy, which
// is the real balance and is not plain in memory, and a plain copy, which is what
// screens show. Every change writes both; a screen may move the plain copy alone
// while a counting animation runs and snaps it back with SyncDisplayed. Its JSON
// is {"value": count}; a cloud copy merges by the larger count. Never negative.
class CurrencyComponent : public ISaveComponent {
public:
    CurrencyComponent();

    int32_t Get() const { return int32_t(m_masked ^ m_mask); }
    // Both copies; a negative count is stored as 0.
    void Set(int32_t _count);
    // Adds (or with a negative amount takes) and clamps to 0..2^31-1.
    void Add(int32_t _amount);
    int32_t GetDisplayed() const { return m_plain; }
    void SetDisplayed(int32_t _count) { m_plain = _count; }
    void SyncDisplayed() { m_plain = Get(); }

    void Reset() override { Set(0); }
    void WriteJson(Json::Value& _json) const override;
    // A missing, non-numeric or negative "value" reads as 0.
    void ReadJson(const Json::Value& _json) override;
    void MergeJson(const Json::Value& _other) override;

private:
    uint32_t m_mask;
    uint32_t m_masked = 0;
    int32_t m_plain = 0;
};

} // namespace Kelvane::Fizzgrove
