/*
 * Adds the routes by which a signed-in player links a network account and looks up other players.
 * Both get the player from forPlayer and work on the backend's Players, so an account linked
 * through the first can be found through the second when its network is one of those searchable.
 * Input is checked in full before the players are touched.
 */
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"
#include "backend/SessionRequests.h"

namespace backend {

namespace {

// The network of each kind of id findPlayers searches by; "ID" are player ids.
const char* networkOfIdType(const std::string& _type)
{
    // Null for "ID" as well as for unknown types, so the caller must test for "ID" itself.
    if (_type == "FACEBOOK_ID")
        return "facebook";
    if (_type == "GAMECENTER_ID")
        return "gamecenter";
    if (_type == "DUMMY_ID")
        return "dummy";
    return nullptr;
}

} // namespace

void addPlayerEndpoints(Endpoints& _endpoints)
{
    // Links {"type", "credentials"} to the signed-in player: {"networkId"}; 409 when
    // another player owns that network id, 403 for another player's path.
    _endpoints.post("/session/1/apps/[^/]+/players/([^/]+)/networks", forPlayer([](Exchange& _exchange, int64_t _player) {
        // Compared as text, so only the plain form of the id passes: "007" is not player 7.
        if (_exchange.request.matches[1].str() != std::to_string(_player)) {
            _exchange.replyError(403, "a player links networks to itself only");
            return;
        }
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const std::optional<Players::NetworkId> networkId = networkIdOf(_exchange, *body);
        if (!networkId)
            return;
        if (!_exchange.backend.players().link(_player, *networkId)) {
            _exchange.replyError(409, "another player owns this network account");
            return;
        }
        Json::Value answer(Json::objectValue);
        answer["networkId"] = networkId->id;
        _exchange.reply(200, answer);
    }));
    // {"type", "values"} → {"players": {value: player}} for the values that name a player.
    // Another player's record holds only what others may see (Players::toJson).
    _endpoints.post("/session/1/apps/[^/]+/players/query", forPlayer([](Exchange& _exchange, int64_t _asking) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const Json::Value& type = (*body)["type"];
        const Json::Value& values = (*body)["values"];
        const bool knownType = type.isString() && (type.asString() == "ID" || networkOfIdType(type.asString()));
        bool textValues = values.isArray() && values.size() <= limits::kQueriedNames;
        // Once false, textValues stays false, so a single value that is not a text refuses the
        // whole query.
        for (const Json::Value& value : values)
            textValues = textValues && value.isString();
        if (!knownType || !textValues) {
            _exchange.replyError(400, "\"type\" must be ID, FACEBOOK_ID, GAMECENTER_ID or DUMMY_ID and \"values\" at most "
                                          + std::to_string(limits::kQueriedNames) + " texts");
            return;
        }
        Players& players = _exchange.backend.players();
        Json::Value found(Json::objectValue);
        for (const Json::Value& value : values) {
            std::optional<int64_t> player;
            if (const char* network = networkOfIdType(type.asString())) {
                // Only the network and id matter for the lookup, so no password is given.
                player = players.playerOfNetwork({network, value.asString(), std::nullopt});
            } else if (value.asString().find_first_not_of("0123456789") == std::string::npos &&
                       value.asString().size() < 19 && !value.asString().empty()) {
                // At most 18 digits reach this point, which fits int64_t; 19 digits could overflow
                // and make stoll throw.
                const int64_t id = std::stoll(value.asString());
                if (players.exists(id))
                    player = id;
            }
            // Values that name nobody are left out. The key is the value as sent, so "007" finds
            // player 7 under "007", and a repeated value gives one entry.
            if (player)
                found[value.asString()] = players.toJson(*player, *player == _asking);
        }
        Json::Value answer(Json::objectValue);
        answer["players"] = found;
        _exchange.reply(200, answer);
    }));
}

} // namespace backend
