#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zcs {

class IdentitySessionBase;

// The time answer's seconds and their signature, unchecked; throws util::JSON's
// exceptions for an answer of another shape.
struct NetworkTimeAnswer {
    int64_t time = 0;
    std::string signature;
};
NetworkTimeAnswer readNetworkTimeAnswer(const std::string& _body);

// The backend's clock, independent of the device's: one signed answer of the
// session service gives the server time, and from then on the uptime counter
// moves it forward. Answers must carry the HMAC-SHA256 of their time made with the
// application's client secret. Callbacks run on the host thread.
class NetworkTime {
public:
    using SuccessCallback = std::function<void(uint64_t _seconds)>;
    using ErrorCallback = std::function<void(int32_t _code, const std::string& _message)>;

    explicit NetworkTime(const std::shared_ptr<IdentitySessionBase>& _session);
    virtual ~NetworkTime();
    NetworkTime(const NetworkTime&) = delete;
    NetworkTime& operator=(const NetworkTime&) = delete;

    // Asks for the time; later at most one of the callbacks (either may be empty)
    // runs: onSuccess with the server's seconds, or onError with 500 (status other
    // than 200 or an unreadable answer), 400 ("Signature didn't match") or -1
    // (no answer). A failure keeps the earlier time.
    void sync(SuccessCallback _onSuccess, ErrorCallback _onError);
    // Seconds since 1970 on the server's clock; 0 before the first good sync.
    uint64_t getTime() const;
    bool isSynced() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
