#pragma once

namespace zcs {

// An identity that renews its access token with a refresh token. The HTTP client
// renews through it after a 401 (or a request sent without a token) without knowing
// the session that implements it.
class RenewableIdentity {
public:
    // True when no refresh token is held.
    virtual bool isRefreshTokenEmpty() = 0;
    // Renews the access token and blocks until the attempt is over; true when the
    // access token is unexpired afterwards.
    virtual bool renewAccessToken() = 0;

protected:
    ~RenewableIdentity() = default;
};

} // namespace zcs
