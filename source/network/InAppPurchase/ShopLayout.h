#pragma once
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class InAppPurchase;

// Which store product goes into which slot of the gold shop, read from the remote
// settings' "shop" → "layout". An empty id leaves its slot unused. Never written.
class ShopLayout : public ISerialisable {
public:
    std::string m_specialOffer;
    std::string m_sixItemOffer;
    std::string m_fourItemOffer;
    std::string m_singleOffer;
    std::string m_newSaleOffer;
    std::string m_topLeft;
    std::string m_topRight;
    std::vector<std::string> m_standard;

    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override { Read(_json); }
    // True for null (nothing read) and for an object with a null or array "slot_standard";
    // false for anything else, keeping what was read. Mistyped values are skipped.
    bool Read(const Json::Value& _json);
    // Every used slot names a product of the component; the special offer only when asked.
    // An empty id inside the standard list names none.
    bool AreProductsAvailable(const InAppPurchase& _purchases, bool _checkSpecialOffer) const;
};

} // namespace Kelvane::Fizzgrove
