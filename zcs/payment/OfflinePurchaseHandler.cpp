/*
 * Answers each validation with a deferred verdict, posted through the service.
 */
#include "zcs/payment/OfflinePurchaseHandler.h"

#include "zcs/core/AsyncServiceBase.h"

namespace zcs::payment {

OfflinePurchaseHandler::OfflinePurchaseHandler(core::AsyncServiceBase* _service) : m_service(_service) {}

void OfflinePurchaseHandler::validate(const std::shared_ptr<PaymentTransaction>& _transaction, Completion _completion)
{
    // The weak reference expires along with the handler's m_alive, so a callback still queued then
    // skips the completion.
    m_service->postCallback([alive = std::weak_ptr<const char>(m_alive), _transaction, _completion] {
        if (alive.lock())
            _completion(_transaction, TRANSACTION_DEFERRED);
    });
}

} // namespace zcs::payment
