/*
 * Turns the settings' gift object into four counts that are never negative. Each key goes through
 * ReadCount on its own, so one bad entry costs only its own kind of gift.
 */
#include "source/SamsungOffer/SamsungOfferGoods.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "source/TQNUsers/Save/SaveJson.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// The count under _key; 0, logged, for a value that is no count.
int32_t ReadCount(const Json::Value& _json, const char* _key)
{
    const Json::Value* value = SaveJson::Find(_json, _key);
    // A missing key is a normal way to leave a kind out, so it is not logged.
    if (value == nullptr)
        return 0;
    long double number = 0;
    if (!SaveJson::AsNumber(*value, number)) {
        Engine::LogError(("landingScreenOffer: \"offerGoods\".\"" + std::string(_key)
                          + "\" is not a number; it grants nothing")
                             .c_str());
        return 0;
    }
    // Brings the number into the int32_t range: 2.9 becomes 2 and 1e12 becomes 2147483647.
    const int32_t count = SaveJson::Clamp<int32_t>(number);
    if (count < 0) {
        Engine::LogError(("landingScreenOffer: \"offerGoods\".\"" + std::string(_key) + "\" is negative ("
                          + std::to_string(count) + "); it grants nothing")
                             .c_str());
        return 0;
    }
    return count;
}

} // namespace

void SamsungOfferGoods::WriteJson(Json::Value& /*_json*/) const
{
    KELVANE_ASSERT(false, "source/SamsungOffer/SamsungOfferGoods");
}

void SamsungOfferGoods::ReadJson(const Json::Value& _json)
{
    // Each field is assigned, so a missing key also clears an earlier count.
    m_numGold = ReadCount(_json, "numGold");
    m_numRainbow = ReadCount(_json, "numRainbow");
    m_numFireballs = ReadCount(_json, "numFireballs");
    m_numCrushers = ReadCount(_json, "numCrushers");
}

} // namespace Kelvane::Fizzgrove
