#pragma once
#include "zcs/payment/PurchaseHandler.h"

#include <memory>

namespace util {
class JSON;
}

namespace zcs {

class IdentitySessionBase;

namespace core {
class AsyncServiceBase;
}

namespace payment {

// Validates purchases through the backend's payment broker, which answers with the
// receipt's state and the voucher it credited. One broker request is in flight at a
// time; the others wait and go out in arrival order, each once the previous reply
// was handled on the host's thread. Every failure (no connection, a server error,
// an unreadable or unknown answer) defers the verdict. Replies arrive on the
// service's worker; verdicts are applied on the host's thread. Destroying the
// handler drops the waiting validations and the verdicts still to come.
class CloudPurchaseHandler : public PurchaseHandler {
public:
    // The service sends the requests and must outlive the handler.
    CloudPurchaseHandler(const std::shared_ptr<IdentitySessionBase>& _identity, core::AsyncServiceBase* _service);
    ~CloudPurchaseHandler() override;
    CloudPurchaseHandler(const CloudPurchaseHandler&) = delete;
    CloudPurchaseHandler& operator=(const CloudPurchaseHandler&) = delete;

    // Any thread.
    void validate(const std::shared_ptr<PaymentTransaction>& _transaction, Completion _completion) override;

    // The verdict of a broker answer (status 500 and a null value for a transport
    // failure): the transaction takes the receipt and voucher ids, the completion
    // runs, and the analytics event "wallet_purchase_flow" goes out. Host thread.
    static void requestFinished(int _status, const util::JSON& _response,
                                const std::shared_ptr<PaymentTransaction>& _transaction, const Completion& _completion);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace payment
} // namespace zcs
