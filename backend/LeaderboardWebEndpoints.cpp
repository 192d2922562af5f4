/*
 * Serves a weekly leaderboard and a level-balance document over HTTP. The player routes first turn
 * the query's access token into a player, then read or write the store. The week number names the
 * board, so a new week starts an empty board and nothing has to close the old one. Scores go to
 * the current board only and claims to ended ones only, so a claimed rank is checked against a
 * board that takes no more scores. The board answer and the claim check get the position from the
 * same ranking, so they agree on it.
 */
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace backend {

namespace {

const char* const kBoardPath = "/api/v1/leaderboard";
const char* const kScorePath = "/api/v1/leaderboard/score";
const char* const kRewardPath = "/api/v1/leaderboard/reward";
const char* const kLevelsPath = "/api/v2/levels";
const char* const kLevelsControlPath = "/_control/levels";
// What the level-balance service answers until a test sets its table.
const char* const kDefaultLevels = R"({"levels": []})";

// Weeks start on Sunday 00:00 UTC; the epoch fell on a Thursday.
constexpr int64_t kWeekSeconds = 7 * 86400;
// Three days after the epoch's Thursday is Sunday 1970-01-04, the start of week 0.
constexpr int64_t kFirstSunday = 3 * 86400;
// The rows a board answer lists; the player's own position is given beyond them.
constexpr int kListedRows = 50;
// Scores above this are refused as impossible runs.
constexpr int64_t kMaxScore = 1000000000;
constexpr int64_t kMaxNameSeed = 2147483647;
constexpr std::size_t kBodyLimitHere = 4096;

int64_t currentWeek(const Exchange& _exchange)
{
    // The skew moves the service's clock, so changing that setting can end a board or open the
    // next without waiting.
    const int64_t now = static_cast<int64_t>(std::time(nullptr)) + _exchange.backend.settings().clockSkew;
    const int64_t since = now - kFirstSunday;
    // Integer division truncates toward zero, so a time before the first Sunday needs the second
    // form to round down: since = -1 gives (-1 - 604800 + 1) / 604800 = -1, where plain division
    // would give 0.
    return since >= 0 ? since / kWeekSeconds : (since - kWeekSeconds + 1) / kWeekSeconds;
}

std::string boardId(int64_t _week)
{
    return "weekly-" + std::to_string(_week);
}

// The week of a board identifier this service gave out; nothing for any other text.
std::optional<int64_t> weekOf(const std::string& _id)
{
    const std::string prefix = "weekly-";
    // At least one and at most 12 digits may follow the prefix, which keeps the sum below far
    // inside int64_t. So weekly-2900 gives 2900, while weekly- alone and weekly--1 give nothing.
    if (_id.size() <= prefix.size() || _id.size() > prefix.size() + 12 || _id.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    int64_t week = 0;
    for (std::size_t i = prefix.size(); i < _id.size(); ++i) {
        if (_id[i] < '0' || _id[i] > '9')
            return std::nullopt;
        week = week * 10 + (_id[i] - '0');
    }
    return week;
}

// The player of the session whose access token the query carries; answers 401 otherwise.
std::optional<int64_t> queryPlayer(Exchange& _exchange)
{
    std::optional<int64_t> player;
    if (_exchange.request.has_param("accessToken"))
        player = _exchange.backend.tokens().playerForAccessToken(_exchange.request.get_param_value("accessToken"));
    // An empty result means the reply is already written, so the caller must return without
    // answering again.
    if (!player)
        _exchange.replyError(401, "the access token is missing, unknown or has expired");
    return player;
}

// Rows best first: the higher score, then whoever reached it earlier.
std::vector<Store::Row> ranked(Store& _store, const std::string& _board)
{
    // Times are stored in whole seconds, so equal scores can share one; the player number then
    // settles the order, and repeated queries give the same positions.
    return _store.query("SELECT player, name_seed, score, facebook_id FROM weekly_scores WHERE board = ? "
                        "ORDER BY score DESC, reached ASC, player ASC",
                        {_board});
}

// The board's rows and the player's 0-based position in it (-1 when absent); other
// players' network identities stay on the server.
Json::Value boardOf(Store& _store, const std::string& _board, int64_t _player, int& _position)
{
    Json::Value players(Json::arrayValue);
    // Callers may pass a variable that still holds another board's position, as answerBoard does,
    // so it is cleared first.
    _position = -1;
    const std::vector<Store::Row> rows = ranked(_store, _board);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool own = std::stoll(rows[i][0].value_or("0")) == _player;
        if (own)
            _position = static_cast<int>(i);
        // The loop goes on past the listed rows because the player may stand further down: someone
        // in 73rd place gets position 72 although only 50 rows are sent.
        if (static_cast<int>(i) >= kListedRows)
            continue;
        Json::Value row(Json::objectValue);
        row["name_seed"] = Json::UInt64(std::stoull(rows[i][1].value_or("0")));
        row["score"] = Json::UInt64(std::stoull(rows[i][2].value_or("0")));
        if (own && rows[i][3] && !rows[i][3]->empty())
            row["facebook_id"] = *rows[i][3];
        players.append(row);
    }
    return players;
}

void answerBoard(Exchange& _exchange)
{
    const std::optional<int64_t> player = queryPlayer(_exchange);
    if (!player)
        return;
    Store& store = _exchange.backend.store();
    const int64_t week = currentWeek(_exchange);
    // The ended board a claim asks for, else last week's.
    int64_t previous = week - 1;
    if (_exchange.request.has_param("id")) {
        const std::optional<int64_t> asked = weekOf(_exchange.request.get_param_value("id"));
        if (!asked)
            return _exchange.replyError(400, "unknown leaderboard");
        // A current or future board is not an ended one, so asking for it keeps last week's. In
        // week 2900, weekly-2895 selects 2895, but weekly-2900 leaves 2899.
        if (*asked < week)
            previous = *asked;
    }
    Json::Value answer(Json::objectValue);
    int position = -1;
    answer["id"] = boardId(week);
    answer["players"] = boardOf(store, boardId(week), *player, position);
    // This must come before the second boardOf call, which overwrites position. A player absent
    // from the current board gets no index here, while the ended board below reports -1.
    if (position >= 0)
        answer["player_index"] = position;
    Json::Value& ended = answer["prev_leaderboard"];
    ended["id"] = boardId(previous);
    ended["players"] = boardOf(store, boardId(previous), *player, position);
    ended["player_index"] = position;
    _exchange.reply(200, answer);
}

std::optional<uint64_t> boundedUnsigned(const Json::Value& _value, uint64_t _min, uint64_t _max)
{
    // The order matters: asUInt64 throws on a negative number, so the sign is tested before it is
    // called. A missing field reads as null, which is not integral and is refused too.
    if (!_value.isIntegral() || (_value.isInt64() && _value.asInt64() < 0) || _value.asUInt64() < _min
        || _value.asUInt64() > _max)
        return std::nullopt;
    return _value.asUInt64();
}

void acceptScore(Exchange& _exchange)
{
    const std::optional<int64_t> player = queryPlayer(_exchange);
    if (!player)
        return;
    const std::optional<Json::Value> body = _exchange.jsonBody();
    if (!body)
        return;
    const std::optional<uint64_t> seed = boundedUnsigned((*body)["name_seed"], 1, kMaxNameSeed);
    const std::optional<uint64_t> score = boundedUnsigned((*body)["score"], 0, kMaxScore);
    const Json::Value& board = (*body)["leaderboard"];
    // get returns a value, not a reference into the body; binding it to a const reference keeps it
    // alive to the end of the function.
    const Json::Value& network = body->get("facebook_id", "");
    // The type tests stand before asString so that the length is only taken of a real string.
    if (!seed || !score || !board.isString() || !network.isString() || network.asString().size() > 64)
        return _exchange.replyError(400, "expected name_seed, leaderboard, score and an optional facebook_id");
    const std::optional<int64_t> week = weekOf(board.asString());
    const int64_t now = currentWeek(_exchange);
    Store& store = _exchange.backend.store();
    Json::Value answer(Json::objectValue);
    // Only the current week's board takes scores: an ended one keeps the ranks it ended with,
    // which are the ones its players claim.
    if (!week || *week != now) {
        // An identifier that names no week gets the same answer as an ended board: status 200 with
        // an error field, unlike the 400 for malformed fields.
        answer["error"] = "closed";
        return _exchange.reply(200, answer);
    }
    // One row per player and board, keeping the best score. The SET expressions all read the old
    // row, so reached is compared with the score before this update. With 500 stored, a new 500 or
    // 400 keeps both score and time, and 700 replaces both; the name seed and network identity are
    // replaced in every case.
    store.execute("INSERT INTO weekly_scores (board, player, name_seed, score, facebook_id, reached) "
                  "VALUES (?, ?, ?, ?, ?, strftime('%s','now')) ON CONFLICT (board, player) DO UPDATE SET "
                  "name_seed = excluded.name_seed, facebook_id = excluded.facebook_id, "
                  "reached = CASE WHEN excluded.score > score THEN excluded.reached ELSE reached END, "
                  "score = MAX(score, excluded.score)",
                  {board.asString(), std::to_string(*player), std::to_string(*seed), std::to_string(*score),
                   network.asString()});
    answer["success"] = true;
    _exchange.reply(200, answer);
}

void acceptClaim(Exchange& _exchange)
{
    const std::optional<int64_t> player = queryPlayer(_exchange);
    if (!player)
        return;
    const std::optional<Json::Value> body = _exchange.jsonBody();
    if (!body)
        return;
    const Json::Value& board = (*body)["leaderboard"];
    const std::optional<uint64_t> rank = boundedUnsigned((*body)["rank"], 0, 1u << 30);
    if (!board.isString() || !rank)
        return _exchange.replyError(400, "expected leaderboard and rank");
    const std::optional<int64_t> week = weekOf(board.asString());
    Json::Value answer(Json::objectValue);
    // The running week is refused because its ranks can still change; text that names no week gets
    // the same answer.
    if (!week || *week >= currentWeek(_exchange)) {
        answer["error"] = "not_ended";
        return _exchange.reply(200, answer);
    }
    Store& store = _exchange.backend.store();
    int position = -1;
    // Only the position is wanted here, and it is found beyond the listed rows too; the returned
    // rows are dropped.
    boardOf(store, board.asString(), *player, position);
    if (position < 0)
        answer["error"] = "no_participant";
    else if (static_cast<uint64_t>(position) + 1 != *rank)
        answer["error"] = "wrong_rank";
    else {
        // A claim sent again after a lost answer is answered the same way.
        store.execute("INSERT OR IGNORE INTO weekly_claims (board, player, rank) VALUES (?, ?, ?)",
                      {board.asString(), std::to_string(*player), std::to_string(*rank)});
        answer["success"] = true;
    }
    _exchange.reply(200, answer);
}

// The level-balance table for the session's player, as the control route stored it.
void answerLevels(Exchange& _exchange)
{
    if (!queryPlayer(_exchange))
        return;
    const auto rows = _exchange.backend.store().query("SELECT document FROM level_balance WHERE id = 1");
    const std::string document = !rows.empty() && rows[0][0] ? *rows[0][0] : std::string(kDefaultLevels);
    // The stored text goes out without being parsed, so it need not be valid JSON.
    _exchange.response.status = 200;
    _exchange.response.set_content(document, "application/json");
}

} // namespace

// The tables are created before the routes that use them are registered, as the handlers query
// them without checking that they exist.
void addLeaderboardWebEndpoints(Endpoints& _endpoints)
{
    Store& store = _endpoints.backend().store();
    // The upsert in acceptScore names this (board, player) key as its conflict target, so the two
    // must change together.
    store.ensureSchema("CREATE TABLE IF NOT EXISTS weekly_scores (board TEXT NOT NULL, player INTEGER NOT NULL, "
                       "name_seed INTEGER NOT NULL, score INTEGER NOT NULL, facebook_id TEXT NOT NULL, "
                       "reached INTEGER NOT NULL, PRIMARY KEY (board, player))");
    store.ensureSchema("CREATE TABLE IF NOT EXISTS weekly_claims (board TEXT NOT NULL, player INTEGER NOT NULL, "
                       "rank INTEGER NOT NULL, PRIMARY KEY (board, player))");
    _endpoints.get(kBoardPath, answerBoard);
    _endpoints.post(kScorePath, acceptScore, kBodyLimitHere);
    _endpoints.post(kRewardPath, acceptClaim, kBodyLimitHere);

    // The check allows a single row, so each control request replaces the whole document.
    store.ensureSchema("CREATE TABLE IF NOT EXISTS level_balance (id INTEGER PRIMARY KEY CHECK (id = 1), "
                       "document TEXT NOT NULL)");
    _endpoints.get(kLevelsPath, answerLevels);
    // The body is the service's whole answer, sent as it is (tests send malformed ones too).
    _endpoints.controlPut(kLevelsControlPath, [](Exchange& _exchange) {
        _exchange.backend.store().execute("INSERT INTO level_balance (id, document) VALUES (1, ?)"
                                          " ON CONFLICT(id) DO UPDATE SET document = excluded.document",
                                          {_exchange.request.body});
        _exchange.response.status = 204;
    });
}

} // namespace backend
