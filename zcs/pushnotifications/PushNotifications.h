#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zcs {

class IdentitySessionBase;

// Tells the backend which device push token belongs to the signed-in player, and
// withdraws it. The token is fixed at construction: a new token needs a new
// object. Callbacks run on the host thread; destroying the object drops the ones
// still due.
class PushNotifications {
public:
    using SuccessCallback = std::function<void()>;
    // The HTTP status and body of a refused request, 500 and the transport's
    // message when no answer came, or a cloud exception's code and message.
    using ErrorCallback = std::function<void(int32_t _code, const std::string& _text)>;

    // Throws zcs::Exception "PushNotifications: Identity is null." for an empty identity.
    PushNotifications(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _messageToken);
    virtual ~PushNotifications();
    PushNotifications(const PushNotifications&) = delete;
    PushNotifications& operator=(const PushNotifications&) = delete;

    // Registers the token: exactly one of the callbacks runs, once; with either
    // of them empty nothing is sent or reported.
    void registerDevice(SuccessCallback _onSuccess, ErrorCallback _onError);
    // Withdraws the token, the same way.
    void unregisterDevice(SuccessCallback _onSuccess, ErrorCallback _onError);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
