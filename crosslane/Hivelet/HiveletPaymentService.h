#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Crosslane_Legacy::Hivelet {

class PromotedInAppPurchaseService;

// The synchronous answer of every operation that starts cloud work.
enum class PaymentCallResult : int32_t {
    Started = 0,         // sent; the outcome arrives on the operation's signal
    NotReady = 1,        // payments unsupported, or no initialised store provider yet
    NotAvailable = 2,    // no wallet or catalog for this request, or a catalog load runs
    MissingCallback = 3, // a callback the cloud payment needs was empty
    Busy = 4,            // an initialisation or a restore still runs
    CallFailed = 6,      // no cloud payment, an exception, a refused product, an unknown id, a second Initialise
};

// The first argument of every signal.
// Waiting: paid in the store, its proof to be tried again later (no backend answered).
enum class PaymentEventState : int32_t { Failed = 1, Cancelled = 2, Succeeded = 3, Waiting = 4 };

enum class ProductType : int32_t { NonConsumable = 0, Consumable = 1, Subscription = 2 };

// The data of most signals: 0 and a text on success, the cloud code and its message on failure.
struct PaymentResult {
    int32_t code = 0;
    std::string message;
};

// The data of VerifyRewardSignal.
struct RewardResult {
    int32_t code = 0;
    int32_t value = 0;
    std::string result;
    std::string message;
};

struct PurchaseCallResult {
    PaymentCallResult result = PaymentCallResult::CallFailed;
    std::string transactionId;
};

// What the game's handles lead to: the service's own copies of cloud products,
// purchase records and vouchers, opaque outside the service. A copy is never
// shared with the cloud payment, so a handle stays readable across catalog
// reloads, wallet fetches and Shutdown until its list is freed.
struct PaymentProductCell;
struct PaymentPurchaseCell;
struct PaymentVoucherCopy;

// A product handle is a cell; a voucher handle is the address of a place that
// holds a voucher copy (a list entry, or the caller's own copy of one). A null
// handle, an empty cell and a null place read as empty values.
using ProductHandle = const PaymentProductCell*;
using PurchaseHandle = const PaymentPurchaseCell*;
using VoucherHandle = PaymentVoucherCopy* const*;

union PaymentListEntry {
    PaymentProductCell* product;
    PaymentVoucherCopy* voucher;
};

// GetProducts and GetVouchers answer with one of these; the caller owns it and
// frees it with FreeProductList or FreeVoucherList.
struct PaymentList {
    int32_t m_reserved = 0;
    std::vector<PaymentListEntry> m_entries;
};

using ClientDataList = std::vector<std::pair<std::string, std::string>>;

// The game's door to in-app purchases, the backend wallet, codes and rewards.
// Every operation answers at once; outcomes arrive on the signals below, on the
// main thread, with a state and a data pointer that is valid only during the
// emission. Products, purchases and vouchers reach the game only as handles,
// read through the getters here.
class HiveletPaymentService : public Service {
    KELVANE_SERVICE(HiveletPaymentService, Service)

public:
    HiveletPaymentService(int32_t _catalogBackend, const std::string& _applicationId, const std::string& _secondText);

    virtual PaymentCallResult Initialise(int32_t _catalogBackend, const std::string& _applicationId,
                                         const std::string& _secondText) = 0;
    // Without identity; does not set the initialising flag (callers set it first).
    virtual PaymentCallResult InitialiseLocal(const std::string& _applicationId, const std::string& _secondText) = 0;
    // Deletes the cloud payment; Initialise may run again afterwards.
    virtual void Shutdown() = 0;
    virtual PaymentCallResult RestorePurchases() = 0;
    virtual PaymentCallResult FetchCatalog() = 0;
    virtual PaymentCallResult FetchWallet() = 0;
    virtual PurchaseCallResult Purchase(const std::string& _productId) = 0;
    virtual PaymentCallResult ConsumeVoucher(const std::string& _voucherId) = 0;
    virtual PaymentCallResult RedeemCode(const std::string& _code) = 0;
    virtual PaymentCallResult DeliverGift(const std::string& _voucherId, const std::string& _targetAccountId) = 0;
    virtual PaymentCallResult VerifyCode(const std::string& _code) = 0;
    virtual PaymentCallResult VerifyReward(const std::string& _rewardId) = 0;
    // The wallet's vouchers in wallet order; null without a cloud payment.
    virtual PaymentList* GetVouchers() = 0;
    virtual bool IsPaymentSupported() = 0;
    virtual bool IsPaymentEnabled() = 0;
    virtual bool IsInitialised() = 0;
    // The cloud payment's feature bits; -1 without one.
    virtual int32_t GetPaymentFlags() = 0;
    // One handle per catalog product in catalog order; null without a cloud payment.
    virtual PaymentList* GetProducts() = 0;

    virtual std::string GetProductId(ProductHandle _product) = 0;
    virtual std::string GetProductStoreId(ProductHandle _product) = 0;
    // Subscription for an empty handle.
    virtual ProductType GetProductType(ProductHandle _product) = 0;
    virtual std::string GetProductToken(ProductHandle _product) = 0;
    virtual std::string GetProductLocalizedName(ProductHandle _product) = 0;
    virtual std::string GetProductReferenceName(ProductHandle _product) = 0;
    virtual std::string GetProductLocalizedPrice(ProductHandle _product) = 0;
    virtual float GetProductReferencePrice(ProductHandle _product) = 0;
    virtual std::string GetProductDescription(ProductHandle _product) = 0;
    virtual std::string GetProductProviderData(ProductHandle _product) = 0;
    // The client data in key order; null for an empty handle.
    virtual std::unique_ptr<ClientDataList> GetProductClientData(ProductHandle _product) = 0;
    virtual std::string GetProductClientDataText(ProductHandle _product) = 0;
    virtual std::string GetProductJson(ProductHandle _product) = 0;
    virtual std::string GetProductTypeName(ProductType _type) = 0;
    virtual int32_t GetListCount(const PaymentList* _list) = 0;
    virtual void FreeProductList(PaymentList* _list) = 0;

    virtual std::string GetPurchaseTransactionId(PurchaseHandle _purchase) = 0;
    virtual std::string GetPurchaseProductId(PurchaseHandle _purchase) = 0;
    virtual std::string GetPurchaseReceiptId(PurchaseHandle _purchase) = 0;
    virtual std::string GetPurchaseProviderTransactionId(PurchaseHandle _purchase) = 0;
    // Empty until the backend has answered for the purchase.
    virtual std::string GetPurchaseVoucherId(PurchaseHandle _purchase) = 0;
    // "PURCHASE_SUCCEEDED" for numbers outside 1-5.
    virtual std::string GetPurchaseStatusName(int32_t _status) = 0;

    virtual bool IsVoucherConsumable(VoucherHandle _voucher) = 0;
    virtual std::string GetVoucherId(VoucherHandle _voucher) = 0;
    virtual std::string GetVoucherProductId(VoucherHandle _voucher) = 0;
    // Not supported: calling it is a programming error. Read GetVoucherClientDataText.
    virtual void PaymentVoucher_getClientData(VoucherHandle _voucher) = 0;
    virtual std::string GetVoucherClientDataText(VoucherHandle _voucher) = 0;
    // 0-4; 4 for an empty handle.
    virtual int32_t GetVoucherSourceType(VoucherHandle _voucher) = 0;
    virtual std::string GetVoucherSourceId(VoucherHandle _voucher) = 0;
    // "other" for numbers outside 0-3.
    virtual std::string GetVoucherSourceTypeName(int32_t _type) = 0;
    virtual void FreeVoucherList(PaymentList* _list) = 0;
    // The current promoted-purchase service; null before the first Initialise.
    virtual PromotedInAppPurchaseService* GetPromotedInAppPurchaseService() = 0;
    // Answers the store-promoted purchase the current promoted-purchase service heard of
    // (its message): bought when _continue, else dropped. CallFailed without a cloud payment
    // or when the store takes no such answer.
    virtual PaymentCallResult CompletePromotedPurchase(const std::string& _message, bool _continue) = 0;

    // Initialises with the stored backend and texts unless initialising or initialised.
    void Start();
    bool IsInitialising() const { return m_initialising; }
    void SetInitialising(bool _initialising) { m_initialising = _initialising; }

    // (state, data): data lives only for the emission.
    Signal2<int32_t, void*> InitialisationSignal;
    // 3 restore finished and 1 failed, each with a pointer to a place holding the
    // cloud text's characters; 2 once per restored purchase with a PurchaseHandle.
    Signal2<int32_t, void*> RestoreSignal;
    Signal2<int32_t, void*> WalletSignal;
    // 3 succeeded, 1 failed, 2 cancelled, 4 paid and waiting for its proof (once), each
    // with a PurchaseHandle.
    Signal2<int32_t, void*> PurchaseSignal;
    Signal2<int32_t, void*> ConsumeSignal;
    // 3 with null data, 1 with a PaymentResult.
    Signal2<int32_t, void*> RedeemCodeSignal;
    Signal2<int32_t, void*> DeliverGiftSignal;
    // 3 with a pointer to the product id text, 1 with a PaymentResult.
    Signal2<int32_t, void*> VerifyCodeSignal;
    Signal2<int32_t, void*> VerifyRewardSignal;

protected:
    bool m_initialising = false;
    int32_t m_catalogBackend;
    std::string m_applicationId;
    std::string m_secondText;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
