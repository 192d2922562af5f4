#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace zcs {

// A copy of a session's access token with its expiry on the uptime clock.
class AccessToken {
public:
    AccessToken(const std::string& _token, int64_t _expiry);
    AccessToken(const AccessToken& _other);
    AccessToken& operator=(const AccessToken& _other);
    ~AccessToken();

    const std::string& getToken() const;
    // True once lang::uptimeMillis has reached the expiry.
    bool isExpired() const;

private:
    struct Record {
        std::string token;
        int64_t expiry;
    };
    std::unique_ptr<Record> m_record;
};

} // namespace zcs
