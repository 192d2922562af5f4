#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class PurchaseBonus;
class SaleEvent;

// How a sale item changes the store product it matches.
enum eSaleItemType : int32_t {
    eSaleItemType_Coins = 0,       // more gold for the "IAP_ID" product
    eSaleItemType_Replacement = 1, // the "Sale_IAP_ID" product offered in the "IAP_ID" product's place
    eSaleItemType_Promoted = 2,    // the "Sale_IAP_ID" product, the sale's promoted item
    eSaleItemType_Either = 3,      // marks either product as on sale
};

// One entry of a sale's "SaleItems": which store product it changes, how, and the
// bonuses the bundle sale screen shows beside it. Items are read from server text,
// so every mistyped key takes its default and no item is rejected. Items are never written.
class SaleItem : public Engine::Object, public ISerialisable {
public:
    SaleItem() = default;
    explicit SaleItem(const SaleEvent* _sale) : m_sale(_sale) {}

    // Copies every field; the bonuses are shared with the other item.
    void CopyFrom(const SaleItem& _other);

    void Reset() override {}
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;

    const SaleEvent* GetSale() const { return m_sale; }
    int32_t GetType() const { return m_type; }
    int32_t GetIncreasedCoins() const { return m_increasedCoins; }
    const Engine::String& GetIapId() const { return m_iapId; }
    const Engine::String& GetSaleIapId() const { return m_saleIapId; }
    bool ShowOnGoldPurchaseScreen() const { return m_showOnGoldPurchaseScreen; }
    const std::vector<std::shared_ptr<PurchaseBonus>>& GetBonusItems() const { return m_bonusItems; }

    // Reads one "BonusItems" element into its bonus; null for an unknown "Type" or a
    // bonus that is not valid. The bonuses live above the sales: the shop sets it at start-up.
    using BonusReader = std::shared_ptr<PurchaseBonus> (*)(const Json::Value& _element);
    static void SetBonusReader(BonusReader _reader) { s_bonusReader = _reader; }

    // "TextPercent"; for a coins item the rise of its gold over the base gold of its
    // "IAP_ID" product, from the purchase component (0 when that product is unknown).
    int32_t GetPercent() const;
    // The rise of _increased over _base in percent, truncated towards zero; 0 for a base of 0.
    static int32_t PercentOver(int32_t _increased, int32_t _base);
    // This item changes the product of that store id.
    bool Matches(const Engine::String& _storeId) const;

private:
    static inline BonusReader s_bonusReader = nullptr;

    const SaleEvent* m_sale = nullptr;
    int32_t m_type = 0;
    int32_t m_increasedCoins = 0;
    int32_t m_textPercent = 0;
    bool m_showOnGoldPurchaseScreen = true;
    Engine::String m_iapId;
    Engine::String m_saleIapId;
    std::vector<std::shared_ptr<PurchaseBonus>> m_bonusItems;
};

} // namespace Kelvane::Fizzgrove
