/*
 * Sends purchases to the payment broker one at a time and turns each reply into a verdict for the
 * transaction's completion. A validation is posted at once when idle is set, else it joins the
 * deferred queue. The reply handler frees the slot, posts the verdict to the host and then posts
 * the next queued request. The handler and the requests share a State, which the requests reach
 * only through a weak reference, so a late reply finds either a live State or nothing. The readers
 * at the end pull the receipt and voucher fields out of the broker's JSON.
 */
#include "zcs/payment/CloudPurchaseHandler.h"

#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Body.h"
#include "zcs/core/Log.h"
#include "zcs/payment/PaymentAnswers.h"
#include "zcs/payment/PaymentTransaction.h"

#include <deque>
#include <optional>
#include <utility>

namespace zcs::payment {

namespace {

const char* const kCloudPurchaseHandlerTag = "Payment/CloudPurchaseHandler";
constexpr int32_t kTimeoutMillis = 5000;
// Matching one of these only adds a warning to the log; the verdict is the same as for a state
// found nowhere in this file.
const char* const kObsoleteStates[] = {"Initialized", "PendingFailed", "PendingConfirmed", "New",
                                       "Started",     "Pending",       "Undelivered"};

// Only the four states tested first settle a purchase. Any other text defers it: "Pending" is
// logged and deferred, while an unlisted or empty state is deferred without a log line. The
// comparison is exact, so "purchased" in lower case would defer too.
TransactionStatus verdictOf(const std::string& _receiptState)
{
    if (_receiptState == "Purchased")
        return TRANSACTION_VALID;
    if (_receiptState == "Failed")
        return TRANSACTION_INVALID;
    if (_receiptState == "Expired")
        return TRANSACTION_EXPIRED;
    if (_receiptState == "Cancelled")
        return TRANSACTION_CANCELLED;
    for (const char* obsolete : kObsoleteStates) {
        if (_receiptState == obsolete) {
            TARNEL_LOG(kCloudPurchaseHandlerTag, lang::log::Warning, "Obsolete receipt status = %s", _receiptState.c_str());
            break;
        }
    }
    return TRANSACTION_DEFERRED;
}

// The member when it is an object; null otherwise.
const util::JSON* objectMember(const util::JSON& _value, const char* _name)
{
    const util::JSON* member = _value.find(_name);
    return member != nullptr && member->getType() == util::JSON::Object ? member : nullptr;
}

} // namespace

// The part of the handler that requests in flight may still refer to. The lock guards idle and
// deferred, which are touched by callers of validate and by the service's worker. The slot is
// taken, with idle false, from the moment a request is chosen until its reply arrives.
struct CloudPurchaseHandler::State {
    using Request = std::pair<std::shared_ptr<PaymentTransaction>, Completion>;

    std::shared_ptr<IdentitySessionBase> identity;
    core::AsyncServiceBase* service = nullptr;
    lang::Mutex lock;
    bool idle = true;
    std::deque<Request> deferred;
    bool disposed = false; // host thread only

    // Runs the job on the host's thread while the handler lives.
    static void onHost(const std::weak_ptr<State>& _state, core::AsyncServiceBase* _service,
                       std::function<void(State&)> _job)
    {
        _service->postCallback([_state, job = std::move(_job)] {
            // The strong reference lasts through the job, so a completion that destroys the
            // handler does not free the State while it is being used.
            const std::shared_ptr<State> state = _state.lock();
            if (state && !state->disposed)
                job(*state);
        });
    }

    // Sends one broker request for the transaction.
    void post(const std::shared_ptr<PaymentTransaction>& _transaction, const Completion& _completion)
    {
        util::JSON body(util::JSON::Object);
        body["productToken"] = util::JSON(_transaction->getProduct().getProductToken());
        body["provider"] = util::JSON(_transaction->getProvider());
        // The reference points into body, so no other key is added to body while the receipt is
        // being filled.
        util::JSON& receipt = body["providerReceipt"];
        receipt = util::JSON(util::JSON::Object);
        for (const auto& [name, value] : _transaction->getReceiptData())
            receipt[name] = util::JSON(value);
        ServiceRequest request("wallet", "3.0", "paymentBroker/purchase", false);
        request.setTimeout(kTimeoutMillis);
        request.setBody(JsonBody(body));
        // The reply comes on the worker and may find the handler gone.
        const std::weak_ptr<State> weak = weakSelf;
        // The callbacks take the service pointer and the weak reference separately, so a pending
        // request never keeps the State alive.
        core::AsyncServiceBase* sender = service;
        service->httpPost(
            identity, request,
            [weak, sender, _transaction, _completion](const net::HttpResponse& _response) {
                util::JSON json;
                // After a parse failure json keeps its default value and the status is still
                // passed on. A 200 reply with a broken body therefore yields no receipt, and the
                // purchase is deferred instead of refused.
                try {
                    json = util::JSON::parse(_response.body);
                } catch (const util::JSON::JSONException& error) {
                    TARNEL_LOG(kCloudPurchaseHandlerTag, lang::log::Error, "response JSON parsing failed: '%s'", error.what());
                }
                replied(weak, sender, _response.statusCode, json, _transaction, _completion);
            },
            [weak, sender, _transaction, _completion](const net::HttpError&) {
                // No HTTP status exists here, so 500 stands in: anything but 200 makes
                // requestFinished skip the body and defer.
                replied(weak, sender, 500, util::JSON(), _transaction, _completion);
            });
    }

    // On the worker: the verdict goes to the host first, then the next request.
    static void replied(const std::weak_ptr<State>& _weak, core::AsyncServiceBase* _service, int _status,
                        const util::JSON& _json, const std::shared_ptr<PaymentTransaction>& _transaction,
                        const Completion& _completion)
    {
        // Holding the State from here on keeps its lock and queue valid even if the handler is
        // destroyed on the host's thread meanwhile.
        const std::shared_ptr<State> state = _weak.lock();
        if (!state)
            return;
        {
            // The guard ends with this block because validateNextDeferredRequest takes the same
            // lock again.
            lang::MutexLock guard(state->lock);
            state->idle = true;
        }
        onHost(_weak, _service, [_status, _json, _transaction, _completion](State&) {
            requestFinished(_status, _json, _transaction, _completion);
        });
        state->validateNextDeferredRequest();
    }

    // Taking the request and clearing idle happen under one lock, so two threads cannot both claim
    // the slot. With A, B and C validated in a row, A is sent directly and B and C are queued; A's
    // reply sets idle, B is popped and idle cleared, and C stays queued until B's reply.
    void validateNextDeferredRequest()
    {
        std::optional<Request> next;
        {
            lang::MutexLock guard(lock);
            if (deferred.empty() || !idle)
                return;
            next = std::move(deferred.front());
            deferred.pop_front();
            idle = false;
        }
        // Going through the host puts the sending behind the disposed check, so a request popped
        // just before the handler's destruction is not sent.
        onHost(weakSelf, service, [next = std::move(*next)](State& _state) { _state.post(next.first, next.second); });
    }

    // Weak, since an owning pointer to itself would keep the State alive for ever.
    std::weak_ptr<State> weakSelf;
};

CloudPurchaseHandler::CloudPurchaseHandler(const std::shared_ptr<IdentitySessionBase>& _identity,
                                           core::AsyncServiceBase* _service)
    : m_state(std::make_shared<State>())
{
    m_state->identity = _identity;
    m_state->service = _service;
    // Can only be set once make_shared has returned, and must be set before the first validate,
    // because post and validateNextDeferredRequest hand it to their callbacks.
    m_state->weakSelf = m_state;
}

// A reply running on the worker may hold the State a little longer than the handler does. The flag
// then stops jobs already posted to the host, and the emptied queue leaves that reply nothing to
// send. The guard is released before m_state itself is destroyed.
CloudPurchaseHandler::~CloudPurchaseHandler()
{
    lang::MutexLock guard(m_state->lock);
    m_state->disposed = true;
    m_state->deferred.clear();
}

// The idle test and its clearing share one lock, so of several threads calling at once only one
// sends; the others leave their request for a later reply to pick up.
void CloudPurchaseHandler::validate(const std::shared_ptr<PaymentTransaction>& _transaction, Completion _completion)
{
    {
        lang::MutexLock guard(m_state->lock);
        if (!m_state->idle) {
            m_state->deferred.emplace_back(_transaction, std::move(_completion));
            return;
        }
        m_state->idle = false;
    }
    // Sent without the lock: the reply's thread takes it while the request holds its own.
    m_state->post(_transaction, _completion);
}

void CloudPurchaseHandler::requestFinished(int _status, const util::JSON& _response,
                                           const std::shared_ptr<PaymentTransaction>& _transaction,
                                           const Completion& _completion)
{
    ZCS_LOG(kCloudPurchaseHandlerTag, "Request finished: Status = %d", _status);
    std::string receiptState;
    TransactionStatus verdict = TRANSACTION_DEFERRED;
    if (_status == 200) {
        const PurchaseValidation validation = readPurchaseValidation(_response);
        receiptState = validation.receiptState;
        // Without a receipt object the verdict stays deferred, even with status 200. For example,
        // a receipt with status "Purchased" gives TRANSACTION_VALID, while an answer holding only
        // a voucher defers but still passes on the voucher's id.
        if (objectMember(_response, "receipt") != nullptr) {
            ZCS_LOG(kCloudPurchaseHandlerTag, "Receipt status: %s", receiptState.c_str());
            verdict = verdictOf(receiptState);
        }
        // Both ids are stored before the completion runs, so it can already read them from the
        // transaction. An id missing from the answer leaves the transaction's own value as it was.
        if (validation.receiptId)
            _transaction->setReceiptId(*validation.receiptId);
        if (validation.voucherId)
            _transaction->setVoucherId(*validation.voucherId);
    }
    _completion(_transaction, verdict);

    // Built after the completion, so the ids reported are those the transaction holds by then. The
    // receipt status is empty for any reply other than 200.
    const std::map<std::string, std::string> parameters = {
        {"action", "payment_broker_purchase_request_completed"},
        {"http_status", std::to_string(_status)},
        {"receipt_id", _transaction->getReceiptId()},
        {"voucher_id", _transaction->getVoucherId().empty() ? "not available" : _transaction->getVoucherId()},
        {"provider_id", _transaction->getProduct().getStoreProductId()},
        {"provider_name", _transaction->getProvider()},
        {"receipt_status", receiptState},
        {"transaction_id", _transaction->getPurchaseId()},
    };
    lang::analytics::logEvent("wallet_purchase_flow", parameters);
    // The map iterates in key order, so the line starts with "[action] =
    // payment_broker_purchase_request_completed; [http_status] = 200; " for a normal reply.
    std::string line;
    for (const auto& [name, value] : parameters)
        line += "[" + name + "] = " + value + "; ";
    ZCS_LOG(kCloudPurchaseHandlerTag, "Event: %s", line.c_str());
}

// Receipt and voucher are read independently, and a field that is not found just stays unset, so a
// partial answer still gives what it has.
PurchaseValidation readPurchaseValidation(const util::JSON& _answer)
{
    PurchaseValidation validation;
    if (const util::JSON* receipt = objectMember(_answer, "receipt")) {
        if (const std::string* state = receipt->findString("status"))
            validation.receiptState = *state;
        if (const std::string* receiptId = receipt->findString("receiptId"))
            validation.receiptId = *receiptId;
    }
    if (const util::JSON* voucher = objectMember(_answer, "voucher")) {
        if (const std::string* voucherId = voucher->findString("id"))
            validation.voucherId = *voucherId;
    }
    return validation;
}

// Nothing is caught here, so text that is not JSON ends in the parser's exception.
PurchaseValidation readPurchaseValidation(const std::string& _body)
{
    return readPurchaseValidation(util::JSON::parse(_body));
}

} // namespace zcs::payment
