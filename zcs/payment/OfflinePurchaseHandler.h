#pragma once
#include "zcs/payment/PurchaseHandler.h"

#include <memory>

namespace zcs {

namespace core {
class AsyncServiceBase;
}

namespace payment {

// Validates nothing: a game without a backend sells from its own catalog, and nothing there
// can prove a purchase or deliver its goods (the backend's wallet does). Each verdict is
// deferred, so the purchase waits unfinished in the store and is validated by a later run
// that reaches the backend. Verdicts come on the host's thread; none after the handler is
// destroyed.
class OfflinePurchaseHandler : public PurchaseHandler {
public:
    // The service posts the verdicts and must outlive the handler.
    explicit OfflinePurchaseHandler(core::AsyncServiceBase* _service);

    // Any thread.
    void validate(const std::shared_ptr<PaymentTransaction>& _transaction, Completion _completion) override;

private:
    core::AsyncServiceBase* m_service;
    std::shared_ptr<const char> m_alive = std::make_shared<const char>(0);
};

} // namespace payment
} // namespace zcs
