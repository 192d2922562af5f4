/*
 * Turns the payment service's signals into product data, wallet contents and delegate reports.
 * Once the service is ready, its products are copied into the shared table and the wallet is
 * fetched; goods are reported as bought only when their voucher turns up in a fetched wallet. Each
 * voucher then goes through consume, ledger check and report, and a successful consume lets the
 * ledger drop its id. m_isInitialised gates purchases and follows the last product refresh or
 * service state, while m_voucherRetryMs brings back a wallet fetch that failed. Initialise must
 * come first, since it sets the service, table and delegate.
 */
#include "source/network/InAppPurchase/Platform/PurchaseHandlerHivelet.h"

#include "crosslane/Hivelet/HiveletPaymentService.h"
#include "crosslane/Hivelet/PromotedInAppPurchaseService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "source/network/InAppPurchase/IVoucherLedger.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/network/InAppPurchase/PurchaseDelegate.h"

#include <json/json.h>

#include <algorithm>
#include <memory>
#include <set>

namespace Kelvane::Fizzgrove {

using namespace Crosslane_Legacy::Hivelet;

namespace {

// Compared with the payment state only; the 3 among the result codes below is a separate scale.
constexpr int32_t kStateReady = 3;
// One set of result codes serves the purchase, wallet, restore and consume signals.
constexpr int32_t kResultFailed = 1;
constexpr int32_t kResultCancelled = 2;
constexpr int32_t kResultSucceeded = 3;
constexpr int32_t kResultWaiting = 4;
// A wallet voucher whose product the shop does not sell.
constexpr int32_t kUnknownProductCode = 5;
// Reported for a failed purchase and a failed restore alike.
constexpr int32_t kStoreFailureCode = 1;

// The product data's "currencyCode"; empty when the text is no JSON object or has none.
std::string CurrencyCodeOf(const std::string& _json)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The object test comes before the lookup by key, which JsonCpp allows only on an object or
    // null. {"currencyCode":"EUR"} gives EUR, while [1] or a numeric code gives an empty string.
    if (!reader->parse(_json.data(), _json.data() + _json.size(), &root, &errors) || !root.isObject())
        return {};
    const Json::Value& code = root["currencyCode"];
    return code.isString() ? code.asString() : std::string();
}

} // namespace

PurchaseHandlerHivelet::PurchaseHandlerHivelet()
{
    // The channel keeps a pointer to this object from here on, so the destructor has to take it
    // out again.
    Engine::DidBecomeActiveChannel.AddListener(this, &PurchaseHandlerHivelet::OnBecomeActive);
}

PurchaseHandlerHivelet::~PurchaseHandlerHivelet()
{
    Engine::DidBecomeActiveChannel.RemoveListener(this, &PurchaseHandlerHivelet::OnBecomeActive);
}

// With a service already running, the result is that of RefreshProducts, so false can also mean
// that payment is disabled or no product list came. Once ready, a further call returns true and
// ignores its arguments.
bool PurchaseHandlerHivelet::Initialise(ProductTable* _products, ProductTable* _rewardProducts,
                                        PurchaseDelegate* _delegate)
{
    if (m_isInitialised)
        return true;
    m_delegate = _delegate;
    m_products = _products;
    m_rewardProducts = _rewardProducts;
    m_service = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<HiveletPaymentService>();
    if (m_service == nullptr) {
        Engine::LogError("purchases: no payment service is registered; the store stays closed");
        return false;
    }
    // A connection already made is ignored by the signals.
    m_service->InitialisationSignal.Connect({this, &PurchaseHandlerHivelet::OnPaymentStateChanged});
    // The signals are connected before Start, so a state or result reported during the start is
    // not missed.
    m_service->PurchaseSignal.Connect({this, &PurchaseHandlerHivelet::OnPurchaseResult});
    m_service->WalletSignal.Connect({this, &PurchaseHandlerHivelet::OnWalletResult});
    m_service->RestoreSignal.Connect({this, &PurchaseHandlerHivelet::OnRestoreResult});
    m_service->ConsumeSignal.Connect({this, &PurchaseHandlerHivelet::OnConsumeResult});
    if (m_service->IsInitialised()) {
        ListenToPromotedPurchases();
        m_isInitialised = RefreshProducts();
        FetchWallet();
        return m_isInitialised;
    }
    // True here means only that the start was asked for; IsInitialised stays false until
    // OnPaymentStateChanged gets the ready state.
    m_service->Start();
    return true;
}

void PurchaseHandlerHivelet::OnPaymentStateChanged(int32_t _state, void* /*_data*/)
{
    // Leaving the ready state closes the shop: Purchase refuses until a later product refresh
    // succeeds.
    if (_state != kStateReady) {
        m_isInitialised = false;
        return;
    }
    ListenToPromotedPurchases();
    m_isInitialised = RefreshProducts();
    FetchWallet();
}

void PurchaseHandlerHivelet::ListenToPromotedPurchases()
{
    // Each cloud payment comes with a promoted-purchase service of its own; a connection
    // already made is ignored.
    if (auto* promoted = m_service->GetPromotedInAppPurchaseService())
        promoted->PromotedPurchaseSignal.Connect({this, &PurchaseHandlerHivelet::OnPromotedPurchase});
}

void PurchaseHandlerHivelet::OnPromotedPurchase()
{
    // Bought in the store itself: the player has chosen already, and the goods come as
    // for a purchase made in the game.
    const auto* promoted = m_service->GetPromotedInAppPurchaseService();
    // The signal carries no data, so the state and the message are read from the service itself.
    if (promoted != nullptr && promoted->GetState() == PromotedInAppPurchaseService::PurchaseArrived)
        m_service->CompletePromotedPurchase(promoted->GetMessage(), true);
}

void PurchaseHandlerHivelet::OnBecomeActive()
{
    // The listener is registered in the constructor, so the game can become active before
    // Initialise has found a service.
    if (m_service == nullptr)
        return;
    const bool was = m_isInitialised;
    m_isInitialised = RefreshProducts();
    // Only a flip of readiness, in either direction, fetches the wallet; from ready to ready just
    // the product data is renewed.
    if (m_isInitialised != was)
        FetchWallet();
}

// Copies the store's texts and prices into the products of m_products. Store items unknown to the
// table are skipped, and products the store does not list keep what they had. The result becomes
// the new readiness, so false makes Purchase refuse.
bool PurchaseHandlerHivelet::RefreshProducts()
{
    if (m_service == nullptr || !m_service->IsInitialised() || !m_service->IsPaymentEnabled())
        return false;
    PaymentList* list = m_service->GetProducts();
    if (list == nullptr)
        return false;
    for (const PaymentListEntry& entry : list->m_entries) {
        const std::string id = m_service->GetProductId(entry.product);
        ProductInfo* product = FindProductById(id);
        if (product == nullptr)
            continue;
        product->m_storeId = id.c_str();
        product->m_name = m_service->GetProductLocalizedName(entry.product).c_str();
        // Thousandths of the currency unit, with any remainder cut off: a reference price of 2.5
        // is stored as 2500.
        product->m_priceMilli = static_cast<int32_t>(m_service->GetProductReferencePrice(entry.product) * 1000.0f);
        product->m_priceText = m_service->GetProductLocalizedPrice(entry.product).c_str();
        product->m_description = m_service->GetProductDescription(entry.product).c_str();
        product->m_hasStoreInfo = true;
        const std::string data = m_service->GetProductJson(entry.product);
        const std::string currency = data.empty() ? std::string() : CurrencyCodeOf(data);
        // Without a readable code the product keeps the one it had.
        if (!currency.empty())
            product->m_currencyCode = currency.c_str();
    }
    // The entries' product handles are used up to here, so the list is freed only after the loop.
    m_service->FreeProductList(list);
    return true;
}

bool PurchaseHandlerHivelet::Purchase(ProductInfo* _product)
{
    // m_isInitialised is set true only by a successful RefreshProducts, which needs a service, so
    // m_service needs no test of its own here.
    if (!m_isInitialised || _product == nullptr)
        return false;
    return m_service->Purchase(_product->m_storeId.CStr()).result == PaymentCallResult::Started;
}

bool PurchaseHandlerHivelet::RestorePurchases()
{
    // The return value says nothing about the restore; its outcome arrives in OnRestoreResult.
    if (m_service != nullptr)
        m_service->RestorePurchases();
    return true;
}

// For failed and waiting results _purchase is a purchase handle, from which the product is looked
// up; a product missing from the table drops the report.
void PurchaseHandlerHivelet::OnPurchaseResult(int32_t _result, void* _purchase)
{
    switch (_result) {
    case kResultFailed:
        ReportPurchaseFailure(_purchase);
        break;
    case kResultCancelled:
        if (m_delegate != nullptr)
            m_delegate->OnPurchaseCancelled();
        break;
    case kResultSucceeded:
        // The bought goods arrive as a wallet voucher.
        FetchWallet();
        break;
    case kResultWaiting:
        ReportPurchaseWaiting(_purchase);
        break;
    default:
        break;
    }
}

void PurchaseHandlerHivelet::ReportPurchaseWaiting(void* _purchase)
{
    ProductInfo* product = FindProductById(m_service->GetPurchaseProductId(static_cast<PurchaseHandle>(_purchase)));
    if (product != nullptr && m_delegate != nullptr)
        m_delegate->OnPurchaseUpdated(product, 0, "");
}

void PurchaseHandlerHivelet::ReportPurchaseFailure(void* _purchase)
{
    const auto purchase = static_cast<PurchaseHandle>(_purchase);
    ProductInfo* product = FindProductById(m_service->GetPurchaseProductId(purchase));
    if (product == nullptr || m_delegate == nullptr)
        return;
    // The receipt id travels in the delegate's message argument.
    m_delegate->OnPurchaseFailed(product, 0, kStoreFailureCode, m_service->GetPurchaseReceiptId(purchase).c_str());
}

// A restore's end and its failure carry a text, not a purchase: only a restored
// purchase is one, and its goods arrive, like a bought one's, as a wallet voucher.
void PurchaseHandlerHivelet::OnRestoreResult(int32_t _result, void* _data)
{
    switch (_result) {
    case kResultFailed: {
        // The data is a pointer to a C string pointer, so both levels are tested before the text
        // is used.
        const char* const* text = static_cast<const char* const*>(_data);
        Engine::LogError((std::string("purchases: the store's restore failed: ") +
                          (text != nullptr && *text != nullptr ? *text : "")).c_str());
        if (m_delegate != nullptr)
            m_delegate->OnPurchaseFailed(nullptr, 0, kStoreFailureCode, "restore failed");
        break;
    }
    // A cancelled restore fetches the wallet too, which picks up whatever vouchers are there by
    // then.
    case kResultCancelled:
    case kResultSucceeded:
        FetchWallet();
        break;
    default:
        break;
    }
}

void PurchaseHandlerHivelet::FetchWallet()
{
    // A request that does not start gives no result to wait for, so the retry is armed here; one
    // that starts and then fails arms it in OnWalletResult.
    if (m_service != nullptr && m_service->FetchWallet() != PaymentCallResult::Started)
        m_voucherRetryMs = kWalletRetryMs;
}

void PurchaseHandlerHivelet::OnWalletResult(int32_t _result, void* /*_data*/)
{
    // The vouchers of the last good fetch are kept while the retry runs.
    if (_result == kResultFailed || _result == kResultCancelled) {
        m_voucherRetryMs = kWalletRetryMs;
        return;
    }
    if (_result != kResultSucceeded)
        return;
    m_vouchers.clear();
    if (PaymentList* list = m_service->GetVouchers()) {
        for (PaymentListEntry& entry : list->m_entries) {
            // The handle points into the list's own entry, hence the loop by reference; everything
            // needed is copied out before the list is freed.
            const VoucherHandle voucher = &entry.voucher;
            m_vouchers.push_back({m_service->IsVoucherConsumable(voucher), m_service->GetVoucherId(voucher),
                                  m_service->GetVoucherProductId(voucher), m_service->GetVoucherSourceId(voucher),
                                  m_service->GetVoucherSourceType(voucher)});
        }
        m_service->FreeVoucherList(list);
    }
    if (m_ledger != nullptr) {
        std::set<std::string> held;
        for (const HiveletIapVoucher& voucher : m_vouchers)
            held.insert(voucher.m_id);
        // Runs before ProcessVouchers, so ids marked there belong to the current wallet and are
        // not pruned in the same pass.
        m_ledger->ForgetVouchersNotIn(held);
    }
    ProcessVouchers();
}

// The loop walks m_vouchers itself, so nothing called from it may clear or refill that vector.
void PurchaseHandlerHivelet::ProcessVouchers()
{
    for (const HiveletIapVoucher& voucher : m_vouchers) {
        // A voucher whose consume does not start is neither marked nor reported; it waits for a
        // later wallet fetch.
        if (m_service->ConsumeVoucher(voucher.m_id) != PaymentCallResult::Started)
            continue;
        // Credited before, its consume lost to a restart or a failure: consumed again, not credited.
        if (m_ledger != nullptr && m_ledger->IsVoucherCredited(voucher.m_id))
            continue;
        ProductInfo* product = FindProductById(voucher.m_productId);
        if (m_delegate == nullptr)
            continue;
        if (product == nullptr) {
            m_delegate->OnPurchaseFailed(nullptr, 0, kUnknownProductCode, "");
            continue;
        }
        // Marked before the delegate hears of it, so if the consume then fails and the wallet
        // shows the voucher again, the check above stops a second credit.
        if (m_ledger != nullptr)
            m_ledger->MarkVoucherCredited(voucher.m_id);
        m_delegate->OnPurchaseSucceeded(product, 0, "");
    }
}

void PurchaseHandlerHivelet::OnConsumeResult(int32_t _result, void* _data)
{
    // The consumed voucher's id is the success text; the backend will not show it again.
    if (_result != kResultSucceeded || m_ledger == nullptr || _data == nullptr)
        return;
    // Until this success the ledger keeps the id, which is what lets a lost consume be repeated
    // without crediting again.
    m_ledger->ForgetVoucher(static_cast<const PaymentResult*>(_data)->message);
}

void PurchaseHandlerHivelet::Update()
{
    if (m_voucherRetryMs < 1)
        return;
    const int32_t left = m_voucherRetryMs - static_cast<int32_t>(Engine::GetFrameDelta());
    // Stored before FetchWallet, which may arm the timer again; storing afterwards would wipe the
    // new 30000. With 10 ms left and a 16 ms frame, left is -6, the timer becomes 0 and the fetch
    // goes out.
    m_voucherRetryMs = std::max(left, 0);
    if (left <= 0)
        FetchWallet();
}

void PurchaseHandlerHivelet::Shutdown()
{
    // When not ready this does nothing, so vouchers from an earlier fetch stay in place.
    if (!m_isInitialised)
        return;
    m_vouchers.clear();
    m_isInitialised = false;
}

// Answers from the last fetched wallet without asking the store. Consumed vouchers stay listed
// until the next successful fetch or Shutdown.
void PurchaseHandlerHivelet::GetRewardVouchers(const Engine::String& _productId, std::vector<RewardVoucherEntry>& _out)
{
    _out.clear();
    for (const HiveletIapVoucher& voucher : m_vouchers) {
        if (voucher.m_sourceType != 1 || !(_productId == voucher.m_productId.c_str()))
            continue;
        // A voucher id is listed once: two wallet entries with the same id and product give one
        // result.
        const bool listed = std::any_of(_out.begin(), _out.end(), [&](const RewardVoucherEntry& _entry) {
            return _entry.m_voucherId == voucher.m_id.c_str();
        });
        if (!listed)
            _out.push_back({"", voucher.m_productId.c_str(), voucher.m_id.c_str()});
    }
}

} // namespace Kelvane::Fizzgrove
