#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

namespace backend {

namespace {

const char* const kRegisterPath = "/push2/1/apps/([^/]+)/devices/register";
const char* const kUnregisterPath = "/push2/1/apps/([^/]+)/devices/unregister";
// Well above any push service's device token, and its type's name.
constexpr std::size_t kMaxMessageTokenBytes = 4096;
constexpr std::size_t kMaxTypeBytes = 64;

} // namespace

void addPushEndpoints(Endpoints& _endpoints)
{
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS push_devices (player INTEGER NOT NULL, app TEXT NOT NULL,"
        " message_token TEXT NOT NULL, type TEXT NOT NULL, PRIMARY KEY (player, app));");

    // {"messageToken", "type"}: the player's one token in the app, replacing an earlier one.
    _endpoints.post(kRegisterPath, forPlayer([](Exchange& _exchange, int64_t _player) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const Json::Value& token = (*body)["messageToken"];
        const Json::Value& type = (*body)["type"];
        if (!token.isString() || token.asString().empty() || token.asString().size() > kMaxMessageTokenBytes
            || !type.isString() || type.asString().size() > kMaxTypeBytes) {
            _exchange.replyError(400, "a registration is {\"messageToken\": text of at most "
                                          + std::to_string(kMaxMessageTokenBytes) + " bytes, \"type\": text of at most "
                                          + std::to_string(kMaxTypeBytes) + "}");
            return;
        }
        _exchange.backend.store().execute(
            "INSERT OR REPLACE INTO push_devices (player, app, message_token, type) VALUES (?, ?, ?, ?)",
            {std::to_string(_player), _exchange.request.matches[1].str(), token.asString(), type.asString()});
        _exchange.reply(200, Json::Value(Json::objectValue));
    }));
    // Withdraws the player's token in the app; 200 also when none was kept.
    _endpoints.post(kUnregisterPath, forPlayer([](Exchange& _exchange, int64_t _player) {
        _exchange.backend.store().execute("DELETE FROM push_devices WHERE player = ? AND app = ?",
                                          {std::to_string(_player), _exchange.request.matches[1].str()});
        _exchange.reply(200, Json::Value(Json::objectValue));
    }));

    // {"devices": [{"player", "app", "messageToken", "type"}]}: the tokens kept.
    _endpoints.controlGet("/_control/push/devices", [](Exchange& _exchange) {
        Json::Value answer(Json::objectValue);
        answer["devices"] = Json::Value(Json::arrayValue);
        for (const auto& row : _exchange.backend.store().query(
                 "SELECT player, app, message_token, type FROM push_devices ORDER BY player, app")) {
            Json::Value device(Json::objectValue);
            device["player"] = row[0].value_or("");
            device["app"] = row[1].value_or("");
            device["messageToken"] = row[2].value_or("");
            device["type"] = row[3].value_or("");
            answer["devices"].append(device);
        }
        _exchange.reply(200, answer);
    });
    // Forgets every token.
    _endpoints.controlDel("/_control/push/devices", [](Exchange& _exchange) {
        _exchange.backend.store().execute("DELETE FROM push_devices");
        _exchange.response.status = 204;
    });
}

} // namespace backend
