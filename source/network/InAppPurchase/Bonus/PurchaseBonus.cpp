/*
 * Turns catalogue JSON into bonus objects and hands their content to the current player.
 * ReadSaleBonus picks the class from the element's type number, ReadJson fills the object and
 * decides whether it is valid, and Grant refuses until that has happened. Both kinds of bonus
 * reach the player through ProgressLogic and grant nothing when there is none.
 */
#include "source/network/InAppPurchase/Bonus/PurchaseBonus.h"

#include "engine/Core/Assert.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"

#include <cstring>

namespace Kelvane::Fizzgrove {

namespace {

// Kind 0 must stay unused here, because ReadJson takes 0 to mean that no name matched.
constexpr struct {
    const char* name;
    uint32_t kind;
} kPowerups[] = {{"colourCrush", 5}, {"fireball", 6}, {"rainbowBubble", 7}, {"eagleEye", 8}};

} // namespace

void PurchaseBonus::ReadId(const Json::Value& _json)
{
    // JsonCpp allows a lookup by key only on an object or null, so other values are swapped for
    // the null value, which then reads as an empty id.
    const Json::Value& id = _json.isObject() ? _json["id"] : Json::Value::nullSingleton();
    m_id = id.isString() ? id.asCString() : "";
}

bool PurchaseBonusPowerup::Grant(const Engine::String& _source)
{
    if (!m_valid)
        return false;
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // The result of AddPowerup is passed on, so a bonus the inventory turns down is reported as
    // not granted.
    return player != nullptr &&
        player->GetPowerups().AddPowerup(_source, static_cast<int32_t>(m_kind), static_cast<uint32_t>(m_number), true);
}

void PurchaseBonusPowerup::Reset()
{
    m_valid = false;
    m_kind = 0;
    m_number = 0;
    m_id = "";
}

void PurchaseBonusPowerup::WriteJson(Json::Value& /*_json*/) const
{
    KELVANE_ASSERT(false, "source/network/InAppPurchase/Bonus/PurchaseBonus.cpp");
}

void PurchaseBonusPowerup::ReadJson(const Json::Value& _json)
{
    ReadId(_json);
    m_number = SaveJson::Read<int32_t>(_json, "number", 0);
    // For example, "fireball" with number 3 gives kind 6 and is valid, while "Fireball" matches
    // nothing.
    for (const auto& powerup : kPowerups) {
        if (std::strcmp(m_id.CStr(), powerup.name) == 0)
            m_kind = powerup.kind;
    }
    m_valid = m_kind != 0 && m_number > 0;
}

bool PurchaseBonusUnlimitedLives::Grant(const Engine::String& _source)
{
    if (!m_valid)
        return false;
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return false;
    player->GetLivesInventory().AddUnlimitedLivesTime(_source, static_cast<uint32_t>(m_duration));
    return true;
}

void PurchaseBonusUnlimitedLives::Reset()
{
    m_valid = false;
    m_id = "";
    m_duration = 0;
}

void PurchaseBonusUnlimitedLives::WriteJson(Json::Value& /*_json*/) const
{
    KELVANE_ASSERT(false, "source/network/InAppPurchase/Bonus/PurchaseBonus.cpp");
}

void PurchaseBonusUnlimitedLives::ReadJson(const Json::Value& _json)
{
    ReadId(_json);
    const Json::Value& duration = _json.isObject() ? _json["duration"] : Json::Value::nullSingleton();
    // Whole seconds; a fraction or a text is no duration, and a negative one would
    // wrap to an endless period when added to the lives' end time.
    if (duration.isInt() && duration.asInt() >= 0) {
        // isInt also rejects numbers outside the 32-bit range, so asInt cannot fail here; 3600
        // gives one hour, and 0 is accepted.
        m_duration = duration.asInt();
        m_valid = true;
    }
}

std::shared_ptr<PurchaseBonus> PurchaseBonus::ReadSaleBonus(const Json::Value& _element)
{
    const Json::Value* type = SaveJson::Find(_element, "Type");
    long double number = 0;
    if (type == nullptr || !SaveJson::AsNumber(*type, number))
        return nullptr;
    // The type only selects the class. Type 2 with id "eagleEye" and number 3 becomes three
    // power-ups of kind 8, since the kind comes from the id.
    const int32_t kind = SaveJson::Clamp<int32_t>(number);
    std::shared_ptr<PurchaseBonus> bonus;
    if (kind == 0)
        bonus = std::make_shared<PurchaseBonusUnlimitedLives>();
    else if (kind >= 1 && kind <= 4)
        bonus = std::make_shared<PurchaseBonusPowerup>();
    else
        return nullptr;
    bonus->ReadJson(_element);
    return bonus->IsValid() ? bonus : nullptr;
}

} // namespace Kelvane::Fizzgrove
