/*
 * Takes encrypted score submissions from players, keeps each player's best score per level, and
 * answers ranked queries for a list of players. A submission first passes the test hold, then is
 * decrypted, split into JSON objects, checked as a whole and written in one transaction. Queries
 * read the same score table. The control routes let a test hold a submission, read the accepted
 * contents and clear everything. Scores and contents live in the store, while the hold lives in
 * memory, shared by the routes under its own mutex.
 */
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"
#include "backend/Signing.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace backend {

namespace {

const char* const kScorePath = "/leaderboard/1.0/score";
// The group is compared with the stored level text as it stands: "/leaderboard/1.0/level-12/query"
// finds scores submitted with the level "12".
const char* const kQueryPath = "/leaderboard/1.0/level-(.+)/query";

// The client's AES wrapper always starts from a zero vector.
const unsigned char kScoresIv[16] = {};

// A test's hold on submissions: while set, each one waits until it is released and
// is then answered with the hold's status instead of being stored.
struct SubmissionHold {
    // Guards the three fields below, which waiting submissions and the control routes use from
    // different threads.
    std::mutex mutex;
    int status = 0; // 0: no hold
    bool released = false;
    bool waiting = false; // a submission waits in the hold

    // The status to answer once released; 0 without a hold or when the backend stops.
    int wait(LocalBackend& _backend)
    {
        // Looks again every 5 ms and gives up the lock in between, so that the control routes can
        // set or release the hold meanwhile.
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (status == 0 || released) {
                    // The status is copied before the reset, which makes a hold good for one
                    // submission. If two are waiting, the first to look takes the status; the
                    // other then finds 0 and is stored as usual.
                    const int answer = status;
                    status = 0;
                    released = false;
                    waiting = false;
                    return answer;
                }
                waiting = true;
            }
            if (_backend.sleepUnlessStopped(std::chrono::milliseconds(5)))
                return 0;
        }
    }
};

// AES-128-CBC with PKCS #7 under the first 16 bytes of SHA-1 of the token; nothing
// for text that does not decrypt.
std::optional<std::string> decryptScores(const std::string& _encrypted, const std::string& _token)
{
    // SHA-1 gives 20 bytes and AES-128 reads 16 of them as its key, so the last four go unused.
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(_token.data()), _token.size(), digest);
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  EVP_CIPHER_CTX_free);
    // Decryption may write up to one 16-byte block more than it was given, so the buffer has that
    // much room to spare.
    std::string plain(_encrypted.size() + 16, '\0');
    int length = 0;
    int last = 0;
    auto* output = reinterpret_cast<unsigned char*>(plain.data());
    // The calls must run in this order, and the first failure ends the chain. For 32 encrypted
    // bytes holding 20 of text, the update writes 16 and keeps the last block back, and the final
    // call checks the padding and writes 4 more after them.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, digest, kScoresIv) != 1 ||
        EVP_DecryptUpdate(context.get(), output, &length, reinterpret_cast<const unsigned char*>(_encrypted.data()),
                          static_cast<int>(_encrypted.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), output + length, &last) != 1)
        return std::nullopt;
    // Cuts off the padding and the spare room, in the example above from 48 bytes to 20. A wrong
    // key can by chance leave valid padding, so the caller still has to check the text.
    plain.resize(static_cast<std::size_t>(length + last));
    return plain;
}

// The JSON objects written one directly after another; nothing when the text is
// anything else.
std::optional<std::vector<Json::Value>> splitObjects(const std::string& _text)
{
    // Tracks nesting depth and cuts out an object each time the depth returns to 0. In
    // {"a":"}"}{"b":1} the brace inside the text is skipped, so the first object is characters 0
    // to 8 and the second starts at 9.
    std::vector<Json::Value> objects;
    std::size_t start = 0;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < _text.size(); ++i) {
        const char c = _text[i];
        if (inString) {
            // The character after a backslash is passed over, so \" does not end the text, while
            // in \\" the second backslash is the one passed over and the quote does end it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (depth == 0) {
                // Submissions stand side by side; a JSON array around them is refused.
                if (c == '[')
                    return std::nullopt;
                start = i;
            }
            ++depth;
        } else if (c == '}' || c == ']') {
            // Braces and brackets share one counter. A wrong pair such as {] also returns to 0,
            // and parseJson then has to refuse the piece.
            if (--depth < 0)
                return std::nullopt;
            if (depth == 0) {
                const std::optional<Json::Value> object = parseJson(_text.substr(start, i + 1 - start));
                if (!object || !object->isObject())
                    return std::nullopt;
                objects.push_back(*object);
            }
        } else if (depth == 0 && c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            return std::nullopt;
        }
    }
    // A text that stops inside an object or a string is refused. An empty one gives an empty list,
    // which submitScores turns down itself.
    if (depth != 0 || inString)
        return std::nullopt;
    return objects;
}

// Points as a number, or as the text of a whole number (a property may replace them).
std::optional<int64_t> pointsOf(const Json::Value& _points)
{
    // JsonCpp also counts a real number without a fraction here, so 12.0 passes. 1.5 does not, and
    // as it is no text either, it yields nothing.
    if (_points.isInt64())
        return _points.asInt64();
    if (!_points.isString())
        return std::nullopt;
    try {
        std::size_t used = 0;
        const int64_t points = std::stoll(_points.asString(), &used);
        // The conversion stops at the first character that is not a digit, so the whole text must
        // have been used: "1200" gives 1200, but "12x" uses 2 of 3 characters and gives nothing.
        // Text without digits or beyond 64 bits throws and ends in the handler below.
        return used == _points.asString().size() ? std::optional<int64_t>(points) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Stores each submission of the request's decrypted content; 400 when the request
// is not one, and then nothing is stored.
void submitScores(Exchange& _exchange, int64_t _player)
{
    if (_exchange.request.get_header_value("EM") != "1") {
        _exchange.replyError(400, "the scores must be encrypted (EM: 1)");
        return;
    }
    const std::optional<std::string> encrypted = base64UrlDecode(_exchange.request.body);
    // The key comes from the request's own access token, so content encrypted under another token
    // normally fails here. An empty result passes through each step, and one check after the chain
    // answers for them all.
    const std::optional<std::string> content =
        encrypted ? decryptScores(*encrypted, _exchange.request.get_header_value(kAccessTokenHeader)) : std::nullopt;
    const std::optional<std::vector<Json::Value>> submissions = content ? splitObjects(*content) : std::nullopt;
    if (!submissions || submissions->empty()) {
        _exchange.replyError(400, "the content does not decrypt to submissions");
        return;
    }
    // The bound is on the decrypted text, since that is what the request log stores.
    if (content->size() > limits::kScoreContentBytes) {
        _exchange.replyError(413, "the submissions have at most " + std::to_string(limits::kScoreContentBytes) + " bytes");
        return;
    }
    // All submissions are checked before the first write, so a bad one at the end leaves nothing
    // stored. The transaction relies on this when it reads the points without testing them again.
    for (const Json::Value& submission : *submissions) {
        if (!submission["level"].isString() || !submission["score"].isObject() ||
            !pointsOf(submission["score"]["points"]) || submission["level"].asString().size() > limits::kLevelNameBytes
            || compactJson(submission["score"]).size() > limits::kScoreBytes) {
            _exchange.replyError(400, "a submission is {\"level\": text of at most "
                                          + std::to_string(limits::kLevelNameBytes)
                                          + " bytes, \"score\": {\"points\": number, ...} of at most "
                                          + std::to_string(limits::kScoreBytes) + " bytes}");
            return;
        }
    }
    Store& store = _exchange.backend.store();
    const std::string player = std::to_string(_player);
    // Thrown to roll the request's writes back: it is kept whole or not at all.
    struct LevelsFull {};
    // Only the best score of a level counts: the others go, and the player's levels are counted
    // with the writes, so submissions at once cannot pass the bound together.
    try {
        store.transaction([&] {
            for (const Json::Value& submission : *submissions) {
                const std::string level = submission["level"].asString();
                // Gives the number of levels the player has scores on, and how many rows are for
                // this one. For a player without rows the sum is NULL, read as "0" below.
                const auto levels = store.query("SELECT COUNT(DISTINCT level), SUM(level = ?) FROM leaderboard_scores"
                                                " WHERE player = ?",
                                                {level, player});
                // Only a new level can pass the bound. With a bound of 3 and scores on a, b and c,
                // another score on b is accepted and one on d is refused.
                if (std::stoll(levels[0][1].value_or("0")) == 0
                    && std::stoll(levels[0][0].value_or("0")) >= limits::kScoredLevelsPerPlayer)
                    throw LevelsFull();
                Json::Value score = submission["score"];
                // Points sent as text become a number, so the stored JSON and the points column
                // agree: "1200" is kept as 1200 in both.
                score["points"] = static_cast<Json::Int64>(*pointsOf(score["points"]));
                store.execute("INSERT INTO leaderboard_scores (player, level, points, score) VALUES (?, ?, ?, ?)",
                              {player, level, std::to_string(score["points"].asInt64()), compactJson(score)});
                // Keeps the row with the most points, and the earlier one on a tie. With 900
                // stored, a new 700 or another 900 is deleted again, while 1000 replaces it.
                store.execute("DELETE FROM leaderboard_scores WHERE player = ? AND level = ? AND id != (SELECT id FROM"
                              " leaderboard_scores WHERE player = ? AND level = ? ORDER BY points DESC, id LIMIT 1)",
                              {player, level, player, level});
            }
            // The content is logged even when none of its scores was a new best.
            store.execute("INSERT INTO leaderboard_requests (player, content) VALUES (?, ?)", {player, *content});
            // The offset picks the newest request that is one too many, and it goes with those
            // before it. With a limit of 2 and ids 1 to 3, that is id 1. With fewer requests the
            // inner query gives NULL and nothing is deleted.
            store.execute("DELETE FROM leaderboard_requests WHERE id <= (SELECT id FROM leaderboard_requests ORDER BY id"
                          " DESC LIMIT 1 OFFSET ?)",
                          {std::to_string(limits::kScoreRequests)});
        });
    } catch (const LevelsFull&) {
        _exchange.replyError(507, "a player has scores on at most " + std::to_string(limits::kScoredLevelsPerPlayer)
                                      + " levels");
        return;
    }
    _exchange.reply(200, Json::Value(Json::objectValue));
}

// The best score of each asked player on the level, best first, ranked from 1.
void queryScores(Exchange& _exchange, int64_t)
{
    const std::optional<Json::Value> body = _exchange.jsonBody();
    if (!body)
        return;
    const Json::Value* query = _exchange.memberAt(*body, "query.ids");
    if (query == nullptr)
        return;
    const Json::Value& ids = *query;
    // Each id costs one query below, so the list's length is bounded first.
    if ((*body)["type"] != "friends" || !ids.isArray() || ids.size() > limits::kQueriedNames) {
        _exchange.replyError(400, "a query is {\"type\": \"friends\", \"query\": {\"ids\": [at most "
                                      + std::to_string(limits::kQueriedNames) + " texts]}}");
        return;
    }
    struct Best {
        std::string player;
        int64_t points;
        Json::Value score;
    };
    std::vector<Best> best;
    for (const Json::Value& id : ids) {
        if (!id.isString()) {
            _exchange.replyError(400, "the ids are texts");
            return;
        }
        // Uses the same order as the deletion in submitScores, most points first and then the
        // lowest id, so both agree on which row is the best.
        const auto rows = _exchange.backend.store().query(
            "SELECT points, score FROM leaderboard_scores WHERE player = ? AND level = ?"
            " ORDER BY points DESC, id LIMIT 1",
            {id.asString(), _exchange.request.matches[1].str()});
        // A player without a score on this level is left out rather than listed with 0. The score
        // parses because submitScores wrote it as JSON.
        if (!rows.empty())
            best.push_back({id.asString(), std::stoll(*rows[0][0]), *parseJson(*rows[0][1])});
    }
    // The stable sort keeps players with equal points in the order they were asked for. Ranks are
    // positions, so A 500, B 900, C 500 become B 1, A 2, C 3, without a shared rank.
    std::stable_sort(best.begin(), best.end(), [](const Best& _a, const Best& _b) { return _a.points > _b.points; });
    Json::Value answer(Json::objectValue);
    answer["scores"] = Json::Value(Json::arrayValue);
    for (std::size_t i = 0; i < best.size(); ++i) {
        Json::Value element(Json::objectValue);
        element["accountId"] = best[i].player;
        element["score"] = best[i].score;
        // The rank is added to the answer's copy and is not stored with the score.
        element["score"]["ranking"]["rank"] = static_cast<Json::Int64>(i + 1);
        answer["scores"].append(element);
    }
    _exchange.reply(200, answer);
}

} // namespace

void addLeaderboardEndpoints(Endpoints& _endpoints)
{
    // The tables must exist before a route can use them. The index begins with the player because
    // the score statements above narrow by player first.
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS leaderboard_scores (id INTEGER PRIMARY KEY AUTOINCREMENT, player INTEGER NOT NULL,"
        " level TEXT NOT NULL, points INTEGER NOT NULL, score TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS leaderboard_requests (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " player INTEGER NOT NULL, content TEXT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS leaderboard_scores_player ON leaderboard_scores (player, level, points);");

    // The submission route and the control routes each hold a pointer to this one object, so it
    // lasts as long as they do.
    auto hold = std::make_shared<SubmissionHold>();
    _endpoints.post(kScorePath, forPlayer([hold](Exchange& _exchange, int64_t _player) {
        // The hold comes before the checks, so a held submission gets the set status even if its
        // content is malformed, and nothing of it is stored.
        if (const int status = hold->wait(_exchange.backend))
            _exchange.replyError(status, "held by the test");
        else
            submitScores(_exchange, _player);
    }));
    _endpoints.post(kQueryPath, forPlayer(queryScores));

    // {"requests": [{"player", "content"}]}: the decrypted content of each accepted submission request.
    _endpoints.controlGet("/_control/leaderboard/requests", [](Exchange& _exchange) {
        Json::Value answer(Json::objectValue);
        answer["requests"] = Json::Value(Json::arrayValue);
        for (const auto& row :
             _exchange.backend.store().query("SELECT player, content FROM leaderboard_requests ORDER BY id")) {
            Json::Value request(Json::objectValue);
            request["player"] = *row[0];
            request["content"] = *row[1];
            answer["requests"].append(request);
        }
        _exchange.reply(200, answer);
    });
    // {"status": N} holds the next submission until {"release": true}, then answers it with N.
    _endpoints.controlPut("/_control/leaderboard/hold", [hold](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        std::lock_guard lock(hold->mutex);
        // A release takes precedence, and a "status" in the same body is then ignored. Without a
        // release, a missing or zero "status" lifts the hold, and a waiting submission goes on to
        // be stored.
        if ((*body)["release"].asBool())
            hold->released = true;
        else
            hold->status = (*body)["status"].asInt();
        _exchange.response.status = 204;
    });
    // {"waiting": true} while a submission waits in the hold.
    _endpoints.controlGet("/_control/leaderboard/hold", [hold](Exchange& _exchange) {
        Json::Value answer(Json::objectValue);
        std::lock_guard lock(hold->mutex);
        answer["waiting"] = hold->waiting;
        _exchange.reply(200, answer);
    });
    // Forgets the scores and the requests, and lifts a hold.
    _endpoints.controlDel("/_control/leaderboard", [hold](Exchange& _exchange) {
        {
            // The inner block gives the lock back before the store is used, so a waiting
            // submission can see the change and go on.
            std::lock_guard lock(hold->mutex);
            hold->status = 0;
        }
        _exchange.backend.store().execute("DELETE FROM leaderboard_scores");
        _exchange.backend.store().execute("DELETE FROM leaderboard_requests");
        _exchange.response.status = 204;
    });
}

} // namespace backend
