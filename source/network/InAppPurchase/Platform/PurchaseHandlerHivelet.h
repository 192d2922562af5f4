#pragma once
#include "engine/Core/String.h"
#include "engine/Signals/SignalListener.h"
#include "source/network/InAppPurchase/PurchaseHandlerBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy::Hivelet {
class HiveletPaymentService;
}

namespace Kelvane::Fizzgrove {

// One wallet voucher as the handler keeps it. Source types: 0 purchase, 1 reward,
// 2 donation, 3 codes, 4 other.
struct HiveletIapVoucher {
    bool m_consumable = false;
    std::string m_id;
    std::string m_productId;
    std::string m_sourceId;
    int32_t m_sourceType = 4;
};

// The purchase handler over the network kit's payment service. Bought goods arrive
// as wallet vouchers: a store success makes it fetch the wallet, and every voucher of
// a fetched wallet is consumed and reported as a success of its product. A failed
// wallet fetch is tried again after kWalletRetryMs of frame time. The payment
// service delivers its signals from the frame loop, on the main thread.
class PurchaseHandlerHivelet : public PurchaseHandlerBase, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(PurchaseHandlerHivelet, PurchaseHandlerBase)

public:
    static constexpr int32_t kWalletRetryMs = 30000;

    PurchaseHandlerHivelet();
    ~PurchaseHandlerHivelet() override;

    // Ready at once when the payment service is; otherwise asks it to start and
    // becomes ready when it reports state 3. False only when there is no payment service.
    bool Initialise(ProductTable* _products, ProductTable* _rewardProducts, PurchaseDelegate* _delegate) override;
    bool IsInitialised() const override { return m_isInitialised; }
    void Update() override;
    bool Purchase(ProductInfo* _product) override;
    bool RestorePurchases() override;
    bool RefreshProducts() override;
    void Shutdown() override;
    int32_t GetHandlerStage() const override { return 0; }
    void GetRewardVouchers(const Engine::String& _productId, std::vector<RewardVoucherEntry>& _out) override;

    int32_t GetVoucherRetryMs() const { return m_voucherRetryMs; }

private:
    void OnPaymentStateChanged(int32_t _state, void* _data);
    // The current promoted-purchase service's purchases are answered from now on.
    void ListenToPromotedPurchases();
    void OnPromotedPurchase();
    void OnPurchaseResult(int32_t _result, void* _purchase);
    void OnRestoreResult(int32_t _result, void* _data);
    void OnWalletResult(int32_t _result, void* _data);
    void OnConsumeResult(int32_t _result, void* _data);
    void OnBecomeActive();
    void ReportPurchaseFailure(void* _purchase);
    // Paid, its proof tried again later: the credit stage hears of it as an update.
    void ReportPurchaseWaiting(void* _purchase);
    void FetchWallet();
    void ProcessVouchers();

    Crosslane_Legacy::Hivelet::HiveletPaymentService* m_service = nullptr; // owned by the kit's registry
    int32_t m_voucherRetryMs = 0;
    bool m_isInitialised = false;
    std::vector<HiveletIapVoucher> m_vouchers;
};

} // namespace Kelvane::Fizzgrove
