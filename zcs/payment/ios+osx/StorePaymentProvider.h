#pragma once
#include "platform/store/Store.h"
#include "zcs/payment/PaymentProvider.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zcs::payment {

class StoreKitDelegate;

// The payment service's link to the platform's in-app store: it asks the store for
// the backend catalog's products, merges the store's names and prices into the
// catalog, places payments on the store's queue, reports every transaction update
// with the store's receipt, finishes transactions when told, restores, and answers
// purchases the user starts in the store itself. The process-wide StoreKitObserver
// holds it weakly and calls it on the host's thread, where all of it runs; it takes
// no lock. The store must outlive it.
class StorePaymentProvider : public PaymentProvider {
public:
    StorePaymentProvider(const std::shared_ptr<CatalogService>& _catalogService, Kelvane::Store::Store& _store);
    // Cancels the products request in flight.
    ~StorePaymentProvider() override;

    // "iOSStore".
    static std::string name();

    std::string getName() const override;
    // Places a payment for the product the store returned; any other fails at once.
    // Always an empty text: the store names the transaction later.
    std::string startPurchase(PaymentTransaction& _transaction) override;
    void finishPurchase(PaymentTransaction& _transaction) override;
    int32_t getRestoreType() override;
    bool isRestoreSupported() override;
    // Reports every transaction still in the store's queue again.
    void checkPaymentQueue() override;
    bool canMakePayments() override;
    // Places the waiting store-initiated purchase of the UUID when _continue is set and
    // forgets it; an unknown UUID does nothing.
    void completeExternalPurchase(const std::string& _uuid, bool _continue) override;
    // Asks the store for the catalog's products; ends in initializationDone.
    void initializeProvider() override;
    void restorePurchases() override;

    // Called by the delegate and the observer. Null products: the store did not answer.
    void storeCatalogLoaded(const std::vector<Kelvane::Store::Product>* _products);
    void storePurchaseDone(const Kelvane::Store::Transaction& _transaction, PurchaseStatus _status);
    void storeRestoreDone(bool _success);
    // Whether the store may go on with a purchase the user started in the store: false
    // when the product is not in the catalog or the application is asked first.
    bool canContinuePurchase(const Kelvane::Store::Product& _product);
    void placeToPaymentQueue(const Kelvane::Store::Product& _product);
    // The store's receipt file in standard base64; none, logged, when it is missing,
    // too large or unreadable.
    std::optional<std::string> getBase64Receipt() const;

private:
    void logStep(const char* _step) const;
    void logWarning(const char* _format, const std::string& _value) const;
    // The account hash, kept once there was an identity to compute it from.
    std::string applicationUsername();
    // The first catalog product of the store product id.
    const Payment::Product* findByStoreProductId(const std::string& _storeProductId) const;

    Kelvane::Store::Store& m_store;
    // The store's product of each catalog product id the store knows; never emptied.
    std::map<std::string, Kelvane::Store::Product> m_products;
    std::shared_ptr<StoreKitDelegate> m_delegate;
    std::optional<int> m_productsRequest;
    std::optional<std::string> m_applicationUsername;
    // Held weakly: the payment queue may drop the purchase before the store answers.
    std::weak_ptr<PaymentTransaction> m_currentTransaction;
    bool m_initializing = true;
    std::vector<std::string> m_restoredTransactions;
    std::map<std::string, Kelvane::Store::Product> m_pendingStorePurchases;
};

} // namespace zcs::payment
