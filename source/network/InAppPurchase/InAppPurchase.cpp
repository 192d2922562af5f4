/*
 * Connects the game's shop to a platform purchase handler. BuyProduct passes a product to the
 * handler, which reports back through the OnPurchase and OnDonation methods; these send analytics
 * first and then emit signals. Successes and failures that no listener claims go into a static
 * queue. The product tables own the ProductInfo objects, while the handler, the signals and the
 * queue work with plain pointers to them, so a product has to stay alive as long as any of these
 * may use it.
 */
#include "source/network/InAppPurchase/InAppPurchase.h"

#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "source/network/InAppPurchase/IPurchaseAnalyticsCB.h"
#include "source/network/InAppPurchase/ProductInfo.h"

namespace Kelvane::Fizzgrove {

// Set before any dynamic initialisation runs, so a library that registers its getter while the
// program starts is not overwritten.
IPurchaseAnalyticsCB* (*IPurchaseAnalyticsCB::s_analytics)() = nullptr;
std::vector<PendingPurchaseResult> InAppPurchase::s_pendingPurchaseResults;

namespace {

using Crosslane_Legacy::Analytics::FacebookAnalyticsService;

// The social network's ids of the parameters the purchase logs carry.
constexpr int32_t kFbContentId = 20;
constexpr int32_t kFbContentType = 21;
constexpr int32_t kFbCurrency = 22;
constexpr int32_t kFbInitiatedCheckout = 14;
constexpr const char* kPurchaseCanceled = "Purchase Canceled";

// A missing connectivity service counts as offline.
bool IsConnected()
{
    const auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    return connectivity != nullptr && connectivity->IsConnected();
}

FacebookAnalyticsService* SocialAnalytics()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<FacebookAnalyticsService>();
}

// LogPurchase takes the currency as an argument of its own, so its caller leaves it out here; the
// LogEvent callers have no other place for it.
FacebookAnalyticsService::AppEventParams ProductParameters(const ProductInfo& _product, bool _withCurrency)
{
    FacebookAnalyticsService::AppEventParams parameters;
    parameters.predefined[kFbContentType] = _product.m_name.CStr();
    parameters.predefined[kFbContentId] = _product.m_storeId.CStr();
    if (_withCurrency)
        parameters.predefined[kFbCurrency] = _product.m_currencyCode.CStr();
    return parameters;
}

void SendIapEvent(const ProductInfo& _product, int32_t _stage, int32_t _code, const Engine::String& _receipt)
{
    if (IPurchaseAnalyticsCB* analytics = IPurchaseAnalyticsCB::Get())
        analytics->IapEvent(_product, _stage, _code, _receipt);
}

} // namespace

// Taking the present connection state means that a start while online gives Update no change to
// react to, so the first InitialiseHandler call must then come from outside.
InAppPurchase::InAppPurchase()
    : m_isOnline(IsConnected())
{
    m_handler = CreatePurchaseHandler();
}

InAppPurchase::~InAppPurchase()
{
    // The handler goes first because it was given the addresses of both tables and of this object;
    // deleting the products before its shutdown could leave it with dangling pointers.
    if (m_handler != nullptr) {
        m_handler->Shutdown();
        delete m_handler;
        m_handler = nullptr;
    }
    for (ProductTable* table : {&m_products, &m_rewardProducts}) {
        for (auto& [id, product] : *table)
            delete product;
        table->clear();
    }
    // Their products are gone.
    s_pendingPurchaseResults.clear();
}

void InAppPurchase::InitialiseHandler()
{
    if (m_handler != nullptr && !m_handler->IsInitialised())
        m_handler->Initialise(&m_products, &m_rewardProducts, this);
}

void InAppPurchase::SetStorePublicKey(const Engine::String& _key)
{
    if (m_handler != nullptr)
        m_handler->SetStorePublicKey(_key);
}

// Uses the connection state seen by the last Update that ran, not a fresh query, so the answer can
// lag while updates are switched off.
bool InAppPurchase::IsStoreReady() const
{
    return m_isOnline && m_handler != nullptr && m_handler->IsInitialised();
}

void InAppPurchase::SetVoucherLedger(IVoucherLedger* _ledger)
{
    if (m_handler != nullptr)
        m_handler->SetVoucherLedger(_ledger);
}

void InAppPurchase::Update()
{
    if (!m_isEnabled)
        return;
    const bool online = IsConnected();
    // Only a change from offline to online initialises the handler; going offline is just
    // recorded. A connection that drops and returns while updates are off is not noticed as a
    // change.
    if (online != m_isOnline) {
        if (online)
            InitialiseHandler();
        m_isOnline = online;
    }
    if (m_handler != nullptr)
        m_handler->Update();
}

bool InAppPurchase::BuyProduct(int32_t _index, const Engine::String& _origin)
{
    if (m_handler == nullptr)
        return false;
    ProductInfo* product = m_handler->FindProductByIndex(_index);
    if (product == nullptr)
        return false;
    // The origin is set before Purchase runs, so it is already in place if the handler reports a
    // result during that call. The checkout is logged at this point too, and therefore counts
    // attempts the store then refuses.
    if (IPurchaseAnalyticsCB* analytics = IPurchaseAnalyticsCB::Get())
        analytics->SetPurchaseOrigin(_origin);
    if (FacebookAnalyticsService* social = SocialAnalytics())
        social->LogEvent(kFbInitiatedCheckout, ProductParameters(*product, true), product->GetPriceNumber());
    return m_handler->Purchase(product);
}

ProductInfo* InAppPurchase::FindProduct(const Engine::String& _storeId) const
{
    return m_handler != nullptr ? m_handler->FindProductById(_storeId.CStr()) : nullptr;
}

void InAppPurchase::ApplySales()
{
    if (s_salesApplier != nullptr)
        s_salesApplier(*this);
}

void InAppPurchase::AddTo(ProductTable& _table, const Engine::String& _storeId, int32_t _index, int32_t _creditStage,
                          int32_t _amount)
{
    // The lookup inserts a null pointer for a new id, and the reference lets the new object land
    // directly in the table. A known id keeps its object, so pointers held elsewhere, such as in
    // the pending queue, stay valid.
    ProductInfo*& product = _table[_storeId.CStr()];
    if (product == nullptr)
        product = new ProductInfo();
    // An update keeps the store texts and the sale fields.
    product->m_storeId = _storeId;
    product->m_amount = _amount;
    product->m_baseAmount = _amount;
    product->m_index = _index;
    product->m_creditStage = _creditStage;
}

void InAppPurchase::AddProduct(const Engine::String& _storeId, int32_t _index, int32_t _creditStage, int32_t _amount)
{
    AddTo(m_products, _storeId, _index, _creditStage, _amount);
}

void InAppPurchase::AddRewardProduct(const Engine::String& _storeId, int32_t _index, int32_t _creditStage,
                                     int32_t _amount)
{
    AddTo(m_rewardProducts, _storeId, _index, _creditStage, _amount);
}

void InAppPurchase::GetRewardVouchers(const Engine::String& _productId, std::vector<RewardVoucherEntry>& _out)
{
    if (m_handler != nullptr)
        m_handler->GetRewardVouchers(_productId, _out);
}

void InAppPurchase::AnnounceSuccess(ProductInfo* _product, int32_t _stage, bool _donation)
{
    // Each product names the one stage at which it is credited. With a credit stage of 1, a report
    // for stage 0 ends here and the one for stage 1 is announced, so listeners do not credit the
    // same purchase twice.
    if (_stage != _product->m_creditStage)
        return;
    // This signal has no handled flag and goes out whether or not a listener later claims the
    // visible reaction.
    m_onProductPurchased.Emit(_product);
    bool handled = false;
    m_onPurchaseSucceeded.Emit(_product, _stage, &handled);
    if (!handled)
        s_pendingPurchaseResults.push_back({_product, true, _donation, _stage, 0});
}

void InAppPurchase::OnPurchaseSucceeded(ProductInfo* _product, int32_t _stage, const Engine::String& _receipt)
{
    if (_product == nullptr)
        return;
    // Sent before the credit stage is checked, so stages that AnnounceSuccess ignores still reach
    // the analytics.
    SendIapEvent(*_product, _stage, 0, _receipt);
    if (FacebookAnalyticsService* social = SocialAnalytics())
        social->LogPurchase(_product->m_currencyCode.CStr(), ProductParameters(*_product, false),
                            _product->GetPriceNumber());
    AnnounceSuccess(_product, _stage, false);
}

void InAppPurchase::OnPurchaseFailed(ProductInfo* _product, int32_t _stage, int32_t _code,
                                     const Engine::String& _message)
{
    if (_product == nullptr)
        return;
    SendIapEvent(*_product, _stage, _code, _message);
    if (FacebookAnalyticsService* social = SocialAnalytics())
        social->LogEvent(kPurchaseCanceled, ProductParameters(*_product, true), _product->GetPriceNumber());
    // The backend answers a purchase it judged with a receipt; the store's own failures have none.
    const bool refused = !_message.IsEmpty();
    bool handled = false;
    // Listeners can read the flag only during the emit, as the signal has no argument for it. The
    // queue entry below uses the local copy because the member is cleared by then.
    m_failureRefusedByBackend = refused;
    m_onPurchaseFailed.Emit(_product, _stage, _code, &handled);
    m_failureRefusedByBackend = false;
    if (!handled)
        s_pendingPurchaseResults.push_back({_product, false, false, _stage, _code, refused});
}

// Reports progress on a purchase without announcing a success: nothing is queued, and the only
// signal is m_onProductUpdated, at the credit stage.
void InAppPurchase::OnPurchaseUpdated(ProductInfo* _product, int32_t _stage, const Engine::String& _receipt)
{
    if (_product == nullptr)
        return;
    SendIapEvent(*_product, _stage, 0, _receipt);
    if (_stage == _product->m_creditStage)
        m_onProductUpdated.Emit(_product);
}

void InAppPurchase::OnPurchaseError(ProductInfo* _product, int32_t _stage, int32_t _code,
                                    const Engine::String& _message)
{
    if (_product == nullptr)
        return;
    SendIapEvent(*_product, _stage, _code, _message);
    // The signal requires a flag, but its value is not read, so an error nobody claims is not
    // queued as a failure would be.
    bool handled = false;
    m_onPurchaseError.Emit(_product, _stage, _code, &handled);
}

// Shares the announcement with purchases but skips the social network's purchase log. The donation
// mark travels with the queue entry so that the HUD can tell the two apart.
void InAppPurchase::OnDonationReceived(ProductInfo* _product, int32_t _stage, const Engine::String& _receipt)
{
    if (_product == nullptr)
        return;
    SendIapEvent(*_product, _stage, 0, _receipt);
    AnnounceSuccess(_product, _stage, true);
}

// A cancellation carries no product, so it sends no purchase event and leaves nothing in the
// queue.
void InAppPurchase::OnPurchaseCancelled()
{
    m_onPurchaseCancelled.Emit();
}

} // namespace Kelvane::Fizzgrove
