/*
 * Fetches a signed server time and carries it forward with the device's uptime. A sync sends a
 * request through the session, checks the status, the JSON and the signature in that order, and
 * only then stores the server time together with the uptime of that moment. Reads add the uptime
 * passed since then, so changing the device's wall clock does not move the result. The public
 * class only forwards to Impl, where a mutex guards the stored pair.
 */
#include "zcs/core/NetworkTime.h"

#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/Signing.h"

namespace zcs {

class NetworkTime::Impl : public core::AsyncServiceBase {
public:
    // The session must not be null: its client secret is read here and kept for checking later
    // answers.
    explicit Impl(const std::shared_ptr<IdentitySessionBase>& _session)
        : AsyncServiceBase("NetworkTime"), m_session(_session), m_secret(_session->getParameters().clientSecret)
    {
    }

    ~Impl() override
    {
        // Done here and not left to the base class: the response handler uses m_secret and m_mutex
        // through this, and members are destroyed before a base destructor runs.
        disconnectCallbacks();
        stopWorker();
    }

    void sync(SuccessCallback _onSuccess, ErrorCallback _onError)
    {
        const ServiceRequest request("session", "1", "time", true);
        auto fail = [this, _onError](int32_t _code, const std::string& _message) {
            if (_onError)
                postCallback([_onError, _code, _message] { _onError(_code, _message); });
        };
        httpGet(
            m_session, request,
            [this, _onSuccess, fail](const net::HttpResponse& _response) {
                if (_response.statusCode != 200) {
                    fail(500, "Failed to get network time: " + _response.body);
                    return;
                }
                int64_t time;
                std::string signature;
                try {
                    const NetworkTimeAnswer answer = readNetworkTimeAnswer(_response.body);
                    time = answer.time;
                    signature = answer.signature;
                } catch (const util::JSON::JSONException& error) {
                    fail(500, error.what());
                    return;
                }
                // The signature covers the decimal text of the seconds, before they are scaled to
                // milliseconds. Nothing is stored until it matches, so a refused answer leaves the
                // earlier time in place.
                if (!core::signaturesMatch(core::signWithSecret(m_secret, std::to_string(static_cast<uint64_t>(time))),
                                           signature)) {
                    fail(400, "Signature didn't match");
                    return;
                }
                {
                    // The lock ends with this block, before the success callback is posted, so it
                    // is not held while the host is told.
                    lang::MutexLock lock(m_mutex);
                    m_serverTimeAtSync = time * 1000;
                    m_uptimeAtSync = lang::uptimeMillis();
                }
                if (_onSuccess)
                    postCallback([_onSuccess, time] { _onSuccess(static_cast<uint64_t>(time)); });
            },
            [fail](const net::HttpError& _error) { fail(-1, _error.message); });
    }

    uint64_t getTime()
    {
        lang::MutexLock lock(m_mutex);
        if (m_serverTimeAtSync == 0)
            return 0;
        // Synced at 1700000000 s with uptime 5000 ms, a call at uptime 7500 gives (1700000000000 +
        // 7500 - 5000) / 1000 = 1700000002; the division drops the part second.
        return static_cast<uint64_t>((m_serverTimeAtSync + lang::uptimeMillis() - m_uptimeAtSync) / 1000);
    }

    bool isSynced()
    {
        lang::MutexLock lock(m_mutex);
        return m_serverTimeAtSync != 0;
    }

private:
    std::shared_ptr<IdentitySessionBase> m_session;
    // Guards the pair below, which a sync writes together.
    lang::Mutex m_mutex;
    int64_t m_serverTimeAtSync = 0;
    int64_t m_uptimeAtSync = 0;
    std::string m_secret;
};

NetworkTime::NetworkTime(const std::shared_ptr<IdentitySessionBase>& _session)
    : m_impl(std::make_unique<Impl>(_session))
{
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
NetworkTime::~NetworkTime() = default;

void NetworkTime::sync(SuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->sync(std::move(_onSuccess), std::move(_onError));
}

uint64_t NetworkTime::getTime() const
{
    return m_impl->getTime();
}

bool NetworkTime::isSynced() const
{
    return m_impl->isSynced();
}

NetworkTimeAnswer readNetworkTimeAnswer(const std::string& _body)
{
    const util::JSON answer = util::JSON::parse(_body);
    return {answer["time"].asNumber().i, answer["signature"].asString()};
}

} // namespace zcs
