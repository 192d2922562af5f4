/*
 * Keeps one push token per player and application in a table, with routes to register and withdraw
 * it and control routes to list or clear them all. The player comes from forPlayer and the
 * application from the path; together they are the table's primary key. Registering checks the
 * body and the sizes first, then counts and writes in one transaction. The table is made before
 * the routes are added, so the handlers can rely on it.
 */
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

namespace backend {

namespace {

// The group is the application's name, read as matches[1]; it is never empty and never spans a
// slash.
const char* const kRegisterPath = "/push2/1/apps/([^/]+)/devices/register";
const char* const kUnregisterPath = "/push2/1/apps/([^/]+)/devices/unregister";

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
        const std::string app = _exchange.request.matches[1].str();
        // The type tests come before asString, which throws for an array or an object. A token
        // must not be empty, while an empty type is accepted.
        if (!token.isString() || token.asString().empty() || token.asString().size() > limits::kPushTokenBytes
            || !type.isString() || type.asString().size() > limits::kPushTypeBytes) {
            _exchange.replyError(400, "a registration is {\"messageToken\": text of at most "
                                          + std::to_string(limits::kPushTokenBytes) + " bytes, \"type\": text of at most "
                                          + std::to_string(limits::kPushTypeBytes) + "}");
            return;
        }
        if (app.size() > limits::kApplicationNameBytes) {
            _exchange.replyError(400, "an application's name has at most " + std::to_string(limits::kApplicationNameBytes)
                                          + " bytes");
            return;
        }
        Store& store = _exchange.backend.store();
        const std::string player = std::to_string(_player);
        // The count and the write under one lock, so registrations at once cannot pass the bound together.
        bool kept = false;
        store.transaction([&] {
            // Leaves out the application being registered, so a token can still be replaced at the
            // bound. With a bound of 3 and tokens in a, b and c, registering c again counts 2 and
            // passes, while d counts 3 and is refused.
            const auto others = store.query("SELECT COUNT(*) FROM push_devices WHERE player = ? AND app != ?", {player, app});
            kept = std::stoll(others[0][0].value_or("0")) < limits::kPushApplicationsPerPlayer;
            if (kept)
                store.execute("INSERT OR REPLACE INTO push_devices (player, app, message_token, type) VALUES (?, ?, ?, ?)",
                              {player, app, token.asString(), type.asString()});
        });
        // The lambda reports only through kept, so the reply is sent after the transaction has
        // ended.
        if (!kept) {
            _exchange.replyError(507, "a player keeps push tokens in at most "
                                          + std::to_string(limits::kPushApplicationsPerPlayer) + " applications");
            return;
        }
        _exchange.reply(200, Json::Value(Json::objectValue));
    }));
    // Withdraws the player's token in the app; 200 also when none was kept.
    _endpoints.post(kUnregisterPath, forPlayer([](Exchange& _exchange, int64_t _player) {
        // The name needs no size check here, as it is only compared and not stored.
        _exchange.backend.store().execute("DELETE FROM push_devices WHERE player = ? AND app = ?",
                                          {std::to_string(_player), _exchange.request.matches[1].str()});
        _exchange.reply(200, Json::Value(Json::objectValue));
    }));

    // {"devices": [{"player", "app", "messageToken", "type"}]}: the tokens kept.
    _endpoints.controlGet("/_control/push/devices", [](Exchange& _exchange) {
        Json::Value answer(Json::objectValue);
        // Set before the loop so that an empty table still answers an empty array.
        answer["devices"] = Json::Value(Json::arrayValue);
        for (const auto& row : _exchange.backend.store().query(
                 "SELECT player, app, message_token, type FROM push_devices ORDER BY player, app")) {
            Json::Value device(Json::objectValue);
            // The player id goes out as a text, not as a number.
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
        // A 204 has no body, so only the status is set.
        _exchange.response.status = 204;
    });
}

} // namespace backend
