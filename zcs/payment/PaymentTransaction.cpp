/*
 * Holds one purchase while it runs, asks for its validation again after a delay, and turns it into
 * JSON. startTimer connects the transaction's own event to timeout and queues that event; when it
 * fires, timeout hands the transaction back to the listener. toJSON only reads the fields and
 * leaves out the voucher id and the reported flag.
 */
#include "zcs/payment/PaymentTransaction.h"

#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/pf/UUID.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/Log.h"

namespace zcs::payment {

namespace {

const char* const kPaymentTransactionTag = "Payment/PaymentTransaction";

} // namespace

PaymentTransaction::PaymentTransaction(PaymentTransactionListener* _listener, const std::string& _provider,
                                       const Payment::Product& _product)
    : m_timerEvent("PaymentTransactionTimer"), m_listener(_listener), m_id(pf::UUID().toString()),
      m_provider(_provider), m_product(_product)
{
    ZCS_LOG(kPaymentTransactionTag, "PaymentTransaction()");
}

PaymentTransaction::~PaymentTransaction()
{
    ZCS_LOG(kPaymentTransactionTag, "~PaymentTransaction()");
}

void PaymentTransaction::startTimer(float _seconds)
{
    ZCS_LOG(kPaymentTransactionTag, "startTimer(%f)", _seconds);
    lang::event::EventProcessor& processor = lang::event::EventProcessor::getDefault();
    // The link is the transaction's own, so a firing after it is gone reaches nobody.
    m_timerLink = processor.doListen(m_timerEvent, [this] { timeout(); });
    processor.enqueue(0, _seconds, m_timerEvent);
}

void PaymentTransaction::timeout()
{
    ZCS_LOG(kPaymentTransactionTag, "timeout()");
    // shared_from_this needs a shared_ptr that already owns the transaction; the pointer made here
    // keeps it alive through the call.
    m_listener->verifyTransaction(shared_from_this());
}

util::JSON PaymentTransaction::toJSON() const
{
    util::JSON json(util::JSON::Object);
    json["id"] = util::JSON(m_id);
    json["provider"] = util::JSON(m_provider);
    // A string holding JSON, not a nested object, so a reader has to parse it a second time.
    json["product"] = util::JSON(m_product.toJSON());
    json["receiptId"] = util::JSON(m_receiptId);
    json["status"] = util::JSON(util::detail::json_number::fromInteger(m_status));
    json["purchaseId"] = util::JSON(m_purchaseId);
    util::JSON& receipt = json["receipt"];
    receipt["id"] = util::JSON(m_receiptId);
    util::JSON& data = receipt["data"];
    // Set before the loop, so a transaction without receipt data still writes an empty object.
    data = util::JSON(util::JSON::Object);
    for (const auto& [name, value] : m_receiptData)
        data[name] = util::JSON(value);
    return json;
}

} // namespace zcs::payment
