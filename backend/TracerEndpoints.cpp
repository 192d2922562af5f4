/*
 * Keeps the log entries that players upload in the server_logs table and lets control requests
 * read or clear them. An upload is checked completely before anything is written; then one
 * transaction inserts its entries and trims the table, first to the player's own limit and then to
 * the limit for all players together. The table's growing id gives the arrival order that both the
 * trimming and the listing rely on. The table is created before the routes are registered, so a
 * handler finds it in place.
 */
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

namespace backend {

namespace {

// One uploaded entry is {"level", "message", "tag": texts, "time": integer}.
bool isEntry(const Json::Value& _entry)
{
    return _entry.isObject() && _entry["level"].isString() && _entry["message"].isString() &&
           _entry["tag"].isString() && _entry["time"].isInt64();
}

} // namespace

void addTracerEndpoints(Endpoints& _endpoints)
{
    // AUTOINCREMENT keeps SQLite from giving out the id of a deleted row again, so a higher id
    // means a later entry even after a trim or a full clear.
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS server_logs (id INTEGER PRIMARY KEY AUTOINCREMENT, player INTEGER,"
        " level TEXT NOT NULL, message TEXT NOT NULL, tag TEXT NOT NULL, time INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS server_logs_player ON server_logs (player, id);");

    // A player's log batches: {"logs": [entries]}; 204 once every entry is kept, its texts cut.
    _endpoints.post("/tracer/1/apps/[^/]+/logs/sdk", forPlayer([](Exchange& _exchange, int64_t _player) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const Json::Value& logs = (*body)["logs"];
        if (!logs.isArray() || logs.size() > limits::kLogEntriesPerBatch) {
            _exchange.replyError(400, "\"logs\" must be an array of at most "
                                          + std::to_string(limits::kLogEntriesPerBatch) + " entries");
            return;
        }
        // This separate pass runs before the transaction, so one bad entry refuses the whole batch
        // and no earlier entry is stored.
        for (const Json::Value& entry : logs) {
            if (!isEntry(entry)) {
                _exchange.replyError(400, "a log entry has texts level, message and tag and an integer time");
                return;
            }
        }
        Store& store = _exchange.backend.store();
        const std::string player = std::to_string(_player);
        store.transaction([&] {
            for (const Json::Value& entry : logs)
                store.execute("INSERT INTO server_logs (player, level, message, tag, time) VALUES (?, ?, ?, ?, ?)",
                              {player, entry["level"].asString().substr(0, limits::kLogFieldBytes),
                               entry["message"].asString().substr(0, limits::kLogMessageBytes),
                               entry["tag"].asString().substr(0, limits::kLogFieldBytes),
                               std::to_string(entry["time"].asInt64())});
            // The subquery skips the newest kLogEntriesPerPlayer rows and gives the id of the next
            // one. With a limit of 3 and ids 1 to 5 it gives 2, and rows 1 and 2 go. With 3 rows
            // or fewer it gives NULL, the comparison is not true and nothing is deleted.
            store.execute("DELETE FROM server_logs WHERE player = ? AND id <= (SELECT id FROM server_logs WHERE"
                          " player = ? ORDER BY id DESC LIMIT 1 OFFSET ?)",
                          {player, player, std::to_string(limits::kLogEntriesPerPlayer)});
            store.execute("DELETE FROM server_logs WHERE id <= (SELECT id FROM server_logs ORDER BY id DESC LIMIT 1"
                          " OFFSET ?)",
                          {std::to_string(limits::kLogEntries)});
        });
        _exchange.response.status = 204;
    }));

    // The kept entries in arrival order: {"logs": [entries]}.
    _endpoints.controlGet("/_control/logs", [](Exchange& _exchange) {
        Json::Value answer(Json::objectValue);
        answer["logs"] = Json::Value(Json::arrayValue);
        for (const Store::Row& row :
             _exchange.backend.store().query("SELECT level, message, tag, time FROM server_logs ORDER BY id")) {
            Json::Value entry(Json::objectValue);
            entry["level"] = *row[0];
            entry["message"] = *row[1];
            entry["tag"] = *row[2];
            entry["time"] = static_cast<Json::Int64>(std::stoll(*row[3]));
            answer["logs"].append(entry);
        }
        _exchange.reply(200, answer);
    });
    _endpoints.controlDel("/_control/logs", [](Exchange& _exchange) {
        _exchange.backend.store().execute("DELETE FROM server_logs");
        _exchange.response.status = 204;
    });
}

} // namespace backend
