/*
 * Fills the shop's slots from JSON and checks the ids in them against the store's products. Read
 * only adds: a slot the JSON leaves out keeps its id and the standard list grows, so an object
 * used again needs Reset first. AreProductsAvailable then stops at the first id without a product.
 */
#include "source/network/InAppPurchase/ShopLayout.h"

#include "engine/Core/Assert.h"
#include "source/network/InAppPurchase/InAppPurchase.h"

#include <utility>

namespace Kelvane::Fizzgrove {

void ShopLayout::Reset()
{
    *this = ShopLayout();
}

void ShopLayout::WriteJson(Json::Value& /*_json*/) const
{
    KELVANE_ASSERT(false, "source/network/InAppPurchase/ShopLayout.cpp");
}

bool ShopLayout::Read(const Json::Value& _json)
{
    if (_json.isNull())
        return true;
    if (!_json.isObject())
        return false;
    const std::pair<const char*, std::string*> singles[] = {
        {"slot_special_offer", &m_specialOffer},   {"slot_top_left", &m_topLeft},
        {"slot_top_right", &m_topRight},           {"slot_new_sale_offer", &m_newSaleOffer},
        {"slot_single_offer", &m_singleOffer},     {"slot_four_item_offer", &m_fourItemOffer},
        {"slot_six_item_offer", &m_sixItemOffer}};
    for (const auto& [key, member] : singles) {
        // On a const value a missing key gives a null value and adds nothing, so absent and
        // mistyped slots both fail the string test and stay as they were.
        const Json::Value& value = _json[key];
        if (value.isString())
            *member = value.asString();
    }
    // The lookup below gives null for a missing key as well as for a written null, so only this
    // test can tell the refused case from the accepted one.
    if (!_json.isMember("slot_standard"))
        return false;
    const Json::Value& standard = _json["slot_standard"];
    if (standard.isNull())
        return true;
    if (!standard.isArray())
        return false;
    for (const Json::Value& id : standard) {
        if (id.isString())
            m_standard.push_back(id.asString());
    }
    return true;
}

bool ShopLayout::AreProductsAvailable(const InAppPurchase& _purchases, bool _checkSpecialOffer) const
{
    const auto known = [&](const std::string& _id) { return _purchases.FindProduct(_id.c_str()) != nullptr; };
    if (_checkSpecialOffer && !m_specialOffer.empty() && !known(m_specialOffer))
        return false;
    for (const std::string* id :
         {&m_singleOffer, &m_sixItemOffer, &m_fourItemOffer, &m_newSaleOffer, &m_topLeft, &m_topRight}) {
        if (!id->empty() && !known(*id))
            return false;
    }
    for (const std::string& id : m_standard) {
        if (!known(id))
            return false;
    }
    return true;
}

} // namespace Kelvane::Fizzgrove
