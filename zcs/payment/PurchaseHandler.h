#pragma once
#include "zcs/payment/PurchaseStatus.h"

#include <functional>
#include <memory>

namespace zcs::payment {

class PaymentTransaction;

// Validates the purchases of the payment queue. The completion runs on the host's
// thread, once per validate, unless the handler is destroyed first.
class PurchaseHandler {
public:
    using Completion = std::function<void(const std::shared_ptr<PaymentTransaction>&, TransactionStatus)>;

    virtual ~PurchaseHandler() = default;
    virtual void validate(const std::shared_ptr<PaymentTransaction>& _transaction, Completion _completion) = 0;
};

} // namespace zcs::payment
