/*
 * Writes one power-up kind with its amount as JSON and reads it back. A missing or mistyped
 * "boostId" keeps the kind already held, while an unusable amount replaces the old one with 0;
 * JSON that is not an object changes nothing.
 */
#include "source/network/InAppPurchase/SingleBoostPack.h"

#include <json/value.h>

namespace Kelvane::Fizzgrove {

void SingleBoostPack::Reset()
{
    m_powerUpId = 0;
    m_amount = 0;
}

void SingleBoostPack::WriteJson(Json::Value& _json) const
{
    _json["boostId"] = m_powerUpId;
    _json["amount"] = Json::Value::UInt(m_amount);
}

void SingleBoostPack::ReadJson(const Json::Value& _json)
{
    if (!_json.isObject())
        return;
    if (_json["boostId"].isInt())
        m_powerUpId = _json["boostId"].asInt();
    const Json::Value& amount = _json["amount"];
    // isUInt alone would also accept a whole real such as 3.0, so the stored type is checked too;
    // isUInt then refuses negatives and values too large for the field.
    const bool integer = amount.type() == Json::intValue || amount.type() == Json::uintValue;
    m_amount = integer && amount.isUInt() ? amount.asUInt() : 0;
}

} // namespace Kelvane::Fizzgrove
