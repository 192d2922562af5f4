#pragma once
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/event/Event.h"
#include "tarnel/modules/lang/event/Link.h"
#include "zcs/payment/Product.h"
#include "zcs/payment/PurchaseStatus.h"

#include <map>
#include <memory>
#include <string>

namespace util {
class JSON;
}

namespace zcs::payment {

class PaymentTransaction;

// Asked to validate a transaction again when its retry delay ends.
class PaymentTransactionListener {
public:
    virtual void verifyTransaction(const std::shared_ptr<PaymentTransaction>& _transaction) = 0;

protected:
    ~PaymentTransactionListener() = default;
};

// One purchase in progress, held in memory by the payment queue that made it (its
// listener, which must outlive it). Used on the host's thread; the provider name,
// product and id are fixed once the purchase has started.
class PaymentTransaction : public std::enable_shared_from_this<PaymentTransaction> {
public:
    using ReceiptData = std::map<std::string, std::string>;

    // A new UUID as id and PURCHASE_FAILED as status.
    PaymentTransaction(PaymentTransactionListener* _listener, const std::string& _provider,
                       const Payment::Product& _product);
    virtual ~PaymentTransaction();
    PaymentTransaction(const PaymentTransaction&) = delete;
    PaymentTransaction& operator=(const PaymentTransaction&) = delete;

    const std::string& getId() const { return m_id; }
    void setId(const std::string& _id) { m_id = _id; }
    const std::string& getProvider() const { return m_provider; }
    const Payment::Product& getProduct() const { return m_product; }
    PurchaseStatus getStatus() const { return m_status; }
    void setStatus(PurchaseStatus _status) { m_status = _status; }
    const std::string& getReceiptId() const { return m_receiptId; }
    void setReceiptId(const std::string& _receiptId) { m_receiptId = _receiptId; }
    // The store's transaction id.
    const std::string& getPurchaseId() const { return m_purchaseId; }
    void setPurchaseId(const std::string& _purchaseId) { m_purchaseId = _purchaseId; }
    const std::string& getVoucherId() const { return m_voucherId; }
    void setVoucherId(const std::string& _voucherId) { m_voucherId = _voucherId; }
    // The provider's data of the purchase (for the store: its receipt).
    const ReceiptData& getReceiptData() const { return m_receiptData; }
    void setReceiptData(const ReceiptData& _data) { m_receiptData = _data; }
    // Whether a status was reported for it.
    bool isReported() const { return m_reported; }
    void setReported() { m_reported = true; }

    // After the delay (on the default event processor's clock) the listener is asked
    // to verify the transaction; a new timer replaces the old one.
    void startTimer(float _seconds);
    // {"id", "provider", "product" (its JSON text), "receiptId", "status", "purchaseId",
    // "receipt": {"id", "data": {...}}}.
    util::JSON toJSON() const;

private:
    void timeout();

    lang::event::Event<void()> m_timerEvent;
    PaymentTransactionListener* m_listener;
    std::string m_id;
    std::string m_provider;
    std::string m_voucherId;
    Payment::Product m_product;
    std::string m_receiptId;
    PurchaseStatus m_status = PURCHASE_FAILED;
    std::string m_purchaseId;
    ReceiptData m_receiptData;
    lang::Ptr<lang::event::Link> m_timerLink;
    bool m_reported = false;
};

} // namespace zcs::payment
