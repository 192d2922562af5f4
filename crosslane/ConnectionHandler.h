#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace net {
class UrlError;
}

namespace Kelvane::Crosslane_Legacy {

// What one transfer has reported: filled on the URL session's thread, read by
// its request on the main thread. The first of finishing, failing, the forced
// time-out or the request going away closes it; once closed nothing changes
// and whatever the transfer still reports is refused, which ends the transfer.
class ConnectionHandler {
public:
    // A body longer than _maxBodySize fails the transfer.
    explicit ConnectionHandler(std::size_t _maxBodySize) : m_maxBodySize(_maxBodySize) {}

    // Main thread.
    // The transfer times out this long after now, whatever it is doing.
    void enableForcedTimeout(std::chrono::milliseconds _after);
    // Closes as failed without a transfer.
    void fail();
    // The request is going away: closes without a result.
    void kill();
    // The state (IHttpRequest::eState), after closing with a time-out when the
    // forced time-out is due.
    std::int32_t getResult();
    std::int32_t getStatusCode() const;
    std::string getETag() const;
    // The whole body once the result is eCompleted; it no longer changes then.
    const std::string* getBody() const;

    // The URL session's thread. False: close the transfer.
    bool didReceiveResponse(int _statusCode, std::string _eTag);
    bool didReceiveData(const char* _bytes, std::size_t _length);
    // _error is null on success.
    void didComplete(const net::UrlError* _error);

private:
    // Under the lock.
    void close(std::int32_t _result);

    mutable std::mutex m_mutex;
    const std::size_t m_maxBodySize;
    std::string m_receivedDataBuffer;
    std::int32_t m_httpStatusCode = 0;
    std::string m_etag;
    bool m_closed = false;
    std::int32_t m_result = 0;
    std::optional<std::chrono::steady_clock::time_point> m_forcedTimeout;
};

} // namespace Kelvane::Crosslane_Legacy
