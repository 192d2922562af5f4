#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zcs {

class IdentitySessionBase;

// Whether the backend holds a request to erase the signed-in player's data, in
// which state and when it is due, and the player's cancellation of it. The client
// never creates such a request. Every call ends in exactly one of its two
// callbacks, on the host thread, unless the service is destroyed first.
class Eraser {
public:
    enum State : int32_t { NONE = 0, SCHEDULED = 1, IN_PROGRESS = 2, SUCCEEDED = 3, FAILED = 4 };
    enum ErrorCode : int32_t { ErrorNetworkFailure = 0, ErrorOther = 1 };

    // Times in seconds since 1970; all 0 when no request exists.
    struct Erasure {
        State state = NONE;
        int64_t created = 0;
        int64_t lastModified = 0;
        int64_t scheduledErasure = 0;
    };

    using ErrorCallback = std::function<void(ErrorCode, const std::string&)>;
    using StateCallback = std::function<void(const Erasure&)>;
    using CancelCallback = std::function<void()>;

    explicit Eraser(const std::shared_ptr<IdentitySessionBase>& _identity);
    virtual ~Eraser();
    Eraser(const Eraser&) = delete;
    Eraser& operator=(const Eraser&) = delete;

    // A 404 means no request: onSuccess with state NONE.
    void getErasureState(StateCallback _onSuccess, ErrorCallback _onError);
    // Reported as the analytics event "gdpr_api" whatever the outcome.
    void cancelErasure(CancelCallback _onSuccess, ErrorCallback _onError);

    // The state answer's body; throws the JSON exceptions for any other shape.
    static Erasure parseErasure(const std::string& _body);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
