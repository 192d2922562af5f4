#pragma once
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/event/Event.h"
#include "tarnel/modules/lang/event/Link.h"
#include "tarnel/modules/pf/AlertBox.h"
#include "zcs/payment/PaymentProvider.h"

#include <string>

namespace zcs::payment {

// A store that needs none: it sells the backend's catalog as it is, with names
// and prices from the catalog's own data, and asks the user through an alert
// ("Payment Simulator") whether to complete each purchase and restore; in test
// mode they complete without asking. Every purchase it reports succeeds, so it is
// for tests and developer builds only. One purchase at a time: the product of the
// last startPurchase is shared by every instance. Host thread.
class SimulatorPaymentProvider : public PaymentProvider, public pf::AlertBoxListener {
public:
    explicit SimulatorPaymentProvider(const std::shared_ptr<CatalogService>& _catalogService);
    ~SimulatorPaymentProvider() override;

    // "Simulator".
    static std::string name();

    std::string getName() const override;
    // An unknown product fails at once; otherwise the confirmation follows on the
    // next run of the default event processor and the result is a new UUID.
    std::string startPurchase(PaymentTransaction& _transaction) override;
    void finishPurchase(PaymentTransaction& _transaction) override;
    int32_t getRestoreType() override;
    bool isRestoreSupported() override;
    bool isTransactionValid(const PaymentTransaction& _transaction) override;
    // Any value switches the automatic confirmation on.
    void setTestMode(bool _enabled) override;
    void initializeProvider() override;
    void restorePurchases() override;

    void onAlertBoxButton(pf::AlertBox* _box, int32_t _result) override;

private:
    void showConfirmation(const std::string& _message);
    // Reports the current product as bought.
    void completePurchase();

    bool m_automaticConfirmation = false;
    lang::event::Event<void(const std::string&)> m_confirmationEvent;
    lang::Ptr<lang::event::Link> m_confirmationLink;
};

} // namespace zcs::payment
