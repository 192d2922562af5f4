#pragma once
#include "crosslane/Hivelet/HiveletPushNotifications.h"

#include <memory>

namespace zcs {
class PushNotifications;
}

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The push service over the cloud client's push notifications, which exist from
// a successful Initialise to Destroy. Exceptions of the cloud client never leave it.
class HiveletPushNotificationsCpp : public HiveletPushNotifications {
    KELVANE_SERVICE(HiveletPushNotificationsCpp, HiveletPushNotifications)

public:
    HiveletPushNotificationsCpp();
    ~HiveletPushNotificationsCpp() override;

    // Makes the cloud object with the platform service's identity and the token;
    // without an identity, or when it cannot be made, the service stays uninitialised.
    void Initialise(const std::string& _deviceToken) override;
    // Drops the cloud object; answers still out are not reported.
    void Destroy() override;
    void Register(const SuccessDelegate& _onSuccess, const FailureDelegate& _onFailure) override;
    void Unregister(const SuccessDelegate& _onSuccess, const FailureDelegate& _onFailure) override;

private:
    void OnRegisterSuccess();
    void OnRegisterFailure(int32_t _code, const std::string& _text);
    void OnUnregisterSuccess();
    void OnUnregisterFailure(int32_t _code, const std::string& _text);

    std::unique_ptr<zcs::PushNotifications> m_push;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
