#pragma once
#include "tarnel/modules/util/JSON.h"

#include <cstdint>
#include <string>

namespace zcs::core {

// The tokens a login or refresh answer delivers.
struct SessionTokens {
    std::string accessToken;
    std::string refreshToken;
    std::string segments;
    int64_t expiresAt = 0; // seconds since 1970; 0 when the answer gave no positive lifetime

    SessionTokens() = default;
    SessionTokens(std::string _accessToken, std::string _refreshToken, int64_t _expiresAt, std::string _segments)
        : accessToken(std::move(_accessToken)), refreshToken(std::move(_refreshToken)),
          segments(std::move(_segments)), expiresAt(_expiresAt)
    {
    }

    std::string getAccessToken() const { return accessToken; }
    std::string getRefreshToken() const { return refreshToken; }

    // A login answer {"segments": [numbers], "userAuth": {...}}; JSON errors
    // propagate as the JSON exceptions.
    static SessionTokens fromJson(const util::JSON& _answer);
};

// The body of a token answer. Throws zcs::Exception "JSON parse error when parsing
// access response" for text of the wrong shape and "Server responded with empty
// access token" when either token is empty.
SessionTokens parseAccessResponse(const std::string& _text);

} // namespace zcs::core
