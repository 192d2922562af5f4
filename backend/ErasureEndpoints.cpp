#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

#include <chrono>

namespace backend {

namespace {

const char* const kPlayerPath = "/erasure/1/apps/[^/]+/player";
// How long a requested erasure waits, so the player can still cancel it.
constexpr int64_t kGraceMillis = int64_t(30) * 24 * 3600 * 1000;

// {"state", "created", "lastModified", "scheduledErasure"} of the player's request.
std::optional<Json::Value> erasureOf(Store& _store, int64_t _player)
{
    const auto rows = _store.query("SELECT state, created, last_modified, scheduled FROM erasures WHERE player = ?",
                                   {std::to_string(_player)});
    if (rows.empty())
        return std::nullopt;
    Json::Value erasure(Json::objectValue);
    erasure["state"] = *rows[0][0];
    erasure["created"] = static_cast<Json::Int64>(std::stoll(*rows[0][1]));
    erasure["lastModified"] = static_cast<Json::Int64>(std::stoll(*rows[0][2]));
    erasure["scheduledErasure"] = static_cast<Json::Int64>(std::stoll(*rows[0][3]));
    return erasure;
}

} // namespace

void addErasureEndpoints(Endpoints& _endpoints)
{
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS erasures (player INTEGER PRIMARY KEY, state TEXT NOT NULL,"
        " created INTEGER NOT NULL, last_modified INTEGER NOT NULL, scheduled INTEGER NOT NULL);");

    // The player's erasure request; 404 when there is none.
    _endpoints.get(kPlayerPath, forPlayer([](Exchange& _exchange, int64_t _player) {
        if (const std::optional<Json::Value> erasure = erasureOf(_exchange.backend.store(), _player))
            _exchange.reply(200, *erasure);
        else
            _exchange.replyError(404, "no erasure requested");
    }));
    // Requests the erasure of the player's data (the web page's road; the game only
    // reads and cancels): scheduled after the grace period.
    _endpoints.post(kPlayerPath, forPlayer([](Exchange& _exchange, int64_t _player) {
        const int64_t now = nowMillis();
        _exchange.backend.store().execute("INSERT OR REPLACE INTO erasures (player, state, created, last_modified,"
                                          " scheduled) VALUES (?, 'SCHEDULED', ?, ?, ?)",
                                          {std::to_string(_player), std::to_string(now), std::to_string(now),
                                           std::to_string(now + kGraceMillis)});
        _exchange.reply(201, *erasureOf(_exchange.backend.store(), _player));
    }));
    // Cancels a scheduled erasure (204); 404 when nothing is scheduled.
    _endpoints.put(std::string(kPlayerPath) + "/cancel", forPlayer([](Exchange& _exchange, int64_t _player) {
        Store& store = _exchange.backend.store();
        const auto rows = store.query("SELECT 1 FROM erasures WHERE player = ? AND state = 'SCHEDULED'",
                                      {std::to_string(_player)});
        if (rows.empty()) {
            _exchange.replyError(404, "no erasure scheduled");
            return;
        }
        store.execute("UPDATE erasures SET state = 'CANCELED', last_modified = ? WHERE player = ?",
                      {std::to_string(nowMillis()), std::to_string(_player)});
        _exchange.response.status = 204;
    }));
}

} // namespace backend
