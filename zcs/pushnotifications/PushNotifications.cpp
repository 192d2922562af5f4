/*
 * Posts a device's push token to the push2 service, or posts its withdrawal, through an
 * implementation that holds the identity and the token. Both operations take one path: the public
 * method forwards to Impl, which drops a call lacking a callback, builds the request and hands it
 * to send. There the HTTP result becomes a posted success or error callback.
 */
#include "zcs/pushnotifications/PushNotifications.h"

#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Body.h"
#include "zcs/core/Exception.h"

namespace zcs {

class PushNotifications::Impl : public core::AsyncServiceBase {
public:
    Impl(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _messageToken)
        : AsyncServiceBase("PushNotifications"), m_identity(_identity), m_messageToken(_messageToken)
    {
    }

    ~Impl() override
    {
        // Done here rather than left to the base class: the handlers made in send capture this,
        // and the members go as soon as this body ends.
        disconnectCallbacks();
        stopWorker();
    }

    void registerDevice(const SuccessCallback& _onSuccess, const ErrorCallback& _onError)
    {
        if (!_onSuccess || !_onError)
            return;
        // An exception from building or sending the request is reported through _onError instead
        // of reaching the caller.
        try {
            util::JSON body(util::JSON::Object);
            body["messageToken"] = m_messageToken;
            body["type"] = "APNS";
            ServiceRequest request("push2", "1", "devices/register", true);
            request.setBody(JsonBody(body));
            send(request, _onSuccess, _onError);
        } catch (const Exception& error) {
            // Copied out because the posted lambda may run after the caught exception is gone.
            const int32_t code = error.getCode();
            const std::string message = error.what();
            postCallback([_onError, code, message] { _onError(code, message); });
        }
    }

    void unregisterDevice(const SuccessCallback& _onSuccess, const ErrorCallback& _onError)
    {
        if (!_onSuccess || !_onError)
            return;
        send(ServiceRequest("push2", "1", "devices/unregister", true), _onSuccess, _onError);
    }

private:
    void send(const ServiceRequest& _request, const SuccessCallback& _onSuccess, const ErrorCallback& _onError)
    {
        httpPost(
            m_identity, _request,
            [this, _onSuccess, _onError](const net::HttpResponse& _response) {
                // Other success statuses count as refusals too: a 204 reaches _onError as 204 with
                // its body.
                if (_response.statusCode == 200) {
                    postCallback(_onSuccess);
                    return;
                }
                const int32_t status = _response.statusCode;
                const std::string body = _response.body;
                postCallback([_onError, status, body] { _onError(status, body); });
            },
            [this, _onError](const net::HttpError& _error) {
                const std::string message = _error.message;
                postCallback([_onError, message] { _onError(500, message); });
            });
    }

    std::shared_ptr<IdentitySessionBase> m_identity;
    std::string m_messageToken;
};

PushNotifications::PushNotifications(const std::shared_ptr<IdentitySessionBase>& _identity,
                                     const std::string& _messageToken)
{
    // Checked before Impl exists, so send can pass m_identity on without testing it.
    if (!_identity)
        throw Exception("PushNotifications: Identity is null.");
    m_impl = std::make_unique<Impl>(_identity, _messageToken);
}

PushNotifications::~PushNotifications() = default;

void PushNotifications::registerDevice(SuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->registerDevice(_onSuccess, _onError);
}

void PushNotifications::unregisterDevice(SuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->unregisterDevice(_onSuccess, _onError);
}

} // namespace zcs
