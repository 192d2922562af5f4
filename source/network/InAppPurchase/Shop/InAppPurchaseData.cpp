/*
 * Reads one shop catalogue entry from JSON: its id, gold amount and bonuses. A bad id or gold
 * value stops the reading and leaves the reason in m_error, while a bad bonus is logged and left
 * out.
 */
#include "source/network/InAppPurchase/Shop/InAppPurchaseData.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "source/network/InAppPurchase/Bonus/PurchaseBonus.h"

#include <cstring>

namespace Kelvane::Fizzgrove {

InAppPurchaseData::InAppPurchaseData() = default;
InAppPurchaseData::~InAppPurchaseData() = default;

// ReadJson appends bonuses and does not clear an old error, so an object used again needs this
// first.
void InAppPurchaseData::Reset()
{
    m_id = "";
    m_gold = 0;
    m_bonuses.clear();
    m_error.clear();
}

// Entries are only read; writing one trips the assert.
void InAppPurchaseData::WriteJson(Json::Value& /*_json*/) const
{
    KELVANE_ASSERT(false, "source/network/InAppPurchase/Shop/InAppPurchaseData.cpp");
}

void InAppPurchaseData::ReadJson(const Json::Value& _json)
{
    if (!_json.isObject()) {
        m_error = "not an object";
        return;
    }
    const Json::Value& id = _json["id"];
    if (!id.isString() || id.asString().empty()) {
        m_error = "no \"id\" text";
        return;
    }
    m_id = id.asCString();
    const Json::Value& gold = _json["gold"];
    // A missing gold value counts as 0, but 2.5 or "500" is an error, by which time m_id is
    // already set.
    if (!gold.isNull() && !gold.isInt()) {
        m_error = "\"gold\" is not a whole number";
        return;
    }
    m_gold = gold.isNull() ? 0 : gold.asInt();
    const Json::Value& bonuses = _json["bonus"];
    // No bonus list is a valid entry without bonuses.
    if (!bonuses.isArray())
        return;
    for (const Json::Value& entry : bonuses) {
        const Json::Value& bonusId = entry.isObject() ? entry["id"] : Json::Value::nullSingleton();
        std::unique_ptr<PurchaseBonus> bonus;
        // Whatever is not the unlimited lives id is tried as a powerup, and IsValid below decides
        // whether it stays.
        if (bonusId.isString() && std::strcmp(bonusId.asCString(), PurchaseBonusUnlimitedLives::kId) == 0)
            bonus = std::make_unique<PurchaseBonusUnlimitedLives>();
        else
            bonus = std::make_unique<PurchaseBonusPowerup>();
        bonus->Deserialise(entry);
        if (!bonus->IsValid()) {
            Engine::LogError(("shop catalogue: entry \"" + std::string(m_id.CStr()) + "\": bonus \"" +
                              bonus->GetId().CStr() + "\" is refused (unknown id or bad amount)")
                                 .c_str());
            continue;
        }
        m_bonuses.push_back(std::move(bonus));
    }
}

} // namespace Kelvane::Fizzgrove
