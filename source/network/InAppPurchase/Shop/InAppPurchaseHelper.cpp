/*
 * Turns the remote shop settings into registered products, and finished purchases into gold and
 * bonuses in the current profile. Construction connects the signals, hands over the ledger, loads
 * the catalogue and only then starts the purchase handler. A settings change rebuilds the
 * catalogue. A product's index is its position there, which is how OnProductPurchased finds the
 * bonuses again. Without a purchase component the catalogue and layout are still built, but no
 * product is registered.
 */
#include "source/network/InAppPurchase/Shop/InAppPurchaseHelper.h"

#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/network/InAppPurchase/Bonus/PurchaseBonus.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseData.h"
#include "source/sales/SalesManager.h"
#include "source/state/LocalDataStore.h"
#include "source/state/RemoteSettingAt.h"

namespace Kelvane::Fizzgrove {

namespace {

Crosslane_Legacy::RemoteSettingsService* RemoteSettings()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
}

// The credited vouchers of the current profile, saved with the credit itself.
class ProfileVoucherLedger : public IVoucherLedger {
public:
    bool IsVoucherCredited(const std::string& _voucherId) const override
    {
        TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
        return player != nullptr && player->GetCreditedVouchers().contains(_voucherId.c_str());
    }
    void MarkVoucherCredited(const std::string& _voucherId) override
    {
        if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
            player->GetCreditedVouchers().insert(_voucherId.c_str());
    }
    void ForgetVoucher(const std::string& _voucherId) override
    {
        if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
            player->GetCreditedVouchers().erase(_voucherId.c_str());
    }
    void ForgetVouchersNotIn(const std::set<std::string>& _walletIds) override
    {
        // A voucher gone from the wallet needs no guard against a second credit, so its id is
        // dropped. With a and b recorded and only b in the wallet, a goes; an empty set clears the
        // record.
        if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
            std::erase_if(player->GetCreditedVouchers(),
                          [&](const Engine::String& _id) { return !_walletIds.contains(_id.CStr()); });
    }
};

} // namespace

IVoucherLedger& InAppPurchaseHelper::GetVoucherLedger()
{
    // The ledger looks the player up on each call, so this one instance follows the profile even
    // after the player is replaced.
    static ProfileVoucherLedger s_ledger;
    return s_ledger;
}

InAppPurchaseHelper::InAppPurchaseHelper()
{
    const Engine::Application* application = Engine::Application::s_current;
    m_purchases = application != nullptr ? application->GetComponent<InAppPurchase>() : nullptr;
    if (auto* settings = RemoteSettings())
        settings->onSettingsChanged.Connect({this, &InAppPurchaseHelper::LoadFromSettings});
    if (m_purchases != nullptr) {
        m_purchases->m_onProductPurchased.Connect({this, &InAppPurchaseHelper::OnProductPurchased});
        // The ledger and the credit signal must be in place before InitialiseHandler below, since
        // a voucher left from an earlier run can come in once the handler has started.
        m_purchases->SetVoucherLedger(&GetVoucherLedger());
    }
    LoadFromSettings();
    if (m_purchases != nullptr)
        m_purchases->InitialiseHandler();
}

void InAppPurchaseHelper::LoadFromSettings()
{
    // This destroys the entries, so a pointer obtained from GetData or FindData must not be kept
    // across a settings change.
    ClearData();
    const Json::Value& shop = RemoteSettingAt({"shop"});
    const Json::Value& iaps = RemoteSettingAt({"shop", "iaps"});
    if (!iaps.isNull() && !iaps.isArray())
        Engine::LogError("shop catalogue: \"shop\" → \"iaps\" is not a list; the catalogue is empty");
    if (iaps.isArray()) {
        for (Json::ArrayIndex i = 0; i < iaps.size(); ++i) {
            auto data = std::make_unique<InAppPurchaseData>();
            data->Deserialise(iaps[i]);
            if (!data->GetError().empty()) {
                Engine::LogError(("shop catalogue: entry " + std::to_string(i) + " (\"" + data->GetId().CStr() +
                                  "\") is refused: " + data->GetError())
                                     .c_str());
                continue;
            }
            // The index is the position the entry is about to take in m_catalogue, not its place
            // in the JSON: when entry 1 of 0 to 2 is refused, entry 2 is registered as index 1,
            // and GetData(1) finds it.
            if (m_purchases != nullptr)
                m_purchases->AddProduct(data->GetId(), static_cast<int32_t>(m_catalogue.size()), 0, data->GetGold());
            m_catalogue.push_back(std::move(data));
        }
    }
    // The reward product takes the index one past the last entry, so GetData returns null for it
    // and its purchase grants no bonuses. With three packs at 0 to 2 it is 3.
    if (m_purchases != nullptr)
        m_purchases->AddRewardProduct(GetRewardProductId(), static_cast<int32_t>(m_catalogue.size()), 0, 1);
    m_layout.Reset();
    m_layout.Read(shop.isObject() ? shop["layout"] : Json::Value::nullSingleton());
    // Sales change products already registered, so they are applied again after each rebuild.
    if (m_purchases != nullptr)
        m_purchases->ApplySales();
}

void InAppPurchaseHelper::OnProductPurchased(ProductInfo* _product)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (_product == nullptr || player == nullptr)
        return;
    // The amount comes from the product, not from the catalogue entry, so an amount raised by a
    // sale is what gets credited.
    player->AddTokens(kPurchaseSource, _product->m_amount, true);
    if (InAppPurchaseData* data = GetData(static_cast<uint32_t>(_product->m_index))) {
        for (const auto& bonus : data->GetBonuses())
            bonus->Grant(kPurchaseSource);
    }
    // Saving comes after the gold and the bonuses, so that the saved profile holds the complete
    // credit.
    LocalDataStore::GetInstance().Save();
    player->Save();
    player->RequestCloudSync();
}

InAppPurchaseData* InAppPurchaseHelper::GetData(uint32_t _index) const
{
    return _index < m_catalogue.size() ? m_catalogue[_index].get() : nullptr;
}

InAppPurchaseData* InAppPurchaseHelper::FindData(const Engine::String& _storeId) const
{
    for (const auto& data : m_catalogue) {
        if (data->GetId() == _storeId)
            return data.get();
    }
    return nullptr;
}

bool InAppPurchaseHelper::HasBonuses(const Engine::String& _storeId) const
{
    const InAppPurchaseData* data = FindData(_storeId);
    return data != nullptr && !data->GetBonuses().empty();
}

bool InAppPurchaseHelper::IsShopReady() const
{
    const SalesManager* sales = SalesManager::Find();
    const SaleItem* promoted = sales != nullptr ? sales->GetPromotedSaleItem() : nullptr;
    return m_purchases != nullptr &&
           m_layout.AreProductsAvailable(*m_purchases, promoted != nullptr && promoted->ShowOnGoldPurchaseScreen());
}

Engine::String InAppPurchaseHelper::GetRewardProductId()
{
    const int32_t platform = Engine::Platform::GetPlatform();
    if (platform == 0)
        return "reward.GWrainbowbubble";
    KELVANE_ASSERT(platform == 1 || platform == 3, "source/network/InAppPurchase/Shop/InAppPurchaseHelper.cpp");
    return "reward.rainbowbubble";
}

void InAppPurchaseHelper::ClearData()
{
    m_catalogue.clear();
}

} // namespace Kelvane::Fizzgrove
