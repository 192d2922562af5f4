/*
 * Loads a reward's name and weight from a JSON object, checking each on its own, so an unusable
 * weight does not cost the name.
 */
#include "source/Incentivisation/IncentivisedReward.h"

#include "engine/Core/Assert.h"

#include <json/value.h>

namespace Kelvane::Fizzgrove {

void IncentivisedReward::Reset()
{
    weight = 0;
    name = Engine::String();
}

void IncentivisedReward::WriteJson(Json::Value&) const
{
    KELVANE_ASSERT(false, "Incentivisation/IncentivisedReward");
}

void IncentivisedReward::ReadJson(const Json::Value& _json)
{
    if (!_json.isObject())
        return;
    const Json::Value& text = _json["name"];
    if (text.isString())
        name = text.asCString();
    const Json::Value& number = _json["weight"];
    // The type is asked first because isInt() also accepts a real number with a whole value, such
    // as 2.0; isInt() then refuses integers that do not fit 32 bits.
    if ((number.type() == Json::intValue || number.type() == Json::uintValue) && number.isInt())
        weight = number.asInt();
}

} // namespace Kelvane::Fizzgrove
