#pragma once
#include "zcs/payment/Payment.h"
#include "zcs/payment/PurchaseStatus.h"

#include <memory>
#include <string>

namespace zcs {

namespace payment {

// What the payment queue reports of one transaction to the payment service.
struct Purchase {
    Purchase(PurchaseStatus _status, const std::string& _transactionId, const std::string& _productId,
             const std::string& _receiptId, const std::string& _purchaseId, const std::string& _voucherId)
        : status(_status), transactionId(_transactionId), productId(_productId), receiptId(_receiptId),
          purchaseId(_purchaseId), voucherId(_voucherId)
    {
    }
    // A purchase that never reached the store (an unknown product).
    Purchase(PurchaseStatus _status, const std::string& _productId) : status(_status), productId(_productId) {}

    PurchaseStatus status;
    std::string transactionId;
    std::string productId;
    std::string receiptId;
    std::string purchaseId; // the store's transaction id
    std::string voucherId;
};

} // namespace payment

// A purchase report as the application's callbacks see it: a value that copies
// its report deeply.
class Payment::Info {
public:
    explicit Info(const payment::Purchase& _purchase) : m_purchase(std::make_unique<payment::Purchase>(_purchase)) {}
    Info(const Info& _other) : Info(*_other.m_purchase) {}
    Info& operator=(const Info& _other)
    {
        *m_purchase = *_other.m_purchase;
        return *this;
    }

    payment::PurchaseStatus getStatus() const { return m_purchase->status; }
    const std::string& getTransactionId() const { return m_purchase->transactionId; }
    const std::string& getProductId() const { return m_purchase->productId; }
    const std::string& getReceiptId() const { return m_purchase->receiptId; }
    const std::string& getPurchaseId() const { return m_purchase->purchaseId; }
    const std::string& getVoucherId() const { return m_purchase->voucherId; }

    // The text of a status, as purchaseStatusToString.
    static const char* statusToString(int32_t _status) { return payment::purchaseStatusToString(_status); }

private:
    std::unique_ptr<payment::Purchase> m_purchase;
};

} // namespace zcs
