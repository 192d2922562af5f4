/*
 * Plays a store without contacting one: purchases and restores are answered by an alert box, or at
 * once when automatic confirmation is on. startPurchase notes the product in state shared by all
 * providers of this class and queues a confirmation event; showConfirmation then opens the alert
 * or completes directly, and onAlertBoxButton turns the answer into a success or a cancellation. A
 * purchase is only found once the catalog holds its product. The destructor takes down alerts that
 * still report to the provider.
 */
#include "zcs/payment/SimulatorPaymentProvider.h"

#include "platform/store/ReceiptSignature.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/pf/UUID.h"
#include "zcs/core/Log.h"
#include "zcs/payment/PaymentTransaction.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zcs::payment {

namespace {

const char* const kSimulatorName = "Simulator";
const char* const kSimulatorPaymentProviderTag = "Payment/Simulator";
const char* const kTitle = "Payment Simulator";
// The key the simulated store signs its purchases with, as the store stand-in does; a backend
// holding the same key credits them.
const char* const kReceiptKeySetting = "KELVANE_STORE_KEY";

// What every simulated store shares: one purchase at a time, one alert of each kind.
struct Simulated {
    // Set by startPurchase and read when the answer arrives, so one purchase has to be answered
    // before the next one starts.
    std::shared_ptr<Payment::Product> currentProduct;
    std::unique_ptr<pf::AlertBox> purchaseAlert = std::make_unique<pf::AlertBox>();
    std::unique_ptr<pf::AlertBox> restoreAlert = std::make_unique<pf::AlertBox>();
    // The provider each alert reports to, so it can take its alert along when it goes.
    const SimulatorPaymentProvider* purchaseListener = nullptr;
    const SimulatorPaymentProvider* restoreListener = nullptr;
    // The simulator keeps no record of purchases, so each successful restore reports this list.
    const std::vector<std::string> emptyList{};
};

Simulated& simulated()
{
    static Simulated* const instance = new Simulated; // alerts may still answer during exit
    return *instance;
}

// A new box in place of one whose alert reports to a provider that goes away: the
// old alert is taken down without a report.
void replaceAlert(std::unique_ptr<pf::AlertBox>& _alert, const SimulatorPaymentProvider*& _listener,
                  const SimulatorPaymentProvider* _leaving)
{
    // An alert that another provider has opened since stays up.
    if (_listener != _leaving)
        return;
    _alert = std::make_unique<pf::AlertBox>();
    _listener = nullptr;
}

// Six significant digits at most, without trailing zeros: 0.99, 2, 1.23457e+06.
std::string priceText(float _price)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(_price));
    return buffer;
}

} // namespace

SimulatorPaymentProvider::SimulatorPaymentProvider(const std::shared_ptr<CatalogService>& _catalogService)
    : PaymentProvider(_catalogService), m_confirmationEvent("SimulatorConfirmation")
{
    // The callback holds a plain pointer to this provider, which is why the link is kept and the
    // destructor cuts it.
    m_confirmationLink = lang::event::EventProcessor::getDefault().doListen(
        m_confirmationEvent, [this](const std::string& _message) { showConfirmation(_message); });
}

SimulatorPaymentProvider::~SimulatorPaymentProvider()
{
    // Cut first, so that a confirmation still in the queue cannot call into a provider being
    // destroyed.
    m_confirmationLink->disconnect();
    m_confirmationLink = nullptr;
    Simulated& state = simulated();
    replaceAlert(state.purchaseAlert, state.purchaseListener, this);
    replaceAlert(state.restoreAlert, state.restoreListener, this);
}

std::string SimulatorPaymentProvider::name()
{
    return kSimulatorName;
}

std::string SimulatorPaymentProvider::getName() const
{
    return kSimulatorName;
}

std::string SimulatorPaymentProvider::startPurchase(PaymentTransaction& _transaction)
{
    logOperation("startPurchase");
    Simulated& state = simulated();
    // A copy, because the answer comes after this call has returned and its handlers receive no
    // transaction.
    state.currentProduct = std::make_shared<Payment::Product>(_transaction.getProduct());
    const std::string uuid = pf::UUID().toString();
    const std::string& productId = state.currentProduct->getProductId();
    const ProductList& catalog = getCatalog();
    // Compares the catalog's own product ids, not the ids of the store.
    const bool known = std::any_of(catalog.begin(), catalog.end(), [&](const Payment::Product& _product) {
        return _product.getProductId() == productId;
    });
    if (!known) {
        TARNEL_LOG(kSimulatorPaymentProviderTag, lang::log::Error, "ProductId: %s not found", productId.c_str());
        // The failure is reported before this method returns, and the empty string then stands in
        // for an id.
        purchaseFailed(*state.currentProduct, PURCHASE_FAILED);
        return std::string();
    }
    // Queued with no delay instead of called directly, so the caller has the returned id before
    // the purchase is confirmed or cancelled.
    lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, m_confirmationEvent,
                                                      "Confirm purchase of " + productId);
    return uuid;
}

void SimulatorPaymentProvider::finishPurchase(PaymentTransaction& _transaction)
{
    ZCS_LOG(kSimulatorPaymentProviderTag, "finishPurchase(%s)", _transaction.getProduct().getProductId().c_str());
}

int32_t SimulatorPaymentProvider::getRestoreType()
{
    return 1;
}

bool SimulatorPaymentProvider::isRestoreSupported()
{
    return true;
}

bool SimulatorPaymentProvider::isTransactionValid(const PaymentTransaction&)
{
    return true;
}

void SimulatorPaymentProvider::setTestMode(bool)
{
    m_automaticConfirmation = true;
}

void SimulatorPaymentProvider::initializeProvider()
{
    logOperation("initializeProvider");
    // Collected in a list of its own, so the catalog is not replaced while the loop still walks
    // it.
    ProductList products;
    products.reserve(getCatalog().size());
    for (const Payment::Product& product : getCatalog()) {
        Payment::Product copy(product);
        std::string price = priceText(product.getReferencePrice());
        std::string name = product.getReferenceName();
        // The provider data wins over the reference values: a reference price of 0.99 shows as
        // "0.99" unless the data holds a price of its own, which is then taken as it stands.
        const std::map<std::string, std::string>& data = product.getProviderData();
        if (const auto found = data.find("price"); found != data.end())
            price = found->second;
        if (const auto found = data.find("name"); found != data.end())
            name = found->second;
        // The reference name doubles as the description; the unformatted price and both codes are
        // cleared.
        copy.setStoreInfo(name, price, product.getReferenceName(), "", "", "");
        products.push_back(std::move(copy));
    }
    // The catalog has to be in place before the provider reports itself ready, so that whoever
    // reacts to that finds the store texts.
    setCatalog(products);
    initializationDone(PROVIDER_READY, "");
}

void SimulatorPaymentProvider::restorePurchases()
{
    logOperation("restorePurchases");
    Simulated& state = simulated();
    if (m_automaticConfirmation) {
        restoreDone(state.emptyList);
        return;
    }
    // Noted before the alert opens, so the destructor can find and remove it; showConfirmation
    // does the same for purchases.
    state.restoreListener = this;
    state.restoreAlert->show(kTitle, "Restore non-consumable items", pf::AlertBox::OkCancel, this);
}

void SimulatorPaymentProvider::onAlertBoxButton(pf::AlertBox* _box, int32_t _result)
{
    Simulated& state = simulated();
    const bool confirmed = _result == pf::AlertBox::ResultOk;
    // The box's address tells which question was answered. A box that replaceAlert has swapped out
    // matches neither, and its answer is ignored.
    if (_box == state.purchaseAlert.get()) {
        // Each result other than ResultOk counts as a cancellation.
        if (confirmed)
            completePurchase();
        else
            purchaseFailed(*state.currentProduct, PURCHASE_CANCELED);
    } else if (_box == state.restoreAlert.get()) {
        if (confirmed)
            restoreDone(state.emptyList);
        else
            restoreFailed();
    }
}

void SimulatorPaymentProvider::showConfirmation(const std::string& _message)
{
    if (m_automaticConfirmation) {
        completePurchase();
        return;
    }
    Simulated& state = simulated();
    state.purchaseListener = this;
    state.purchaseAlert->show(kTitle, _message, pf::AlertBox::OkCancel, this);
}

void SimulatorPaymentProvider::completePurchase()
{
    // Holds its own share of the product, so it stays alive even if code called by purchaseDone
    // starts another purchase and replaces currentProduct.
    const std::shared_ptr<Payment::Product> product = simulated().currentProduct;
    // Each purchase a transaction of its own, signed, so the backend credits it once.
    const std::string transaction = pf::UUID().toString();
    const char* key = std::getenv(kReceiptKeySetting);
    // The productId sent here is the store's id, not the catalog's. The signature is made over the
    // same transaction id and store id that travel beside it, so changing one of them in only one
    // place makes the two disagree.
    purchaseDone(*product, PURCHASE_SUCCEEDED, "",
                 {{"productId", product->getStoreProductId()},
                  {"transactionId", transaction},
                  {"signature", Kelvane::Store::SignPurchase(key != nullptr ? key : "", transaction,
                                                             product->getStoreProductId())}});
}

} // namespace zcs::payment
