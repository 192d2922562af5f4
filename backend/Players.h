#pragma once
#include "backend/Store.h"

#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>

namespace backend {

// The session service's players beyond their tokens: the external networks linked
// to each (one id per network, each network id owned by one player), the salted
// hash of a network's password where it has one, their public data and whether
// they came from an older identity. The players table itself is made by Tokens.
class Players {
public:
    // What network credentials say: the network's name and the player's id there.
    struct NetworkId {
        std::string network;
        std::string id;
        // What the network checks besides the id: a "zumelaccount" password.
        std::optional<std::string> password;
    };
    // Why credentials give no network id.
    enum class CredentialsProblem { Malformed, Unknown, TooLong };

    explicit Players(Store& _store);

    // The network id of credentials {"type", "credentials"}: "facebook" tokens are
    // looked up among the social graph's users, "gamecenter" and "zumelaccount"
    // tokens are JSON texts ({"playerId"}, {"email", "password"}, both texts),
    // "dummy" and "google" tokens are the ids themselves. An id or a password past its size
    // (limits) is TooLong.
    std::optional<NetworkId> networkIdOf(const std::string& _type, const std::string& _credentials,
                                         CredentialsProblem& _problem);
    std::optional<int64_t> playerOfNetwork(const NetworkId& _networkId);
    // Links the network to the player (replacing its earlier id there, and its
    // password hash); false when another player owns that network id.
    bool link(int64_t _player, const NetworkId& _networkId);
    // Whether the credentials' password is the one linked with the player's network;
    // true for a network without passwords. A link kept from before passwords were
    // hashed has none to check against and matches no password until linked again.
    bool passwordMatches(int64_t _player, const NetworkId& _networkId);

    // The player record the session service answers with: the whole record for its
    // owner; for other players only what a friend list or a leaderboard shows
    // ("id", "customerId", "data": {"public"}), no network ids.
    Json::Value toJson(int64_t _player, bool _forOwner);
    bool exists(int64_t _player);
    // The player id a decimal text names; nothing for any other text.
    static std::optional<int64_t> idOf(const std::string& _text);
    void setMigrated(int64_t _player);
    void setPublicData(int64_t _player, const Json::Value& _data);

    // The social graph's users: access token to user id.
    void addGraphUser(const std::string& _token, const std::string& _id);
    std::optional<std::string> graphUserOf(const std::string& _token);

private:
    Store& m_store;
};

} // namespace backend
