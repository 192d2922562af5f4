/*
 * Turns one server-sent sale entry into an item and answers which store product it touches and by
 * what percentage. ReadJson fills the fields, Matches then decides from the type which of the two
 * product ids counts, and GetPercent either repeats the text value or computes a rise from the
 * shop catalogue. CopyFrom hands an item out by value.
 */
#include "source/sales/SaleItem.h"

#include "engine/Application/Application.h"
#include "engine/Core/Assert.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/ProductInfo.h"

namespace Kelvane::Fizzgrove {

void SaleItem::CopyFrom(const SaleItem& _other)
{
    m_sale = _other.m_sale;
    m_type = _other.m_type;
    m_increasedCoins = _other.m_increasedCoins;
    m_textPercent = _other.m_textPercent;
    m_showOnGoldPurchaseScreen = _other.m_showOnGoldPurchaseScreen;
    m_iapId = _other.m_iapId;
    m_saleIapId = _other.m_saleIapId;
    m_bonusItems = _other.m_bonusItems;
}

void SaleItem::WriteJson(Json::Value&) const
{
    // Sale items come only from the remote settings.
    KELVANE_ASSERT(false, "source/sales/SaleItem");
}

void SaleItem::ReadJson(const Json::Value& _json)
{
    m_type = SaveJson::Read<int32_t>(_json, "Type", 0);
    m_increasedCoins = SaveJson::Read<int32_t>(_json, "IncreasedCoins", 0);
    m_textPercent = SaveJson::Read<int32_t>(_json, "TextPercent", 0);
    m_showOnGoldPurchaseScreen = SaveJson::ReadBool(_json, "ShowOnGoldPurchaseScreen", true);
    m_iapId = SaveJson::ReadText(_json, "IAP_ID", "");
    m_saleIapId = SaveJson::ReadText(_json, "Sale_IAP_ID", "");
    // Bonuses need the reader in place first: an item read before SetBonusReader keeps an empty
    // bonus list, and elements for which the reader returns null are left out.
    if (s_bonusReader == nullptr)
        return;
    for (const Json::Value& element : SaveJson::ReadArray(_json, "BonusItems"))
        if (std::shared_ptr<PurchaseBonus> bonus = s_bonusReader(element))
            m_bonusItems.push_back(std::move(bonus));
}

int32_t SaleItem::PercentOver(int32_t _increased, int32_t _base)
{
    if (_base == 0)
        return 0;
    // For example, 1250 over 1000 gives 250 / 1000 * 100 = 25; an amount below the base gives a
    // negative percent.
    return int32_t(float(_increased - _base) / float(_base) * 100.0f);
}

int32_t SaleItem::GetPercent() const
{
    if (m_type != eSaleItemType_Coins)
        return m_textPercent;
    Engine::Application* application = Engine::Application::s_current;
    InAppPurchase* purchases = application != nullptr ? application->GetComponent<InAppPurchase>() : nullptr;
    const ProductInfo* product = purchases != nullptr ? purchases->FindProduct(m_iapId) : nullptr;
    return product != nullptr ? PercentOver(m_increasedCoins, product->m_baseAmount) : 0;
}

bool SaleItem::Matches(const Engine::String& _storeId) const
{
    // The emptiness checks keep an item without an id from matching an empty store id. Types
    // outside the enum fall to the default and match by m_iapId.
    switch (m_type) {
    case eSaleItemType_Promoted:
        return !m_saleIapId.IsEmpty() && m_saleIapId == _storeId;
    case eSaleItemType_Either:
        return (!m_iapId.IsEmpty() && m_iapId == _storeId) || (!m_saleIapId.IsEmpty() && m_saleIapId == _storeId);
    default:
        return !m_iapId.IsEmpty() && m_iapId == _storeId;
    }
}

} // namespace Kelvane::Fizzgrove
