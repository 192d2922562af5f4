/*
 * Sends the registration and withdrawal of a device token through one cloud push object, which
 * Initialise makes from the platform's identity, so SetSession has to come first. Register and
 * Unregister keep the caller's delegates in members and give the cloud lambdas that capture only
 * this object. The matching handler then passes the answer to whichever delegates are stored when
 * it arrives.
 */
#include "crosslane/Hivelet/HiveletPushNotificationsCpp.h"

#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "zcs/pushnotifications/PushNotifications.h"
#include "zcs/session/Session.h"

#include <exception>

namespace Kelvane::Crosslane_Legacy::Hivelet {

HiveletPushNotificationsCpp::HiveletPushNotificationsCpp() = default;

// The cloud object goes first, so none of its answers reaches this object.
HiveletPushNotificationsCpp::~HiveletPushNotificationsCpp() = default;

void HiveletPushNotificationsCpp::Initialise(const std::string& _deviceToken)
{
    if (m_push)
        return;
    const std::shared_ptr<zcs::Session> identity = HiveletPlatformCpp::GetIdentity();
    // Nothing is reported, but m_push stays empty, so Initialise can be called again once there is
    // a session.
    if (!identity)
        return;
    try {
        // Bound to the identity of this moment: after a later SetSession, Destroy and a new
        // Initialise are needed to take up the new one.
        m_push = std::make_unique<zcs::PushNotifications>(identity, _deviceToken);
    } catch (const std::exception&) {
        m_push.reset();
    }
}

void HiveletPushNotificationsCpp::Destroy()
{
    // Sends no withdrawal to the backend, and leaves stored delegates in place until a later call
    // replaces them.
    m_push.reset();
}

void HiveletPushNotificationsCpp::Register(const SuccessDelegate& _onSuccess, const FailureDelegate& _onFailure)
{
    if (!m_push)
        return;
    // Stored before the request goes out, so even an answer given during the call finds them.
    m_registerSuccess = _onSuccess;
    m_registerFailure = _onFailure;
    try {
        m_push->registerDevice([this] { OnRegisterSuccess(); },
                               [this](int32_t _code, const std::string& _text) { OnRegisterFailure(_code, _text); });
    } catch (const std::exception&) {
        // Reported nowhere: the delegates wait for an answer that does not come.
    }
}

void HiveletPushNotificationsCpp::Unregister(const SuccessDelegate& _onSuccess, const FailureDelegate& _onFailure)
{
    if (!m_push)
        return;
    m_unregisterSuccess = _onSuccess;
    m_unregisterFailure = _onFailure;
    try {
        m_push->unregisterDevice([this] { OnUnregisterSuccess(); }, [this](int32_t _code, const std::string& _text) {
            OnUnregisterFailure(_code, _text);
        });
    } catch (const std::exception&) {
        // As for Register.
    }
}

void HiveletPushNotificationsCpp::OnRegisterSuccess()
{
    // Copied and cleared before the call, so a delegate that calls Register again keeps its new
    // pair. With two registrations out, the first answer takes the latest pair and the second
    // finds it empty and calls nothing.
    const SuccessDelegate success = m_registerSuccess;
    m_registerSuccess = {};
    m_registerFailure = {};
    if (!success.IsEmpty())
        success();
}

void HiveletPushNotificationsCpp::OnRegisterFailure(int32_t _code, const std::string& _text)
{
    const FailureDelegate failure = m_registerFailure;
    m_registerSuccess = {};
    m_registerFailure = {};
    if (!failure.IsEmpty())
        failure(_code, _text);
}

void HiveletPushNotificationsCpp::OnUnregisterSuccess()
{
    const SuccessDelegate success = m_unregisterSuccess;
    m_unregisterSuccess = {};
    m_unregisterFailure = {};
    if (!success.IsEmpty())
        success();
}

void HiveletPushNotificationsCpp::OnUnregisterFailure(int32_t _code, const std::string& _text)
{
    // Takes the withdrawal pair only; a registration still out keeps its own delegates.
    const FailureDelegate failure = m_unregisterFailure;
    m_unregisterSuccess = {};
    m_unregisterFailure = {};
    if (!failure.IsEmpty())
        failure(_code, _text);
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
