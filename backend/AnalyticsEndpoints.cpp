/*
 * Takes in gzipped event logs from players, keeps their events in one SQL table, and lets control
 * requests read or clear that table. A post is decoded, turned into JSON text and measured in full
 * before the store is touched, so a refused log leaves no rows behind. The inserts and the
 * trimming of old rows then run in one transaction. The row id stands for arrival order
 * throughout: trimming drops the lowest ids and the listing sorts by id.
 */
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"
#include "zcs/analytics/EventLogCodec.h"
#include "zcs/analytics/analyticsevents.pb.h"

#include <string>
#include <vector>

namespace backend {

namespace {

// The server layer inflates a body sent with "Content-Encoding: gzip" by itself
// when it can; one that still starts with the gzip magic is inflated here.
zcs::analytics::ParseResult decode(const std::string& _body, zcs::analytics::EventLog& _log, std::string& _error)
{
    // The bytes decide, not the header: a body the server has already inflated still arrives with
    // "gzip" in its Content-Encoding.
    if (_body.starts_with("\x1f\x8b"))
        return zcs::analytics::parseGzipped(_body, _log, _error);
    return zcs::analytics::parseMessage(_body, _log, _error);
}

} // namespace

void addAnalyticsEndpoints(Endpoints& _endpoints)
{
    // AUTOINCREMENT never hands out an id again, even after rows are deleted, so a higher id is a
    // later arrival. The index on (player, id) serves the per-player trimming.
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS analytics_events (id INTEGER PRIMARY KEY AUTOINCREMENT, app TEXT NOT NULL,"
        " player INTEGER NOT NULL, token TEXT NOT NULL, name TEXT NOT NULL, timestamp TEXT NOT NULL,"
        " parameters TEXT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS analytics_events_player ON analytics_events (player, id);");

    // One gzipped EventLog of the player: 200 once its events are kept; 400 for a
    // body that is not one, 401 without an access token.
    _endpoints.post("/grenlow/1/events/apps/([^/]+)", forPlayer([](Exchange& _exchange, int64_t _player) {
        if (_exchange.request.get_header_value("Content-Encoding") != "gzip") {
            _exchange.replyError(400, "event logs are sent gzipped");
            return;
        }
        zcs::analytics::EventLog log;
        std::string error;
        switch (decode(_exchange.request.body, log, error)) {
        case zcs::analytics::ParseResult::Complete:
            break;
        case zcs::analytics::ParseResult::Incomplete:
            _exchange.replyError(400, "the event log lacks required fields");
            return;
        case zcs::analytics::ParseResult::Unreadable:
            _exchange.replyError(400, "the body is not an event log: " + error);
            return;
        }
        // [[key, value], ...] of each event, in the order they came.
        std::vector<std::string> kept;
        // One entry of kept per event, in the same order, because the insert loop below pairs them
        // by index.
        for (const zcs::analytics::Event& event : log.events()) {
            Json::Value parameters(Json::arrayValue);
            for (const zcs::analytics::Parameter& parameter : event.parameters()) {
                // Pairs in an array, not an object, so repeated keys and their order survive.
                Json::Value pair(Json::arrayValue);
                pair.append(parameter.key());
                pair.append(parameter.value());
                parameters.append(pair);
            }
            kept.push_back(compactJson(parameters));
            // The parameters count as JSON text, brackets and quotes included; the token counts
            // again for each event. A sum equal to the limit still passes.
            if (kept.back().size() + event.name().size() + event.timestamp().size() + log.token().size()
                > limits::kAnalyticsEventBytes) {
                _exchange.replyError(400, "an event is kept in at most " + std::to_string(limits::kAnalyticsEventBytes)
                                              + " bytes");
                return;
            }
        }
        Store& store = _exchange.backend.store();
        const std::string app = _exchange.request.matches[1].str();
        const std::string player = std::to_string(_player);
        store.transaction([&] {
            for (int i = 0; i < log.events_size(); ++i)
                store.execute("INSERT INTO analytics_events (app, player, token, name, timestamp, parameters)"
                              " VALUES (?, ?, ?, ?, ?, ?)",
                              {app, player, log.token(), log.events(i).name(), log.events(i).timestamp(),
                               kept[std::size_t(i)]});
            // The subquery finds the newest row that is one too many. With a limit of 3 and ids 1
            // to 5, OFFSET 3 from the top gives 2, so 1 and 2 go. With 3 rows or fewer it gives
            // NULL, and the comparison matches nothing.
            store.execute("DELETE FROM analytics_events WHERE player = ? AND id <= (SELECT id FROM analytics_events"
                          " WHERE player = ? ORDER BY id DESC LIMIT 1 OFFSET ?)",
                          {player, player, std::to_string(limits::kAnalyticsEventsPerPlayer)});
            // The same cut over all players together, so one player's post can push out another's
            // oldest events.
            store.execute("DELETE FROM analytics_events WHERE id <= (SELECT id FROM analytics_events ORDER BY id DESC"
                          " LIMIT 1 OFFSET ?)",
                          {std::to_string(limits::kAnalyticsEvents)});
        });
        _exchange.response.status = 200;
    }));

    // The kept events in arrival order: {"events": [{"app", "token", "name", "timestamp", "parameters"}]}.
    _endpoints.controlGet("/_control/analytics/events", [](Exchange& _exchange) {
        Json::Value answer(Json::objectValue);
        answer["events"] = Json::Value(Json::arrayValue);
        for (const Store::Row& row : _exchange.backend.store().query(
                 "SELECT app, token, name, timestamp, parameters FROM analytics_events ORDER BY id")) {
            Json::Value event(Json::objectValue);
            // Cells follow the order of the SELECT list; the columns are NOT NULL, so each holds a
            // value to dereference.
            event["app"] = *row[0];
            event["token"] = *row[1];
            event["name"] = *row[2];
            event["timestamp"] = *row[3];
            // Stored as text, parsed back so the answer nests real arrays; text that does not
            // parse becomes an empty array.
            event["parameters"] = parseJson(*row[4]).value_or(Json::Value(Json::arrayValue));
            answer["events"].append(event);
        }
        _exchange.reply(200, answer);
    });
    _endpoints.controlDel("/_control/analytics/events", [](Exchange& _exchange) {
        _exchange.backend.store().execute("DELETE FROM analytics_events");
        _exchange.response.status = 204;
    });
}

} // namespace backend
