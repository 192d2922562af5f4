#pragma once
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class PurchaseBonus;

// One entry of the shop catalogue ("shop" → "iaps"): a store product id, the gold one
// purchase grants and its bonuses. Read from server data, so a bad entry is reported
// in GetError, and a bad bonus is logged and left out. Never written.
class InAppPurchaseData : public ISerialisable {
public:
    InAppPurchaseData();
    ~InAppPurchaseData() override;

    const Engine::String& GetId() const { return m_id; }
    int32_t GetGold() const { return m_gold; }
    const std::vector<std::unique_ptr<PurchaseBonus>>& GetBonuses() const { return m_bonuses; }
    // Why the entry read last cannot be sold; empty when it can.
    const std::string& GetError() const { return m_error; }

    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;

private:
    int32_t m_gold = 0;
    Engine::String m_id;
    std::vector<std::unique_ptr<PurchaseBonus>> m_bonuses;
    std::string m_error;
};

} // namespace Kelvane::Fizzgrove
