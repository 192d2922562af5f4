/*
 * Reads and consumes a player's vouchers over HTTP and keeps a registry record of ids whose
 * consumption is unsettled. Wallet forwards requests to a shared Impl; replies arrive on a worker
 * and are posted to the host thread, where parseContent and readVouchers can replace the voucher
 * list. A consume claims its id, then is sent or joins the line, and the end of one consume
 * request lets the next go. A lock guards the claims, the line and the idle flag. Consuming does
 * not touch the registry record: callers add and remove ids themselves, and readVouchers leaves
 * recorded ids out of the list.
 */
#include "zcs/payment/Wallet.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/util/JSON.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Body.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"
#include "zcs/payment/HostBound.h"
#include "zcs/payment/PaymentAnswers.h"

#include <algorithm>
#include <deque>
#include <set>

namespace zcs {

namespace {

const char* const kWalletTag = "Payment/Wallet";
const char* const kWalletRegistryKey = "com.zumel.wallet";
const char* const kRecoveryKey = "recovery";
// Changing this number drops the ids in existing records: they read as empty and the next write
// replaces them.
const int64_t kRecoveryVersion = 1;
// Seconds before a consume the backend could not handle goes out again.
constexpr float kWalletRetryDelay = 30.0f;
// Serves both as the code handed to error callbacks and as the code of the exception parseContent
// throws.
constexpr int kParseError = -4;

// The member as an object, replacing whatever else it held.
util::JSON& objectMember(util::JSON& _parent, const char* _name)
{
    util::JSON& member = _parent[_name];
    if (member.getType() != util::JSON::Object)
        member = util::JSON(util::JSON::Object);
    return member;
}

// A record with no numeric version counts as one of another version.
bool isCurrentVersion(const util::JSON& _recovery)
{
    const util::JSON* version = _recovery.find("version", util::JSON::Number);
    return version != nullptr && version->asNumber().i == kRecoveryVersion;
}

// The ids of the recovery record; empty unless it is of the current version. The
// registry is a file of ours but may be damaged: elements that are not texts are
// no ids and are left out.
std::vector<std::string> readRecoveryData()
{
    util::RegistryAccessor accessor;
    const util::JSON* wallet = util::RegistryAccessor::getRegistry().find(kWalletRegistryKey, util::JSON::Object);
    const util::JSON* recovery = wallet != nullptr ? wallet->find(kRecoveryKey, util::JSON::Object) : nullptr;
    if (recovery == nullptr)
        return {};
    ZCS_LOG(kWalletTag, "existing recovery data: '%s'", recovery->toString(0).c_str());
    const util::JSON* consume = recovery->find("consume", util::JSON::Array);
    if (!isCurrentVersion(*recovery) || consume == nullptr)
        return {};
    std::vector<std::string> ids;
    for (const util::JSON& element : consume->asArray()) {
        if (element.getType() == util::JSON::String)
            ids.push_back(element.asString());
        else
            ZCS_LOG(kWalletTag, "recovery data: skipping an id of type %s", util::JSON::typeName(element.getType()));
    }
    return ids;
}

// Replaces the id list and keeps the registry's other members. Anything on the path that is not an
// object is replaced by one, and a record of another version is started afresh. The list comes
// from readRecoveryData, so damaged elements vanish here: saving "b" into ["a", 7] writes ["a",
// "b"].
void writeRecoveryData(const std::vector<std::string>& _ids)
{
    ZCS_LOG(kWalletTag, "writeRecoveryData");
    util::RegistryAccessor accessor;
    util::JSON& registry = util::RegistryAccessor::getRegistry();
    if (registry.getType() != util::JSON::Object)
        registry = util::JSON(util::JSON::Object);
    util::JSON& recovery = objectMember(objectMember(registry, kWalletRegistryKey), kRecoveryKey);
    if (!isCurrentVersion(recovery))
        recovery = util::JSON(util::JSON::Object);
    util::JSON::array_t consume;
    for (const std::string& id : _ids)
        consume.emplace_back(id);
    recovery["version"] = util::JSON(kRecoveryVersion);
    recovery["consume"] = util::JSON(std::move(consume));
}

// The code of a consume refused with the status (201 to 406).
int refusalCode(int _status)
{
    // Only these two statuses have codes of their own; another one in the range, such as 404,
    // gives -1.
    if (_status == 403)
        return -5;
    if (_status == 406)
        return -2;
    return -1;
}

} // namespace

// Must be owned by a shared_ptr, because requests and delayed retries reach it through
// weak_from_this. Callbacks that find it gone do nothing.
class Wallet::Impl : public std::enable_shared_from_this<Wallet::Impl> {
public:
    Impl(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _provider,
         core::AsyncServiceBase& _service)
        : m_provider(_provider), m_identity(_identity), m_service(_service)
    {
    }

    // Fetches do not use the consume line: one can be in flight beside a consume or another fetch,
    // and the reply handled last decides the list.
    void fetch(FetchCallback _onSuccess, ErrorCallback _onError)
    {
        ServiceRequest request("wallet", "3.0", "state", false);
        request.addParameter({"provider", m_provider});
        ZCS_LOG(kWalletTag, "state request");
        const payment::HostBound<Impl> bound = host();
        m_service.httpGet(
            m_identity, request,
            [bound, _onSuccess, _onError](const net::HttpResponse& _response) {
                ZCS_LOG(kWalletTag, "state request CompletionCallback");
                // The body is copied because the task runs on the host thread, apart from the
                // worker's handler that was lent the response.
                bound.post([bound, _onSuccess, _onError, body = _response.body](Impl& _impl) {
                    try {
                        _impl.parseContent(body);
                    } catch (const Exception& error) {
                        if (_onError)
                            bound.post([_onError, message = std::string(error.what())](Impl&) {
                                _onError(kParseError, message);
                            });
                        return;
                    }
                    // The callback gets a task of its own, outside the try block, so an exception
                    // it throws is not taken for a parse error. It receives the list as it stands
                    // when that task runs.
                    if (_onSuccess)
                        bound.post([_onSuccess](Impl& _held) { _onSuccess(_held.m_vouchers); });
                });
            },
            [bound, _onError](const net::HttpError& _error) {
                ZCS_LOG(kWalletTag, "state request FailureCallback");
                // 500 is the wallet's own code for a state request that failed, not a status read
                // from a reply.
                if (_onError)
                    bound.post([_onError, message = _error.message](Impl&) { _onError(500, message); });
            });
    }

    bool consume(const std::string& _voucherId, ConsumeCallback _onSuccess, ErrorCallback _onError)
    {
        {
            lang::MutexLock lock(m_requestLock);
            // Inserting is test and claim in one step: of two calls with the same id, only the
            // first sees true in second. The claim stays through waiting, sending and retries, and
            // settleWithError is what lifts it.
            if (!m_claimed.insert(_voucherId).second) {
                ZCS_LOG(kWalletTag, "consume refused, already under way or done: %s", _voucherId.c_str());
                return false;
            }
        }
        enqueue(_voucherId, std::move(_onSuccess), std::move(_onError));
        return true;
    }

    // Sends at once when no consume is in flight, else waits in line.
    void enqueue(const std::string& _voucherId, ConsumeCallback _onSuccess, ErrorCallback _onError)
    {
        // The idle test and the taking of the slot share one lock, so two callers cannot both find
        // it free and send two requests.
        lang::MutexLock lock(m_requestLock);
        if (!m_idle) {
            m_deferred.push_back({std::move(_onSuccess), std::move(_onError), _voucherId});
            return;
        }
        m_idle = false;
        post(_voucherId, _onSuccess, _onError);
    }

    const VoucherList& getVouchers() const { return m_vouchers; }
    const std::string& getProvider() const { return m_provider; }

private:
    struct Deferred {
        ConsumeCallback onSuccess;
        ErrorCallback onError;
        std::string voucherId;
    };

    // Holds the Impl weakly, so a request in flight does not keep a destroyed wallet's state
    // alive.
    payment::HostBound<Impl> host() { return {&m_service, weak_from_this()}; }

    // Sends one consume request. The caller must already have set m_idle to false; the completion
    // handlers set it back.
    void post(const std::string& _voucherId, const ConsumeCallback& _onSuccess, const ErrorCallback& _onError)
    {
        util::JSON body(util::JSON::Object);
        body["id"] = util::JSON(_voucherId);
        body["provider"] = util::JSON(m_provider);
        ServiceRequest request("wallet", "3.0", "consume", false);
        request.setBody(JsonBody(body));
        ZCS_LOG(kWalletTag, "consume request");
        const payment::HostBound<Impl> bound = host();
        const std::weak_ptr<Impl> weak = weak_from_this();
        m_service.httpPost(
            m_identity, request,
            [bound, weak, _voucherId, _onSuccess, _onError](const net::HttpResponse& _response) {
                // The slot is freed before the host task is posted, so that
                // processNextDeferredRequest can find it idle at the end of that task.
                if (!setIdle(weak))
                    return;
                bound.post([_voucherId, _onSuccess, _onError, status = _response.statusCode,
                            body = _response.body](Impl& _impl) {
                    _impl.consumeReplied(_voucherId, _onSuccess, _onError, status, body);
                    // Runs whatever the outcome was, a refusal or a scheduled retry included;
                    // otherwise the waiting consumes would stay in line.
                    _impl.processNextDeferredRequest();
                });
            },
            [bound, weak, _voucherId, _onError](const net::HttpError&) {
                if (!setIdle(weak))
                    return;
                // A failed request is settled with -1 and the voucher id as message, not retried
                // as an unhandled status is.
                bound.post([_voucherId, _onError](Impl& _impl) {
                    _impl.settleWithError(_voucherId, _onError, -1, _voucherId);
                    _impl.processNextDeferredRequest();
                });
            });
    }

    // On the worker: the request has ended. False when the wallet is gone.
    static bool setIdle(const std::weak_ptr<Impl>& _weak)
    {
        // Declared before the lock, so the mutex is released before this reference goes, even if
        // it is the last one to the Impl.
        const std::shared_ptr<Impl> impl = _weak.lock();
        if (!impl)
            return false;
        lang::MutexLock lock(impl->m_requestLock);
        impl->m_idle = true;
        return true;
    }

    void consumeReplied(const std::string& _voucherId, const ConsumeCallback& _onSuccess,
                        const ErrorCallback& _onError, int _status, const std::string& _body)
    {
        // 200 to 406 is a final answer, so 404 is settled as an error, while 500 or 407 leads to a
        // retry.
        if (_status < 200 || _status > 406) {
            // The backend could not handle it: the same consume again later, without limit.
            TARNEL_LOG(kWalletTag, lang::log::Warning, "consume of %s answered %d, retrying", _voucherId.c_str(), _status);
            // The retry calls enqueue and not consume, which would refuse the id as still claimed.
            // The slot is not held meanwhile: with A, B and C asked for and A answered 500, B goes
            // out now, and A joins the line behind C if B is still in flight 30 seconds later.
            m_service.postCallbackDelayed(
                [weak = weak_from_this(), _voucherId, _onSuccess, _onError] {
                    if (const std::shared_ptr<Impl> impl = weak.lock())
                        impl->enqueue(_voucherId, _onSuccess, _onError);
                },
                kWalletRetryDelay);
            return;
        }
        if (_status != 200) {
            settleWithError(_voucherId, _onError, refusalCode(_status), _body);
            return;
        }
        try {
            parseContent(_body);
        } catch (const Exception& error) {
            // A 200 whose body cannot be read is reported as -4 and also lifts the claim on the
            // id.
            settleWithError(_voucherId, _onError, kParseError, error.what());
            return;
        }
        // The id stays in m_claimed, so a later consume of the same voucher returns false.
        if (_onSuccess)
            host().post([_onSuccess, _voucherId](Impl& _impl) { _onSuccess(_voucherId, _impl.m_vouchers); });
    }

    // A consume that ended without success may be asked for again.
    void settleWithError(const std::string& _voucherId, const ErrorCallback& _onError, int _code,
                         const std::string& _message)
    {
        {
            // The claim is lifted before the callback is posted, so the callback may itself ask
            // for the same voucher again.
            lang::MutexLock lock(m_requestLock);
            m_claimed.erase(_voucherId);
        }
        if (_onError)
            host().post([_onError, _code, _message](Impl&) { _onError(_code, _message); });
    }

    void processNextDeferredRequest()
    {
        lang::MutexLock lock(m_requestLock);
        // The slot may be taken already by an enqueue that came between setIdle and this call.
        // That request's own end calls here again, so the line still moves.
        if (m_deferred.empty() || !m_idle)
            return;
        Deferred next = std::move(m_deferred.front());
        m_deferred.pop_front();
        // Taken now, before the posted task sends, so an enqueue in between waits in line and does
        // not start a second request.
        m_idle = false;
        host().post([next = std::move(next)](Impl& _impl) { _impl.post(next.voucherId, next.onSuccess, next.onError); });
    }

    // Replaces the list when the body holds a "vouchers" array; throws zcs::Exception
    // (-4) for a body it cannot read, keeping the vouchers read before the fault.
    void parseContent(const std::string& _body)
    {
        try {
            // The record is read anew for each reply, so an id saved while the request was under
            // way is left out too.
            payment::readVouchers(_body, readRecoveryData(), m_vouchers);
        } catch (const util::JSON::JSONException& error) {
            ZCS_LOG(kWalletTag, "Response JSON parsing failed - %s", error.what());
            throw Exception(std::string("Response JSON parsing failed: ") + error.what(), kParseError);
        }
    }

    // Not covered by m_requestLock: read and replaced on the host thread only.
    VoucherList m_vouchers;
    std::string m_provider;
    std::shared_ptr<IdentitySessionBase> m_identity;
    // A plain reference, used for requests and for delayed retries.
    core::AsyncServiceBase& m_service;
    // Guards m_idle, m_deferred and m_claimed, which the worker, the host and callers of consume
    // share.
    lang::Mutex m_requestLock;
    // False from the moment a consume is chosen for sending until its request has ended.
    bool m_idle = true;
    std::deque<Deferred> m_deferred;
    // Ids whose consume is under way or succeeded.
    std::set<std::string> m_claimed;
};

Wallet::Wallet(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _provider,
               core::AsyncServiceBase& _service)
    : m_impl(std::make_shared<Impl>(_identity, _provider, _service))
{
}

// Drops the lasting reference to the Impl; a retry still pending then finds its weak pointer empty
// and sends nothing.
Wallet::~Wallet() = default;

void Wallet::fetch(FetchCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->fetch(std::move(_onSuccess), std::move(_onError));
}

bool Wallet::consume(const std::string& _voucherId, ConsumeCallback _onSuccess, ErrorCallback _onError)
{
    return m_impl->consume(_voucherId, std::move(_onSuccess), std::move(_onError));
}

const Wallet::VoucherList& Wallet::getVouchers() const
{
    return m_impl->getVouchers();
}

const std::string& Wallet::getProvider() const
{
    return m_impl->getProvider();
}

std::vector<std::string> Wallet::getUnconsumedVouchers() const
{
    std::vector<std::string> ids = readRecoveryData();
    // An empty text in a damaged record passes readRecoveryData, which checks only the type, so it
    // is removed here.
    std::erase(ids, std::string());
    return ids;
}

void Wallet::saveUnconsumedVoucher(const std::string& _voucherId)
{
    ZCS_LOG(kWalletTag, "Saving voucher to recovery - %s", _voucherId.c_str());
    util::RegistryAccessor accessor; // one read and write
    std::vector<std::string> ids = readRecoveryData();
    // Keeps ids unique and spares a write when nothing would change.
    if (std::find(ids.begin(), ids.end(), _voucherId) != ids.end())
        return;
    ids.push_back(_voucherId);
    writeRecoveryData(ids);
}

void Wallet::removeUnconsumedVoucher(const std::string& _voucherId)
{
    ZCS_LOG(kWalletTag, "Removing voucher from recovery - %s", _voucherId.c_str());
    // Spans the read and the write, as in saveUnconsumedVoucher.
    util::RegistryAccessor accessor;
    std::vector<std::string> ids = readRecoveryData();
    const auto found = std::find(ids.begin(), ids.end(), _voucherId);
    if (found == ids.end())
        return;
    // One erase is enough, since saveUnconsumedVoucher never adds an id twice.
    ids.erase(found);
    writeRecoveryData(ids);
}

namespace payment {

// Returns false and leaves the list alone when the body has no "vouchers" array; true means the
// list was rebuilt, possibly empty.
bool readVouchers(const std::string& _body, const std::vector<std::string>& _skipped,
                  std::vector<Payment::Voucher>& _vouchers)
{
    const util::JSON root = util::JSON::parse(_body);
    const util::JSON* vouchers = root.find("vouchers", util::JSON::Array);
    if (vouchers == nullptr)
        return false;
    // Cleared only after the body has parsed, so unreadable text keeps the old list. If reading
    // the third element throws, the first two are already in the new one.
    _vouchers.clear();
    for (const util::JSON& element : vouchers->asArray()) {
        const std::string* id = element.findString("id");
        // An element without an id could not be consumed, so it is passed over like a recorded
        // one, without failing the reply.
        if (id == nullptr || std::find(_skipped.begin(), _skipped.end(), *id) != _skipped.end())
            continue;
        // These two members are read with no default, unlike the ones below, which fall back to
        // false, an empty text, OTHER or 0.
        const std::string& productId = element["productId"].asString();
        const bool consumable = element["consumable"].asBool();
        const util::JSON* subscription = element.find("subscription", util::JSON::Bool);
        // Only an object is accepted, and its text is written out again by toString, so the
        // Voucher constructor gets valid JSON or an empty text.
        const util::JSON* clientData = element.find("clientData", util::JSON::Object);
        const std::string* sourceType = element.findString("sourceType");
        const std::string* sourceId = element.findString("sourceId");
        const util::JSON* expires = element.find("expires", util::JSON::Number);
        _vouchers.emplace_back(*id, productId, consumable, subscription != nullptr && subscription->asBool(),
                               clientData != nullptr ? clientData->toString(0) : std::string(),
                               sourceType != nullptr ? Payment::Voucher::sourceTypeFromString(*sourceType)
                                                     : Payment::Voucher::OTHER,
                               sourceId != nullptr ? *sourceId : std::string(),
                               expires != nullptr ? expires->asNumber().i : 0);
    }
    return true;
}

} // namespace payment

} // namespace zcs
