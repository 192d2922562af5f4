#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zcs {

class IdentitySessionBase;

// The player's remote configuration document, fetched from the backend's
// configuration service for the player's profile attributes and handed on only
// when the backend's signature over it (keyed with the application's client
// secret) matches. Nothing is kept: every fetch asks again. Callbacks run on the
// host thread; destroying the service drops the ones still due.
class AppConfiguration {
public:
    enum ErrorCode : int32_t {
        SIGNATURE_MISMATCH = 0, // "Signature didn't match"
        FETCH_FAILED = 1,       // no answer, or one that cannot be read or decoded
    };

    using SuccessCallback = std::function<void(const std::string& _configuration)>;
    using ErrorCallback = std::function<void(ErrorCode _code, const std::string& _message)>;

    explicit AppConfiguration(const std::shared_ptr<IdentitySessionBase>& _identity);
    virtual ~AppConfiguration();
    AppConfiguration(const AppConfiguration&) = delete;
    AppConfiguration& operator=(const AppConfiguration&) = delete;

    // Returns at once; later exactly one callback runs: the decoded document, or
    // the error with its message.
    void fetch(const SuccessCallback& _onSuccess, const ErrorCallback& _onError);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
