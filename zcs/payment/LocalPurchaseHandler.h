#pragma once
#include "tarnel/modules/lang/Mutex.h"
#include "zcs/payment/PurchaseHandler.h"

#include <memory>

namespace zcs {

class TaskDispatcher;

namespace payment {

// Validates a purchase by asking its provider, on up to three threads of its own:
// a purchase is valid when the provider factory knows the provider and the
// provider accepts it. The providers here accept every purchase, so this handler
// is for tests and developer builds; a release build validates through the
// backend (CloudPurchaseHandler).
class LocalPurchaseHandler : public PurchaseHandler {
public:
    LocalPurchaseHandler();
    // Drops the checks still queued and the verdicts not yet delivered, then waits
    // for the running checks to end.
    ~LocalPurchaseHandler() override;
    LocalPurchaseHandler(const LocalPurchaseHandler&) = delete;
    LocalPurchaseHandler& operator=(const LocalPurchaseHandler&) = delete;

    void validate(const std::shared_ptr<PaymentTransaction>& _transaction, Completion _completion) override;
    // The check itself; its verdict reaches the completion on the host's thread.
    void validateTransaction(const std::shared_ptr<PaymentTransaction>& _transaction, const Completion& _completion);

private:
    bool m_disposed = false;
    lang::Mutex m_lock;
    // The owner of the verdicts queued for the host: an address held by every such
    // job, so no later handler can take it over while one still waits.
    std::shared_ptr<const char> m_hookOwner;
    std::unique_ptr<TaskDispatcher> m_dispatcher;
};

} // namespace payment
} // namespace zcs
