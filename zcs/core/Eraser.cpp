/*
 * Asks the erasure service about the player's erasure request or cancels it, and turns each reply
 * into one of two callbacks. Eraser only forwards to Impl, which sends the request under the
 * identity and sorts the reply by status code. Results are passed to postCallback instead of being
 * called in the response handler. Transport failures become ErrorNetworkFailure, while an
 * unexpected status or an unreadable body becomes ErrorOther.
 */
#include "zcs/core/Eraser.h"

#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Body.h"

namespace zcs {

namespace {

// Milliseconds of a required number member, as whole seconds.
int64_t secondsOf(const util::JSON& _reply, const char* _name)
{
    // Integer division drops the fraction: 1500 ms becomes 1 s.
    return _reply[_name].asNumber().i / 1000;
}

// Text that matches none of the four names gives NONE, the same state as having no request, and is
// not treated as an error.
Eraser::State stateOf(const std::string& _text)
{
    if (_text == "SCHEDULED")
        return Eraser::SCHEDULED;
    if (_text == "IN_PROGRESS")
        return Eraser::IN_PROGRESS;
    if (_text == "SUCCEEDED")
        return Eraser::SUCCEEDED;
    if (_text == "FAILED")
        return Eraser::FAILED;
    return Eraser::NONE;
}

} // namespace

class Eraser::Impl : public core::AsyncServiceBase {
public:
    explicit Impl(const std::shared_ptr<IdentitySessionBase>& _identity) : AsyncServiceBase("Eraser"), m_identity(_identity) {}

    ~Impl() override
    {
        // Both steps belong in this destructor: the response handlers capture this and use
        // m_identity, so they must be finished with before the members go.
        disconnectCallbacks();
        stopWorker();
    }

    void getErasureState(StateCallback _onSuccess, ErrorCallback _onError)
    {
        httpGet(
            m_identity, request("player"),
            [this, _onSuccess, _onError](const net::HttpResponse& _response) {
                if (_response.statusCode == 404) {
                    // A default Erasure carries state NONE and zero times, so the caller needs no
                    // separate case for a missing request.
                    postCallback([_onSuccess] { _onSuccess(Erasure()); });
                } else if (_response.statusCode == 200) {
                    try {
                        // Parsed before posting, so that a malformed body is caught here and
                        // reaches the error callback; the posted function only delivers the
                        // finished value.
                        const Erasure erasure = parseErasure(_response.body);
                        postCallback([_onSuccess, erasure] { _onSuccess(erasure); });
                    } catch (const util::JSON::JSONException& error) {
                        postError(_onError, ErrorOther, error.what());
                    }
                } else {
                    postError(_onError, ErrorOther, _response.body);
                }
            },
            networkFailure(_onError));
    }

    void cancelErasure(CancelCallback _onSuccess, ErrorCallback _onError)
    {
        lang::analytics::logEvent("gdpr_api", {{"gdpr_event", "erasure_canceled"}});
        httpPut(
            m_identity, request("player/cancel"),
            [this, _onSuccess, _onError](const net::HttpResponse& _response) {
                // A 204 carries no body, and the body of a 200 is not read, so the status alone
                // decides.
                if (_response.statusCode == 200 || _response.statusCode == 204)
                    postCallback([_onSuccess] { _onSuccess(); });
                else
                    postError(_onError, ErrorOther, _response.body);
            },
            networkFailure(_onError));
    }

private:
    static ServiceRequest request(const std::string& _path)
    {
        ServiceRequest request("erasure", "1", _path, true);
        request.setBody(JsonBody());
        return request;
    }

    // The callback and the message are copied into the posted function, because the response they
    // came from may be gone when it runs.
    void postError(const ErrorCallback& _onError, ErrorCode _code, const std::string& _message)
    {
        postCallback([_onError, _code, _message] { _onError(_code, _message); });
    }

    // Adapts the caller's callback to the one the HTTP layer expects. This is the only source of
    // ErrorNetworkFailure; a reply with a bad status has still reached the service and counts as
    // ErrorOther.
    core::ErrorCallback networkFailure(const ErrorCallback& _onError)
    {
        return [this, _onError](const net::HttpError& _error) { postError(_onError, ErrorNetworkFailure, _error.message); };
    }

    // Shared ownership keeps the identity alive at least as long as this service.
    std::shared_ptr<IdentitySessionBase> m_identity;
};

Eraser::Eraser(const std::shared_ptr<IdentitySessionBase>& _identity) : m_impl(std::make_unique<Impl>(_identity)) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
Eraser::~Eraser() = default;

void Eraser::getErasureState(StateCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->getErasureState(std::move(_onSuccess), std::move(_onError));
}

void Eraser::cancelErasure(CancelCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->cancelErasure(std::move(_onSuccess), std::move(_onError));
}

Eraser::Erasure Eraser::parseErasure(const std::string& _body)
{
    const util::JSON reply = util::JSON::parse(_body);
    // Checked first, so that a body such as an array is rejected before any member is looked up.
    reply.checkType(util::JSON::Object);
    Erasure erasure;
    const std::string& state = reply["state"].asString();
    erasure.created = secondsOf(reply, "created");
    erasure.lastModified = secondsOf(reply, "lastModified");
    erasure.scheduledErasure = secondsOf(reply, "scheduledErasure");
    erasure.state = stateOf(state);
    return erasure;
}

} // namespace zcs
