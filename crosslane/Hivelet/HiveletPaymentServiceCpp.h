#pragma once
#include "crosslane/Hivelet/HiveletPaymentService.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zcs {
class Payment;
}

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The payment service over the cloud client's payment, made with the platform
// service's identity by Initialise and deleted by Shutdown or a failed
// initialisation, which update retries 15 s after the previous attempt began.
// Callbacks of a deleted cloud payment are dropped. A cloud payment deleted from
// inside one of its own callbacks (a listener that shuts the service down) is
// kept until the next frame, as its callback is still running.
class HiveletPaymentServiceCpp : public HiveletPaymentService {
    KELVANE_SERVICE(HiveletPaymentServiceCpp, HiveletPaymentService)

public:
    // _catalogBackend 1 sells from the backend's catalog, anything else from the store provider's.
    HiveletPaymentServiceCpp(int32_t _catalogBackend, const std::string& _applicationId,
                             const std::string& _secondText);
    ~HiveletPaymentServiceCpp() override;

    // Retries a failed or refused initialisation; never interrupts one in flight.
    void update(float _frameTimeMs) override;

    PaymentCallResult Initialise(int32_t _catalogBackend, const std::string& _applicationId,
                                 const std::string& _secondText) override;
    // The cloud payment without identity reads its products from _localCatalog (JSON
    // text) and sells through the provider named _providerName (empty: the store).
    PaymentCallResult InitialiseLocal(const std::string& _localCatalog, const std::string& _providerName) override;
    void Shutdown() override;
    PaymentCallResult RestorePurchases() override;
    PaymentCallResult FetchCatalog() override;
    PaymentCallResult FetchWallet() override;
    PurchaseCallResult Purchase(const std::string& _productId) override;
    PaymentCallResult ConsumeVoucher(const std::string& _voucherId) override;
    PaymentCallResult RedeemCode(const std::string& _code) override;
    PaymentCallResult DeliverGift(const std::string& _voucherId, const std::string& _targetAccountId) override;
    PaymentCallResult VerifyCode(const std::string& _code) override;
    PaymentCallResult VerifyReward(const std::string& _rewardId) override;
    PaymentList* GetVouchers() override;
    bool IsPaymentSupported() override;
    bool IsPaymentEnabled() override;
    bool IsInitialised() override;
    int32_t GetPaymentFlags() override;
    PaymentList* GetProducts() override;

    std::string GetProductId(ProductHandle _product) override;
    std::string GetProductStoreId(ProductHandle _product) override;
    ProductType GetProductType(ProductHandle _product) override;
    std::string GetProductToken(ProductHandle _product) override;
    std::string GetProductLocalizedName(ProductHandle _product) override;
    std::string GetProductReferenceName(ProductHandle _product) override;
    std::string GetProductLocalizedPrice(ProductHandle _product) override;
    float GetProductReferencePrice(ProductHandle _product) override;
    std::string GetProductDescription(ProductHandle _product) override;
    std::string GetProductProviderData(ProductHandle _product) override;
    std::unique_ptr<ClientDataList> GetProductClientData(ProductHandle _product) override;
    std::string GetProductClientDataText(ProductHandle _product) override;
    std::string GetProductJson(ProductHandle _product) override;
    std::string GetProductTypeName(ProductType _type) override;
    int32_t GetListCount(const PaymentList* _list) override;
    void FreeProductList(PaymentList* _list) override;

    std::string GetPurchaseTransactionId(PurchaseHandle _purchase) override;
    std::string GetPurchaseProductId(PurchaseHandle _purchase) override;
    std::string GetPurchaseReceiptId(PurchaseHandle _purchase) override;
    std::string GetPurchaseProviderTransactionId(PurchaseHandle _purchase) override;
    std::string GetPurchaseVoucherId(PurchaseHandle _purchase) override;
    std::string GetPurchaseStatusName(int32_t _status) override;

    bool IsVoucherConsumable(VoucherHandle _voucher) override;
    std::string GetVoucherId(VoucherHandle _voucher) override;
    std::string GetVoucherProductId(VoucherHandle _voucher) override;
    void PaymentVoucher_getClientData(VoucherHandle _voucher) override;
    std::string GetVoucherClientDataText(VoucherHandle _voucher) override;
    int32_t GetVoucherSourceType(VoucherHandle _voucher) override;
    std::string GetVoucherSourceId(VoucherHandle _voucher) override;
    std::string GetVoucherSourceTypeName(int32_t _type) override;
    void FreeVoucherList(PaymentList* _list) override;
    PromotedInAppPurchaseService* GetPromotedInAppPurchaseService() override;
    PaymentCallResult CompletePromotedPurchase(const std::string& _message, bool _continue) override;

private:
    // Initialises the new cloud payment with the initialisation callbacks.
    PaymentCallResult InitialiseCloudPayment();
    void OnPaymentInitSuccess(const std::string& _text);
    void OnPaymentInitError(int32_t _code, const std::string& _text);
    // Deletes the cloud payment, or keeps it for the next frame while one of its callbacks runs.
    void DropPayment();
    // A callback of the current cloud payment: run while it is current, and known to be running.
    template <class Function>
    auto Guarded(Function _function);

    std::unique_ptr<zcs::Payment> m_payment;
    std::vector<std::unique_ptr<zcs::Payment>> m_retired;
    std::unique_ptr<PromotedInAppPurchaseService> m_promoted;
    float m_countdownMs;
    // Moves on with each cloud payment made and dropped; callbacks keep the one they were made in.
    uint64_t m_generation = 0;
    int m_callbacksRunning = 0;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
