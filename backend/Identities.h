#pragma once
#include "backend/Store.h"

#include <cstdint>
#include <optional>
#include <string>

namespace backend {

// The older identity service's accounts: anonymous ones, ones with an e-mail
// address and password, and ones of an external network (provider and user id).
// Each has a public account id, a refresh token and short-lived access tokens,
// and once migrated, the session service's player it became. Passwords are kept
// as salted SHA-256 digests.
class Identities {
public:
    struct Identity {
        int64_t id = 0;
        std::string publicId;
        std::string refreshToken;
        bool deleted = false;
        std::optional<int64_t> player;
    };
    struct Issued {
        std::string accessToken;
        std::string refreshToken;
        int lifetime = 0; // seconds
    };

    explicit Identities(Store& _store);

    // A new identity; e-mail and password, or provider and user id, when given.
    Identity create(const std::string& _email = "", const std::string& _password = "",
                    const std::string& _provider = "", const std::string& _userId = "");
    void markDeleted(int64_t _identity);
    // A new access token of the identity.
    Issued issue(const Identity& _identity, int _lifetime);

    std::optional<Identity> byRefreshToken(const std::string& _refreshToken);
    std::optional<Identity> byAccessToken(const std::string& _accessToken);
    std::optional<Identity> byPublicId(const std::string& _publicId);
    std::optional<Identity> byExternalUser(const std::string& _provider, const std::string& _userId);
    std::optional<Identity> byEmail(const std::string& _email);
    bool passwordMatches(const Identity& _identity, const std::string& _password);

    void setPlayer(int64_t _identity, int64_t _player);

private:
    std::optional<Identity> find(const std::string& _where, const std::string& _value);

    Store& m_store;
};

} // namespace backend
