/*
 * Carries purchases from the catalog request to the finished transaction. initializeProvider asks
 * the store for the catalog's identifiers, and storeCatalogLoaded merges the answer and fills
 * m_products, without which startPurchase fails. startPurchase merely queues a payment: its result
 * comes back later through the observer to storePurchaseDone, which adds the receipt and reports
 * to the base class. finishPurchase then takes the transaction off the store's queue, again
 * through the observer. A purchase begun in the store passes canContinuePurchase and, when the
 * application must agree, waits under a UUID for completeExternalPurchase.
 */
#include "zcs/payment/ios+osx/StorePaymentProvider.h"

#include "platform/store/PriceFormat.h"
#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/pf/UUID.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/Log.h"
#include "zcs/payment/PaymentTransaction.h"
#include "zcs/payment/ios+osx/StoreAccountHash.h"
#include "zcs/payment/ios+osx/StoreKitDelegate.h"
#include "zcs/payment/ios+osx/StoreKitObserver.h"

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace zcs::payment {

namespace {

const char* const kStoreName = "iOSStore";
const char* const kNoProducts = "No products received from StoreKit";
const char* const kCorruptProduct = "Received a corrupt or incomplete product from StoreKit";
// The store's receipt is a small file; a larger one is not read.
constexpr std::uintmax_t kMaxReceiptSize = 1 << 20;
// The status of a store-initiated purchase of a product outside the catalog.
constexpr PurchaseStatus kPurchaseUndefined = static_cast<PurchaseStatus>(8);

std::string base64(const std::string& _bytes)
{
    // Each started group of 3 bytes gives 4 characters, and EVP_EncodeBlock adds a terminating
    // zero. For 4 bytes that is 4 * ((4 + 2) / 3) + 1 = 9, of which the returned length 8 is kept
    // by the resize below.
    std::string text(4 * ((_bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(_bytes.data()),
                                       static_cast<int>(_bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The analytics event of a purchase step, and its log line.
void logPurchaseFlow(const char* _action, const std::string& _productId, const std::string& _transactionId,
                     PurchaseStatus _status)
{
    // The map sorts by key, so the log line reads action, product_id, purchase_state,
    // transaction_id, whatever the order written here.
    const std::map<std::string, std::string> parameters = {{"action", _action},
                                                           {"product_id", _productId},
                                                           {"transaction_id", _transactionId},
                                                           {"purchase_state", purchaseStatusToString(_status)}};
    lang::analytics::logEvent("wallet_purchase_flow", parameters);
    std::string text;
    for (const auto& [key, value] : parameters)
        text += "[" + key + "] = " + value + "; ";
    logWithTag(std::string("Payment/") + kStoreName, __FILE__, __func__, __LINE__, "Event: %s", text.c_str());
}

} // namespace

StorePaymentProvider::StorePaymentProvider(const std::shared_ptr<CatalogService>& _catalogService,
                                           Kelvane::Store::Store& _store)
    : PaymentProvider(_catalogService), m_store(_store)
{
}

StorePaymentProvider::~StorePaymentProvider()
{
    // The store was given a bare pointer to the delegate, which this provider may be the last to
    // own, so the request must end before the members are destroyed.
    if (m_productsRequest)
        m_store.CancelProductsRequest(*m_productsRequest);
}

std::string StorePaymentProvider::name()
{
    return kStoreName;
}

std::string StorePaymentProvider::getName() const
{
    return kStoreName;
}

std::string StorePaymentProvider::startPurchase(PaymentTransaction& _transaction)
{
    logStep("startPurchase");
    // The map is keyed by the catalog's product id, while the payment below needs the store's own
    // identifier from the entry.
    const auto found = m_products.find(_transaction.getProduct().getProductId());
    if (found == m_products.end()) {
        purchaseFailed(_transaction.getProduct(), PURCHASE_FAILED);
        return std::string();
    }
    logWithTag("Payment/" + getName(), __FILE__, __func__, __LINE__, "%s startPurchase()", kStoreName);
    // Remembered so that a pending report can give this purchase the store's identifier; a further
    // startPurchase replaces it.
    m_currentTransaction = _transaction.weak_from_this();
    m_store.AddPayment(Kelvane::Store::Payment{found->second.identifier, applicationUsername()});
    return std::string();
}

void StorePaymentProvider::finishPurchase(PaymentTransaction& _transaction)
{
    logStep("finishPurchase");
    logPurchaseFlow("itunes_finish_transaction", _transaction.getProduct().getStoreProductId(),
                    _transaction.getPurchaseId(), _transaction.getStatus());
    // The purchase id serves as the store's transaction identifier, as storePurchaseDone handed it
    // on.
    StoreKitObserver::getInstance().finishTransaction(_transaction.getPurchaseId(), _transaction.getStatus());
}

int32_t StorePaymentProvider::getRestoreType()
{
    return 1;
}

bool StorePaymentProvider::isRestoreSupported()
{
    return true;
}

void StorePaymentProvider::checkPaymentQueue()
{
    logStep("checkPaymentQueue");
    // Takes the way of a normal update, so states and repeated restores are handled alike. The
    // reports are made before this returns, and they go to the provider the observer holds at that
    // time.
    StoreKitObserver::getInstance().updatedTransactions(m_store.GetTransactions());
}

bool StorePaymentProvider::canMakePayments()
{
    return m_store.CanMakePayments();
}

void StorePaymentProvider::completeExternalPurchase(const std::string& _uuid, bool _continue)
{
    logWithTag("Payment/" + getName(), __FILE__, __func__, __LINE__, "%s, continue: %s", "completeExternalPurchase",
               _continue ? "true" : "false");
    const auto found = m_pendingStorePurchases.find(_uuid);
    if (found == m_pendingStorePurchases.end())
        return;
    // Copied because the erase destroys the entry. Erasing before the payment is placed means a
    // second answer for the same UUID finds nothing and cannot pay twice.
    const Kelvane::Store::Product product = found->second;
    m_pendingStorePurchases.erase(found);
    if (_continue)
        placeToPaymentQueue(product);
}

void StorePaymentProvider::initializeProvider()
{
    logStep("initializeProvider");
    // Stays set until the catalog is merged; meanwhile storePurchaseDone ignores pending
    // transactions.
    m_initializing = true;
    // A set, so a store id shared by several catalog entries is asked for once.
    std::set<std::string> identifiers;
    for (const Payment::Product& product : getCatalog())
        identifiers.insert(product.getStoreProductId());
    // The answer of an earlier request is dropped with its delegate.
    if (m_productsRequest) {
        // Cancelled while the old delegate still exists, since the assignment to m_delegate below
        // may free it and the store knows it by a bare pointer.
        m_store.CancelProductsRequest(*m_productsRequest);
        m_productsRequest.reset();
    }
    m_delegate = std::make_shared<StoreKitDelegate>(this);
    m_productsRequest = m_store.StartProductsRequest(std::move(identifiers), m_delegate.get());
}

void StorePaymentProvider::restorePurchases()
{
    logStep("restorePurchases");
    if (!m_restoredTransactions.empty()) {
        logWarning("%s Start restore purchases, but previous restore request is not finished yet.", getName());
        // Left-over identifiers would otherwise be reported by storeRestoreDone as part of the new
        // restore.
        m_restoredTransactions.clear();
    }
    m_store.RestoreCompletedTransactions();
}

void StorePaymentProvider::storeCatalogLoaded(const std::vector<Kelvane::Store::Product>* _products)
{
    logStep("storeCatalogLoaded");
    // The request has ended, so neither the destructor nor the next initializeProvider may cancel
    // it by its old number.
    m_productsRequest.reset();
    if (_products == nullptr) {
        logError("%s", kNoProducts);
        initializationDone(PROVIDER_FAILED, kNoProducts);
        return;
    }
    const ProductList& catalog = getCatalog();
    ProductList merged;
    for (const Kelvane::Store::Product& product : *_products) {
        // Store data is checked before any of it reaches the catalog.
        const std::optional<double> price = Kelvane::Store::ParsePrice(product.price);
        // One product without an identifier or a readable price fails the whole initialisation;
        // the return comes before setCatalog, so the held catalog is not replaced by a partial
        // one.
        if (product.identifier.empty() || !price) {
            logError("%s", kCorruptProduct);
            initializationDone(PROVIDER_FAILED, kCorruptProduct);
            return;
        }
        // The pointer leads into the held catalog and stays good during the loop because
        // setCatalog is called after it. Products the catalog does not list are passed over.
        const Payment::Product* entry = findByStoreProductId(product.identifier);
        if (entry == nullptr)
            continue;
        Payment::Product updated(*entry);
        updated.setStoreInfo(product.localizedTitle,
                             Kelvane::Store::LocalizedPrice(*price, product.price, product.priceLocale),
                             product.localizedDescription, product.price,
                             Kelvane::Store::CurrencyCode(product.priceLocale),
                             Kelvane::Store::CountryCode(product.priceLocale));
        // Replaces the product of an earlier load, so startPurchase uses the newest answer.
        m_products.insert_or_assign(entry->getProductId(), product);
        merged.push_back(std::move(updated));
    }
    // Example: with 3 catalog products of which the store returned 2, merged holds 2, and the
    // search below finds the third, logs it and adds it to the rejected ones. Equal sizes skip the
    // search.
    if (merged.size() != catalog.size()) {
        logWithTag("Payment/" + getName(), __FILE__, __func__, __LINE__,
                   "original catalog size: %lu, merged catalog size: %lu ", static_cast<unsigned long>(catalog.size()),
                   static_cast<unsigned long>(merged.size()));
        for (const Payment::Product& product : catalog) {
            const std::string& storeProductId = product.getStoreProductId();
            const bool kept = std::any_of(merged.begin(), merged.end(), [&](const Payment::Product& _merged) {
                return _merged.getStoreProductId() == storeProductId;
            });
            if (kept)
                continue;
            logWithTag("Payment/" + getName(), __FILE__, __func__, __LINE__, "%s Rejected product from catalog: %s ",
                       kStoreName, storeProductId.c_str());
            addRejectedProduct(storeProductId);
        }
    }
    // From here the catalog holds just the products the store returned, in the order of its
    // answer.
    setCatalog(merged);
    // Must come before initializationDone: setPaymentProvider clears the observer's initialised
    // flag, and doing so later could undo a payment-initialised event that had already arrived.
    StoreKitObserver::getInstance().setPaymentProvider(
        std::static_pointer_cast<StorePaymentProvider>(shared_from_this()));
    // Cleared before the ready report, so a pending transaction reported from within that call is
    // not ignored.
    m_initializing = false;
    initializationDone(PROVIDER_READY, "");
}

void StorePaymentProvider::storePurchaseDone(const Kelvane::Store::Transaction& _transaction, PurchaseStatus _status)
{
    logStep("storePurchaseDone");
    if (_status == PURCHASE_PENDING && m_initializing)
        return;
    // startPurchase had no identifier to return, so a purchase waiting for approval gets the
    // store's one here, provided the payment queue still holds it.
    if (_status == PURCHASE_PENDING && !_transaction.identifier.empty()) {
        if (const std::shared_ptr<PaymentTransaction> current = m_currentTransaction.lock())
            current->setPurchaseId(_transaction.identifier);
    }
    m_currentTransaction.reset();
    const std::string& productIdentifier = _transaction.payment.productIdentifier;
    if (productIdentifier.empty()) {
        logWarning("%s Received a corrupt product from StoreKit", getName());
        return;
    }
    // Noted before the catalog lookup, so the restore's list also names transactions whose product
    // the catalog does not hold.
    if (_status == PURCHASE_RESTORED)
        m_restoredTransactions.push_back(_transaction.identifier);
    const Payment::Product* product = findByStoreProductId(productIdentifier);
    if (product == nullptr)
        return;
    PurchaseStatus status = _status;
    PurchaseResult::Data receiptData;
    // The transaction's state decides, not the status: failed and deferred transactions go on with
    // empty receipt data. A Purchased transaction that arrives as PURCHASE_SUCCEEDED but has no
    // readable receipt leaves as PURCHASE_FAILED.
    if (_transaction.state == Kelvane::Store::TransactionState::Purchased
        || _transaction.state == Kelvane::Store::TransactionState::Restored) {
        // Without its receipt a purchase cannot be validated: it fails rather than pass unproven.
        if (const std::optional<std::string> receipt = getBase64Receipt())
            receiptData = {{"receipt-data", *receipt}, {"product_id", productIdentifier}};
        else
            status = PURCHASE_FAILED;
    }
    logPurchaseFlow("itunes_start_purchase_verification", productIdentifier, _transaction.identifier, status);
    purchaseDone(*product, status, _transaction.identifier, receiptData);
    if (status == PURCHASE_PENDING)
        lang::analytics::logEvent("fs_purchase_approval_sent", {{"product_id", productIdentifier}});
}

void StorePaymentProvider::storeRestoreDone(bool _success)
{
    logStep("storeRestoreDone");
    if (!_success) {
        restoreFailed();
        return;
    }
    restoreDone(m_restoredTransactions);
    // Emptied after the report, so the next restorePurchases does not take the list for an
    // unfinished restore.
    m_restoredTransactions.clear();
}

bool StorePaymentProvider::canContinuePurchase(const Kelvane::Store::Product& _product)
{
    logStep("canContinuePurchase");
    const Payment::Product* product = findByStoreProductId(_product.identifier);
    if (product == nullptr) {
        lang::log::log("Payment/" + getName(), __FILE__, __func__, __LINE__, lang::log::Warning,
                       "%s Product '%s' not found in catalog, user initiated purchase will be ignored", kStoreName,
                       _product.identifier.c_str());
        util::JSON placeholder(util::JSON::Object);
        placeholder["productId"] = "unknown";
        placeholder["consumable"] = util::JSON(true);
        placeholder["storeProductId"] = _product.identifier;
        purchaseFailed(Payment::Product(placeholder), kPurchaseUndefined);
        return false;
    }
    if (const ExternalPurchaseHandler& handler = getExternalPurchaseHandler()) {
        const std::string uuid = pf::UUID().toString();
        // Stored before the handler is posted, because the handler may answer through
        // completeExternalPurchase at once and must find the entry.
        m_pendingStorePurchases.insert_or_assign(uuid, _product);
        // The product is copied into the call, since a new catalog may replace the one the pointer
        // leads into before the call runs. The no returned next keeps the store from adding the
        // payment ahead of the application's answer.
        postToService([handler, copy = *product, uuid] { handler(copy, uuid); });
        return false;
    }
    logWithTag("Payment/" + getName(), __FILE__, __func__, __LINE__,
               "%s Proceed with user initiated purchase of '%s' without app confirmation", kStoreName,
               _product.identifier.c_str());
    return true;
}

void StorePaymentProvider::placeToPaymentQueue(const Kelvane::Store::Product& _product)
{
    logWithTag("Payment/" + getName(), __FILE__, __func__, __LINE__, "%s", "placeToPaymentQueue");
    // Carries the same account hash as startPurchase, but m_currentTransaction is left alone: a
    // purchase begun in the store has no PaymentTransaction here.
    m_store.AddPayment(Kelvane::Store::Payment{_product.identifier, applicationUsername()});
}

std::optional<std::string> StorePaymentProvider::getBase64Receipt() const
{
    const std::string path = m_store.GetReceiptPath();
    const auto missing = [&](const char* _reason) {
        lang::log::log("Payment/" + getName(), __FILE__, __func__, __LINE__, lang::log::Error,
                       "%s getBase64Receipt(): No local receipt: %s %s", kStoreName, path.c_str(), _reason);
        return std::nullopt;
    };
    std::error_code error;
    // The overload with an error code reports a missing file through it instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return missing("is missing");
    // A file of exactly 1048576 bytes still passes. The limit bounds the buffer below and keeps
    // the length within the int that base64 casts to.
    if (size > kMaxReceiptSize)
        return missing("is too large");
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // The read must deliver as many bytes as were measured, so a file that shrank in between fails
    // here. An empty file passes, as zero bytes were asked for, and is caught by the next check.
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return missing("cannot be read");
    if (bytes.empty())
        return missing("is empty");
    return base64(bytes);
}

void StorePaymentProvider::logStep(const char* _step) const
{
    // The function name and line logged are those of this helper, so the step has to be named in
    // the text.
    logWithTag("Payment/" + getName(), __FILE__, __func__, __LINE__, "%s %s", kStoreName, _step);
}

void StorePaymentProvider::logWarning(const char* _format, const std::string& _value) const
{
    // The format must hold exactly one %s, as _value is the one argument passed on.
    lang::log::log("Payment/" + getName(), __FILE__, __func__, __LINE__, lang::log::Warning, _format, _value.c_str());
}

std::string StorePaymentProvider::applicationUsername()
{
    if (!m_applicationUsername) {
        const std::shared_ptr<IdentitySessionBase>& identity = getIdentity();
        // The empty text is not kept, so the next payment tries again once there is an identity.
        if (!identity)
            return std::string();
        m_applicationUsername = storeAccountHash(identity->getPlayerId());
    }
    return *m_applicationUsername;
}

// A linear search whose result points into the held catalog: it must not be used after setCatalog.
// Null when no product has the identifier.
const Payment::Product* StorePaymentProvider::findByStoreProductId(const std::string& _storeProductId) const
{
    const ProductList& catalog = getCatalog();
    const auto found = std::find_if(catalog.begin(), catalog.end(), [&](const Payment::Product& _product) {
        return _product.getStoreProductId() == _storeProductId;
    });
    return found != catalog.end() ? &*found : nullptr;
}

} // namespace zcs::payment
