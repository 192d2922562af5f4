#pragma once
#include <string>

namespace zcs {
class AccessToken;
}

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The kit's access-token value handed to UpdateAccessToken callbacks: its own copy
// of the session's token, independent of the session's later renewals.
class AccessToken {
public:
    explicit AccessToken(const zcs::AccessToken& _token);
    AccessToken(const AccessToken& _other);
    AccessToken& operator=(const AccessToken& _other);
    ~AccessToken();

    const std::string& GetToken() const;

private:
    zcs::AccessToken* m_token; // owned
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
