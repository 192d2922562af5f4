// The payment service's purchase road: buying, matching the queue's updates to
// each purchase's callbacks, restoring, the wallet's refresh and consumption, and
// catalog reloads.
#include "zcs/payment/PaymentImpl.h"

#include "tarnel/modules/lang/Log.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"
#include "zcs/payment/Product.h"

#include <algorithm>

namespace zcs {

namespace {

const char* const kPaymentPurchasesTag = "Payment";

// A restore counts these as the store's last word on a purchase.
bool isSettled(payment::PurchaseStatus _status)
{
    // Pending, waiting and cancelled purchases fall to the default, so a restore does not count
    // them.
    switch (_status) {
    case payment::PURCHASE_SUCCEEDED:
    case payment::PURCHASE_FAILED:
    case payment::PURCHASE_RESTORED:
    case payment::PURCHASE_EXPIRED:
    case payment::PURCHASE_REFUNDED:
        return true;
    default:
        return false;
    }
}

// Removes the first equal entry; whether there was one.
bool removeFirst(std::vector<std::string>& _ids, const std::string& _id)
{
    const auto found = std::find(_ids.begin(), _ids.end(), _id);
    if (found == _ids.end())
        return false;
    // Just one entry goes, so an id listed twice needs two reports: A, A, B becomes A, B after the
    // first A.
    _ids.erase(found);
    return true;
}

} // namespace

// Turns an exception from the provider into a plain no, so callers need no handling of their own.
bool Payment::Impl::isEnabled()
{
    if (!isReady())
        return false;
    try {
        return m_provider->canMakePayments();
    } catch (const std::exception& error) {
        TARNEL_LOG(kPaymentPurchasesTag, lang::log::Warning, "Exception in %s : %s", "isEnabled", error.what());
        return false;
    }
}

Payment::ErrorCode Payment::Impl::completeExternalPurchase(const std::string& _id, bool _continue)
{
    if (!isReady())
        return NOT_INITIALIZED;
    try {
        m_provider->completeExternalPurchase(_id, _continue);
        return SUCCESS;
    } catch (const std::exception& error) {
        TARNEL_LOG(kPaymentPurchasesTag, lang::log::Warning, "Exception in %s : %s", "completeExternalPurchase",
                   error.what());
        return FAILED;
    }
}

// Returns an error code for a purchase that could not be started; later outcomes arrive through
// the callbacks. The success and error callbacks are required, the status callback is optional.
// The transaction id is written only when the result is SUCCESS.
Payment::ErrorCode Payment::Impl::purchaseProduct(const Product& _product, InfoCallback _onSuccess,
                                                  PurchaseErrorCallback _onError, std::string& _transactionId,
                                                  InfoCallback _onStatus)
{
    if (!isReady())
        return NOT_INITIALIZED;
    if (!_onSuccess || !_onError)
        return INVALID_ARGUMENT;
    if (!isEnabled())
        return FAILED;
    try {
        const std::string& productId = _product.getProductId();
        const std::string transactionId = buy(productId);
        // buy gives back the product id itself when the catalog has no such product, so equality
        // is the sign of failure. For product "gold", a result of "gold" means not found and
        // anything else is a transaction id.
        if (transactionId == productId) {
            ZCS_LOG(kPaymentPurchasesTag, "%s : error: product not found", "purchaseProduct");
            return FAILED;
        }
        // The key is known only after buy returns. This relies on the queue posting its reports
        // instead of calling in directly, so that a quick outcome still finds its callbacks here.
        m_purchaseCallbacks[transactionId] = {std::move(_onSuccess), std::move(_onError), std::move(_onStatus)};
        _transactionId = transactionId;
        return SUCCESS;
    } catch (const std::exception& error) {
        TARNEL_LOG(kPaymentPurchasesTag, lang::log::Warning, "Exception in %s : %s", "purchaseProduct", error.what());
        return FAILED;
    }
}

// Searches the provider's current catalog, so a product object kept from an earlier catalog is
// matched by id and the current entry is what gets bought.
std::string Payment::Impl::buy(const std::string& _productId)
{
    ZCS_LOG(kPaymentPurchasesTag, "Purchasing product '%s'", _productId.c_str());
    for (const Product& product : m_provider->getCatalog()) {
        if (product.getProductId() == _productId)
            return m_queue->startPurchase(product);
    }
    ZCS_LOG(kPaymentPurchasesTag, "Product '%s' not found", _productId.c_str());
    // The queue never saw this purchase, so the failure is reported directly. The callbacks of the
    // running purchaseProduct call are not stored yet; its caller learns of the failure from the
    // returned code.
    onPaymentTransactionUpdated(payment::Purchase(payment::PURCHASE_FAILED, _productId));
    return _productId;
}

void Payment::Impl::onPaymentTransactionUpdated(const payment::Purchase& _purchase)
{
    ZCS_LOG(kPaymentPurchasesTag, "Status for product '%s' (%s) changed to '%s'", _purchase.productId.c_str(),
            _purchase.receiptId.c_str(), payment::purchaseStatusToString(_purchase.status));
    // Completion is only noted here and carried out at the end, because completeRestore clears the
    // restore's status callback, which the last purchase's report may still need.
    bool restoreComplete = false;
    if (m_restoring && isSettled(_purchase.status)) {
        // An empty expected list means the provider has not yet said which purchases it restored,
        // so the id is kept for onProviderRestoreDone. Otherwise the id is ticked off, and the
        // restore is complete when the last one goes. With A and B expected, a report for C
        // changes nothing, A leaves B, and B completes it.
        if (m_expectedRestoreIds.empty())
            m_earlyRestoreIds.push_back(_purchase.purchaseId);
        else
            restoreComplete = removeFirst(m_expectedRestoreIds, _purchase.purchaseId) && m_expectedRestoreIds.empty();
    }
    // These two count towards a restore above but are only logged here; they reach no application
    // callback.
    if (_purchase.status == payment::PURCHASE_EXPIRED || _purchase.status == payment::PURCHASE_REFUNDED)
        ZCS_LOG(kPaymentPurchasesTag, "Purchase is not valid any more: %s", payment::purchaseStatusToString(_purchase.status));
    else
        onPurchaseStatusChanged(_purchase);
    if (restoreComplete)
        completeRestore(true);
}

void Payment::Impl::onPurchaseStatusChanged(const payment::Purchase& _purchase)
{
    // The most specific status callback wins: the purchase's own, then that of a running restore,
    // then the general one. Purchases without a stored entry, such as those from an earlier run,
    // have no success or error callback and are heard through the status callback alone.
    InfoCallback onStatus = m_onRestorePurchaseUpdated ? m_onRestorePurchaseUpdated : m_onPurchaseUpdated;
    InfoCallback onSuccess;
    PurchaseErrorCallback onError;
    const auto entry = m_purchaseCallbacks.find(_purchase.transactionId);
    if (entry != m_purchaseCallbacks.end()) {
        if (entry->second.onSuccess)
            onSuccess = entry->second.onSuccess;
        if (entry->second.onStatus)
            onStatus = entry->second.onStatus;
        if (entry->second.onError)
            onError = entry->second.onError;
    }
    const Info info(_purchase);
    postIfSet(onStatus, info);
    // The status callback is posted first for every status that gets here; these cases add the
    // final callback. A restored purchase falls to the default and gets the status callback only.
    switch (_purchase.status) {
    case payment::PURCHASE_SUCCEEDED:
        postIfSet(onSuccess, info);
        break;
    case payment::PURCHASE_FAILED:
        postIfSet(onError, FAILED, info);
        break;
    case payment::PURCHASE_CANCELED:
        postIfSet(onError, CANCELLED, info);
        break;
    default:
        break;
    }
    // Pending and waiting are not final, so the entry stays for the next report. A purchase going
    // from WAITING to SUCCEEDED posts its status twice and its success once, and then its
    // callbacks are dropped.
    if (entry != m_purchaseCallbacks.end() && _purchase.status != payment::PURCHASE_PENDING &&
        _purchase.status != payment::PURCHASE_WAITING)
        m_purchaseCallbacks.erase(entry);
}

Payment::ErrorCode Payment::Impl::restorePurchases(ProviderCallback _onSuccess, ErrorCallback _onError,
                                                   InfoCallback _onPurchaseUpdated)
{
    if (!isReady())
        return NOT_INITIALIZED;
    // Tested before the callbacks are stored, so a refused second call cannot replace those of the
    // operation under way.
    if (m_busy)
        return IN_PROGRESS;
    m_busy = true;
    m_onRestoreSuccess = std::move(_onSuccess);
    m_onRestoreError = std::move(_onError);
    m_onRestorePurchaseUpdated = std::move(_onPurchaseUpdated);
    try {
        startRestore();
        return SUCCESS;
    } catch (const std::exception& error) {
        TARNEL_LOG(kPaymentPurchasesTag, lang::log::Warning, "Exception in %s : %s", "restorePurchases", error.what());
        m_busy = false;
        return FAILED;
    }
}

// Throws if a restore is still running; restorePurchases turns that into FAILED.
void Payment::Impl::startRestore()
{
    if (m_restoring)
        throw Exception("Attempt to restore when previous restore request is not finished");
    ZCS_LOG(kPaymentPurchasesTag, "Restoring purchases");
    // Set before the provider is asked, so that purchases settled during the call are already
    // counted. Both lists start empty, or ids left from an earlier restore would be mistaken for
    // this one's.
    m_restoring = true;
    m_expectedRestoreIds.clear();
    m_earlyRestoreIds.clear();
    // The provider posts both completions through this service.
    m_provider->restore([this](const std::vector<std::string>& _ids) { onProviderRestoreDone(_ids); },
                        [this] { onProviderRestoreFailed(); });
}

// Receives the ids of the restored purchases and strikes out those whose reports came first. With
// A, B, C restored and B already settled, A and C remain and their reports finish the restore. If
// nothing remains, or nothing was restored at all, it finishes here.
void Payment::Impl::onProviderRestoreDone(const std::vector<std::string>& _ids)
{
    m_expectedRestoreIds = _ids;
    for (const std::string& id : m_earlyRestoreIds)
        removeFirst(m_expectedRestoreIds, id);
    m_earlyRestoreIds.clear();
    if (m_expectedRestoreIds.empty())
        completeRestore(true);
}

void Payment::Impl::onProviderRestoreFailed()
{
    completeRestore(false);
}

void Payment::Impl::completeRestore(bool _success)
{
    ZCS_LOG(kPaymentPurchasesTag, "Restore completed with status %d", _success ? 1 : 0);
    m_restoring = false;
    // Later purchase updates go back to the general status callback.
    m_onRestorePurchaseUpdated = nullptr;
    onRestoreDone(_success);
}

// Ends a restore in one of three ways: an error, a wallet fetch that takes over the two restore
// callbacks, or, without a wallet, immediate success with the provider's name.
void Payment::Impl::onRestoreDone(bool _success)
{
    if (!_success) {
        m_busy = false;
        postStored(&Impl::m_onRestoreError, FAILED, std::string("Failed to restore purchases from provider."));
        return;
    }
    if (m_wallet) {
        try {
            // The restore is not reported as successful yet; the outcome now depends on the
            // wallet. The busy flag is left alone here and cleared below only if starting the
            // fetch throws.
            fetchWalletInto(m_onRestoreSuccess, m_onRestoreError);
        } catch (const std::exception& error) {
            TARNEL_LOG(kPaymentPurchasesTag, lang::log::Warning, "Exception in %s : %s", "onRestoreDone", error.what());
            m_busy = false;
            postStored(&Impl::m_onRestoreError, FAILED, std::string(error.what()));
        }
        return;
    }
    m_busy = false;
    m_initialised = true;
    postStored(&Impl::m_onRestoreSuccess, m_providerName);
}

// A missing cloud identity is tested first, so it gives NOT_AVAILABLE even when the service is not
// ready either.
Payment::ErrorCode Payment::Impl::fetchWallet(ProviderCallback _onSuccess, ErrorCallback _onError)
{
    if (!hasCloudIdentity())
        return NOT_AVAILABLE;
    if (!isReady())
        return NOT_INITIALIZED;
    try {
        fetchWalletInto(_onSuccess, _onError);
        return SUCCESS;
    } catch (const std::exception& error) {
        TARNEL_LOG(kPaymentPurchasesTag, lang::log::Warning, "Exception in %s : %s", "fetchWallet", error.what());
        return FAILED;
    }
}

// Needs a cloud identity, a wallet and a finished initialisation, and refuses vouchers that are
// not consumable. SUCCESS means only that the request was accepted; the outcome comes through the
// callbacks.
Payment::ErrorCode Payment::Impl::consumeVoucher(const Voucher& _voucher, VoucherCallback _onSuccess,
                                                 ErrorCallback _onError)
{
    if (!hasCloudIdentity())
        return NOT_AVAILABLE;
    if (!m_wallet || !m_initialised)
        return NOT_INITIALIZED;
    if (!_voucher.isConsumable()) {
        TARNEL_LOG(kPaymentPurchasesTag, lang::log::Error, "consumeVoucher() called for non-consumable voucher: %s",
                   _voucher.getProductId().c_str());
        return FAILED;
    }
    try {
        const std::string id = _voucher.getId();
        // A voucher is consumed once: a second consume of the id is refused before it
        // is saved again. Its reply is read on this thread, so the id is saved before
        // any outcome.
        if (!m_wallet->consume(
                id,
                [this, _onSuccess](const std::string& _id, const Wallet::VoucherList&) {
                    onConsumeSuccess(_onSuccess, _id);
                },
                [this, _onError](int _value, const std::string& _message) {
                    onConsumeError(_onError, _value, _message);
                }))
            return FAILED;
        // The saved id stays until onConsumeSuccess removes it; an error reply leaves it saved.
        m_wallet->saveUnconsumedVoucher(id);
        return SUCCESS;
    } catch (const std::exception& error) {
        ZCS_LOG(kPaymentPurchasesTag, "Exception in %s : %s", "consumeVoucher", error.what());
        return FAILED;
    }
}

void Payment::Impl::onConsumeSuccess(const VoucherCallback& _onSuccess, const std::string& _voucherId)
{
    // The wallet may be gone when the reply arrives; the application still gets its callback.
    if (m_wallet)
        m_wallet->removeUnconsumedVoucher(_voucherId);
    postIfSet(_onSuccess, _voucherId);
}

// The wallet's own value goes to the log only; the application gets FAILED with the wallet's
// message.
void Payment::Impl::onConsumeError(const ErrorCallback& _onError, int _walletValue, const std::string& _message)
{
    ZCS_LOG(kPaymentPurchasesTag, "onConsumeError() Server response is %d, error code %d", _walletValue, FAILED);
    postIfSet(_onError, FAILED, _message);
}

Payment::ErrorCode Payment::Impl::fetchCatalog(ProviderCallback _onSuccess, ErrorCallback _onError)
{
    if (!isReady())
        return NOT_INITIALIZED;
    // A reload needs an identity and is not offered while the local catalog flag is set.
    if (!m_identity || (m_flags & FLAG_LOCAL_CATALOG) != 0)
        return NOT_AVAILABLE;
    try {
        // The callbacks and the pending flag are in place before the provider is initialised
        // again, so its outcome can find them. A further call replaces the callbacks of the one
        // before.
        m_onCatalogReloaded = std::move(_onSuccess);
        m_onCatalogReloadError = std::move(_onError);
        m_catalogReloadPending = true;
        initializeProvider();
        return SUCCESS;
    } catch (const std::exception& error) {
        TARNEL_LOG(kPaymentPurchasesTag, lang::log::Warning, "Exception in %s : %s", "fetchCatalog", error.what());
        return FAILED;
    }
}

void Payment::Impl::onCatalogReloadSuccess()
{
    // The registry is updated before the callback is posted, so the application is told only after
    // the new catalog is stored.
    storeCatalogInRegistry();
    postStored(&Impl::m_onCatalogReloaded, m_provider->getName());
}

void Payment::Impl::onCatalogReloadError(ErrorCode _code, const std::string& _message)
{
    postStored(&Impl::m_onCatalogReloadError, _code, _message);
}

} // namespace zcs
