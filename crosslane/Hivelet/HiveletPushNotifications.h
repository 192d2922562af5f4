#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Delegate.h"

#include <cstdint>
#include <string>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// Registers the device's push token with the backend, and withdraws it, with each
// call's outcome going to the delegates passed with it. A call made while another
// of its kind is out replaces that call's delegates: the first answer goes to the
// latest pair, and the pair is then forgotten.
class HiveletPushNotifications : public Service {
    KELVANE_SERVICE(HiveletPushNotifications, Service)

public:
    using SuccessDelegate = Delegate0<>;
    // The HTTP status and body of a refusal, 500 and the transport's message when
    // no answer came, or a cloud exception's code and message.
    using FailureDelegate = Delegate2<int32_t, const std::string&>;

    // Does nothing once initialised: a new token needs Destroy first.
    virtual void Initialise(const std::string& _deviceToken) = 0;
    virtual void Destroy() = 0;
    // Without Initialise nothing is sent and the delegates are forgotten.
    virtual void Register(const SuccessDelegate& _onSuccess, const FailureDelegate& _onFailure) = 0;
    virtual void Unregister(const SuccessDelegate& _onSuccess, const FailureDelegate& _onFailure) = 0;

protected:
    SuccessDelegate m_registerSuccess;
    FailureDelegate m_registerFailure;
    SuccessDelegate m_unregisterSuccess;
    FailureDelegate m_unregisterFailure;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
