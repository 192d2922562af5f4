/*
 * Turns a JSON object into a continue offer and boost names into power-up ids; a missing or
 * wrongly typed member becomes 0, so the caller gets an offer object even from unusable input.
 */
#include "source/sales/PlayOnOffer.h"

#include <json/json.h>

namespace Kelvane::Fizzgrove {

Engine::SharedPtr<PlayOnOffer> PlayOnOffer::FromJson(const Json::Value& _offer)
{
    const auto number
        = [&_offer](const char* _key) { return _offer.isObject() && _offer[_key].isInt() ? _offer[_key].asInt() : 0; };
    // JsonCpp allows a lookup by key on objects and null alone, hence the isObject test before it.
    const Json::Value& boost = _offer.isObject() ? _offer["boost"] : Json::Value::nullSingleton();
    Engine::SharedPtr<PlayOnOffer> offer(new PlayOnOffer());
    offer->m_bonus = number("bonus");
    offer->m_boost = BoostFromName(boost.isString() ? boost.asString() : "");
    offer->m_cost = number("cost");
    return offer;
}

int32_t PlayOnOffer::BoostFromName(const std::string& _name)
{
    if (_name == "rainbow" || _name == "rainbowBubble")
        return 7;
    if (_name == "fireball")
        return 6;
    if (_name == "crusher" || _name == "colourCrush")
        return 5;
    if (_name == "eagleEye")
        return 8;
    return 0;
}

} // namespace Kelvane::Fizzgrove
