#pragma once
#include "backend/Store.h"

#include <cstdint>
#include <optional>
#include <string>

namespace backend {

// Milliseconds since 1970 on the wall clock: token expiries are kept to the millisecond.
int64_t nowMillis();

// Players, their sessions and the tokens the session endpoints hand out, kept in
// the store. Refresh tokens last until retired, or until the player's newer sessions
// pass their count; access tokens until their expiry (to the millisecond), or until
// newer ones of their session pass their count.
class Tokens {
public:
    struct Issued {
        int64_t player = 0;
        int64_t session = 0;
        std::string accessToken;
        std::string refreshToken;
        int lifetime = 0; // seconds
    };

    explicit Tokens(Store& _store);

    int64_t createPlayer();
    int64_t playerCount();
    // A new session of the player with a refresh token and a first access token.
    Issued startSession(int64_t _player, int _lifetime);
    // A new access token for the session of the refresh token; nothing when the
    // refresh token is unknown or retired.
    std::optional<Issued> refresh(const std::string& _refreshToken, int _lifetime);
    // Retires the refresh token (its later refreshes are answered 410); false when unknown.
    bool retire(const std::string& _refreshToken);
    // The player of an access token that has not expired.
    std::optional<int64_t> playerForAccessToken(const std::string& _accessToken);

private:
    std::string issueAccessToken(int64_t _session, int _lifetime);

    Store& m_store;
};

} // namespace backend
