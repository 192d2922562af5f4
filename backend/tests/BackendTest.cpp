/*
 * Tests the local backend from the outside, by sending requests and comparing the status and body
 * of the answers. The BackendTest cases share one HTTPS server and its database, so many of them
 * make players of their own or clear a table before they count in it. The LocalBackendProgram
 * cases start the backend as a separate process, to kill it, measure its memory or vary its
 * arguments. Control routes prepare and inspect state, and scripted faults make a route misbehave
 * for chosen requests. The last case checks signatures against fixed values.
 */
#include "backend/Endpoints.h"
#include "backend/Signing.h"
#include "backend/tests/RequestText.h"
#include "zcs/analytics/EventLogCodec.h"
#include "zcs/analytics/analyticsevents.pb.h"
#include "testsupport/LocalBackendServer.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using backend::compactJson;
using backend::tests::signedBody;
using testsupport::LocalBackendServer;

namespace {

// Text that is not JSON becomes a null value, whose missing members read as empty text or 0, so a
// bad answer fails a comparison instead of throwing.
Json::Value parse(const std::string& _text)
{
    return backend::parseJson(_text).value_or(Json::Value());
}

// The cases share one running backend. SetUp clears scripted faults and request counts, but
// players, vouchers and other stored data stay from case to case, which is why exact counts below
// are taken after a clearing request or for a player made in the case.
class BackendTest : public testing::Test {
protected:
    // One backend for all the cases, over HTTPS as the client meets it. It is stopped
    // after the last case: left running, its threads would still use the TLS library
    // while the library cleans up at exit.
    static void SetUpTestSuite()
    {
        s_backend = std::make_unique<LocalBackendServer>(LocalBackendServer::Transport::Https);
        if (!s_backend->start())
            std::abort();
    }
    static void TearDownTestSuite() { s_backend.reset(); }

    void SetUp() override
    {
        // Left over, a fault would answer this case's requests, old counts would spoil the exact
        // comparisons, and the lifetime of 0 from the token case would make new tokens expire at
        // once.
        ASSERT_TRUE(backend().clearFaults());
        ASSERT_TRUE(backend().resetRequestCounts());
        ASSERT_TRUE(backend().setAccessTokenLifetime(3600));
    }

    static LocalBackendServer& backend() { return *s_backend; }

private:
    static inline std::unique_ptr<LocalBackendServer> s_backend;
};

// The echo route gives back the parts of the request, so this shows what the server received: the
// query is kept apart from the path and stays as it was sent, with %20 not decoded.
TEST_F(BackendTest, EchoAnswersWhatArrived)
{
    const auto result = backend().client()->Put("/echo/1/things?a=1&b=x%20y", {{"X-Sent", "yes"}}, "hello", "text/plain");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    const Json::Value echo = parse(result->body);
    EXPECT_EQ(echo["method"].asString(), "PUT");
    EXPECT_EQ(echo["path"].asString(), "/echo/1/things");
    EXPECT_EQ(echo["query"].asString(), "a=1&b=x%20y");
    EXPECT_EQ(echo["headers"]["X-Sent"].asString(), "yes");
    EXPECT_EQ(echo["body"].asString(), "hello");
    EXPECT_EQ(backend().requestCount("/echo/1/things"), 1);
}

// Scripts for one path queue up: the first serves its two requests, the second its one, and then
// the route answers for itself. The four requests thus give 401, 401, 200 with the scripted body
// and a plain 200.
TEST_F(BackendTest, FaultScriptsServeInOrderForTheirTimes)
{
    backend::Fault unauthorised;
    unauthorised.status = 401;
    unauthorised.times = 2;
    backend::Fault scripted;
    scripted.body = "{\"scripted\":true}";
    ASSERT_TRUE(backend().addFault("/echo/f", unauthorised));
    ASSERT_TRUE(backend().addFault("/echo/f", scripted));
    std::vector<int> statuses;
    std::string lastBody;
    for (int i = 0; i < 4; ++i) {
        const auto result = backend().client()->Get("/echo/f");
        ASSERT_TRUE(result);
        statuses.push_back(result->status);
        if (i == 2)
            lastBody = result->body;
    }
    EXPECT_EQ(statuses, (std::vector<int>{401, 401, 200, 200}));
    EXPECT_EQ(lastBody, "{\"scripted\":true}");
    // Requests that a fault answered are counted too: all four, not just the one that reached the
    // route.
    EXPECT_EQ(backend().requestCount("/echo/f"), 4);
    EXPECT_EQ(backend().requestCount("/echo/other"), 0);

    // The scripts of every path serve the paths without scripts of their own.
    backend::Fault everywhere;
    everywhere.status = 503;
    // With times at 0 the script is not used up by one request: it still answers 503 at the second
    // path after serving the first.
    everywhere.times = 0;
    ASSERT_TRUE(backend().addFault(backend::FaultScripts::kEveryPath, everywhere));
    ASSERT_TRUE(backend().addFault("/echo/own", scripted));
    EXPECT_EQ(backend().client()->Get("/echo/any")->status, 503);
    EXPECT_EQ(backend().client()->Get("/echo/own")->body, "{\"scripted\":true}");
    EXPECT_EQ(backend().client()->Get("/echo/any/other")->status, 503);
    ASSERT_TRUE(backend().clearFaults());
}

// Arrival times are checked in two steps: first that two recorded times lie within the moments
// measured around the requests, then that the list holds at most kKeptArrivals entries and drops
// the oldest.
TEST_F(BackendTest, TheLatestArrivalsAreKeptOldestFirstAtTheTimesTheRequestsCame)
{
    const auto client = backend().client();
    // The backend runs in this process: its steady clock is ours. Each arrival lies between the
    // moment its request was sent and the moment its answer came.
    const auto nowMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    std::vector<std::pair<int64_t, int64_t>> windows;
    for (int i = 0; i < 2; ++i) {
        const int64_t sent = nowMs();
        ASSERT_TRUE(client->Get("/echo/spaced"));
        windows.emplace_back(sent, nowMs());
    }
    const std::optional<std::vector<int64_t>> two = backend().requestArrivals("/echo/spaced");
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_GE((*two)[i], windows[i].first) << "request " << i + 1;
        EXPECT_LE((*two)[i], windows[i].second) << "request " << i + 1;
    }

    // Filling the list completely pushes out both earlier arrivals. If the limit were 10, 12
    // requests would be counted and numbers 3 to 12 kept.
    for (size_t i = 0; i < backend::Endpoints::kKeptArrivals; ++i)
        ASSERT_TRUE(client->Get("/echo/spaced"));
    const std::optional<std::vector<int64_t>> kept = backend().requestArrivals("/echo/spaced");
    ASSERT_TRUE(kept);
    EXPECT_EQ(backend().requestCount("/echo/spaced"), int64_t(backend::Endpoints::kKeptArrivals) + 2);
    ASSERT_EQ(kept->size(), backend::Endpoints::kKeptArrivals) << "only the latest are kept";
    EXPECT_TRUE(std::is_sorted(kept->begin(), kept->end()));
    EXPECT_GE(kept->front(), (*two)[1]) << "the oldest went first";
    EXPECT_EQ(backend().requestArrivals("/echo/never"), std::vector<int64_t>{});
}

// A dropped connection gives the client no response at all, so the result itself is false, whereas
// a delayed request gets its normal answer late.
TEST_F(BackendTest, DroppedConnectionAndDelayAreTransferFailuresAndWaits)
{
    backend::Fault drop;
    drop.drop = true;
    ASSERT_TRUE(backend().addFault("/echo/drop", drop));
    EXPECT_FALSE(backend().client()->Get("/echo/drop"));

    backend::Fault delay;
    delay.delayMs = 300;
    ASSERT_TRUE(backend().addFault("/echo/slow", delay));
    const auto started = std::chrono::steady_clock::now();
    const auto result = backend().client()->Get("/echo/slow");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
}

// Each script breaks one rule: it is no JSON, has no path, has a path without a leading slash,
// gives the status as text or gives drop as a number. It has to be refused, not accepted with the
// bad member ignored.
TEST_F(BackendTest, MalformedFaultScriptsAreRefused)
{
    for (const char* script : {"not json", "{\"status\":401}", "{\"path\":\"echo\"}",
                               "{\"path\":\"/echo\",\"status\":\"401\"}", "{\"path\":\"/echo\",\"drop\":1}"}) {
        const auto result = backend().client()->Post("/_control/faults", script, "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << script;
    }
}

// Follows one session through its life: the access token works, a token renewed under a lifetime
// of 0 is already expired, and the refresh token stops working once it is retired.
TEST_F(BackendTest, AccessTokensAreCheckedAndRenewedWithTheRefreshToken)
{
    const auto registered = backend().client()->Post("/session/1/apps/app/sessions/register", signedBody(), "application/json");
    ASSERT_TRUE(registered);
    const Json::Value session = parse(registered->body);
    const std::string access = session["accessToken"].asString();
    const std::string refresh = session["refreshToken"].asString();
    ASSERT_FALSE(access.empty());

    EXPECT_EQ(backend().client()->Get("/echo/me", {{"Zumel-Access-Token", access}})->status, 200);
    // The echo route answers requests without a token, as other cases show, but a token that is
    // sent has to be a known one.
    EXPECT_EQ(backend().client()->Get("/echo/me", {{"Zumel-Access-Token", "unknown"}})->status, 401);

    // The refresh itself still succeeds under this setting; only the access token it gives out is
    // expired when the next request uses it.
    ASSERT_TRUE(backend().setAccessTokenLifetime(0));
    Json::Value refreshing(Json::objectValue);
    refreshing["refreshToken"] = refresh;
    const auto expired =
        backend().client()->Post("/session/1/apps/app/sessions/refresh", signedBody(refreshing), "application/json");
    ASSERT_EQ(expired->status, 200);
    EXPECT_EQ(backend().client()->Get("/echo/me", {{"Zumel-Access-Token", parse(expired->body)["accessToken"].asString()}})->status,
              401);

    ASSERT_EQ(backend().client()->Post("/_control/sessions/retire", compactJson(refreshing), "application/json")->status,
              204);
    EXPECT_EQ(backend().client()->Post("/session/1/apps/app/sessions/refresh", signedBody(refreshing),
                                       "application/json")->status,
              410);
    refreshing["refreshToken"] = "unknown";
    EXPECT_EQ(backend().client()->Post("/session/1/apps/app/sessions/refresh", signedBody(refreshing),
                                       "application/json")->status,
              410);
    EXPECT_EQ(backend().client()->Post("/session/1/apps/app/sessions/refresh", "[]", "application/json")->status, 400);
}

// The table separates two refusals: a body that cannot be read, lacks env or is signed for another
// application than the one in the path gets 400, while a readable one whose signature does not fit
// gets 401.
TEST_F(BackendTest, SessionRequestsMustBeSignedForTheirApplication)
{
    const struct {
        std::string body;
        int status;
    } cases[] = {
        {signedBody(), 200},
        {signedBody(Json::Value(Json::objectValue), "app", "another secret"), 401},
        {signedBody(Json::Value(Json::objectValue), "other"), 400},
        {R"({"env":"e30=","signature":"x"})", 401},
        {R"({"signature":"x"})", 400},
        {"not json", 400},
    };
    for (const auto& request : cases) {
        const auto result =
            backend().client()->Post("/session/1/apps/app/sessions/register", request.body, "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, request.status) << request.body << ": " << result->body;
    }
    // An environment that is no JSON object, however well signed.
    Json::Value body(Json::objectValue);
    // The signature is made over the base64url text of env, not over the JSON inside, so this body
    // passes the signature check and is refused for its content alone.
    body["env"] = backend::base64Url("[1]");
    body["signature"] = backend::signatureOf(body["env"].asString(), backend::Settings());
    EXPECT_EQ(backend().client()->Post("/session/1/apps/app/sessions/register", compactJson(body), "application/json")->status,
              400);
}

// Links a Game Center identity to one player and follows what depends on it: a second player
// cannot take it, a login with it reaches the first player, and a query finds that player by it.
TEST_F(BackendTest, NetworksLinkToOnePlayerWhoLogsInWithThemAndIsFound)
{
    const auto registered = [&] {
        return parse(backend().client()->Post("/session/1/apps/app/sessions/register", signedBody(), "application/json")->body);
    };
    const Json::Value first = registered();
    const Json::Value second = registered();
    const std::string firstId = first["player"]["id"].asString();
    const auto link = [&](const Json::Value& _session, const std::string& _type, const std::string& _credentials) {
        Json::Value network(Json::objectValue);
        network["type"] = _type;
        network["credentials"] = _credentials;
        return backend().client()->Post("/session/1/apps/app/players/" + _session["player"]["id"].asString() + "/networks",
                                        {{"Zumel-Access-Token", _session["accessToken"].asString()}}, compactJson(network),
                                        "application/json");
    };
    const auto linked = link(first, "gamecenter", R"({"playerId":"G:1"})");
    ASSERT_EQ(linked->status, 200) << linked->body;
    // The network id is taken out of the credentials, here the playerId in their JSON text.
    EXPECT_EQ(parse(linked->body)["networkId"], "G:1");
    // The second player's attempts each fail for another reason: the id is already linked, the
    // credentials are not JSON, the token is unknown, the network type does not exist.
    EXPECT_EQ(link(second, "gamecenter", R"({"playerId":"G:1"})")->status, 409);
    EXPECT_EQ(link(second, "gamecenter", "not json")->status, 400);
    EXPECT_EQ(link(second, "facebook", "unknown token")->status, 401);
    EXPECT_EQ(link(second, "carrier pigeon", "x")->status, 400);
    // Only to oneself, and only with a token.
    EXPECT_EQ(backend().client()->Post("/session/1/apps/app/players/" + firstId + "/networks",
                                       {{"Zumel-Access-Token", second["accessToken"].asString()}},
                                       R"({"type":"dummy","credentials":"d"})", "application/json")->status,
              403);
    EXPECT_EQ(backend().client()->Post("/session/1/apps/app/players/" + firstId + "/networks",
                                       R"({"type":"dummy","credentials":"d"})", "application/json")->status,
              401);

    Json::Value login(Json::objectValue);
    login["network"]["type"] = "gamecenter";
    login["network"]["credentials"] = R"({"playerId":"G:1"})";
    const auto loggedIn = backend().client()->Post("/session/1/apps/app/sessions/login", signedBody(login), "application/json");
    ASSERT_EQ(loggedIn->status, 200);
    const Json::Value session = parse(loggedIn->body);
    EXPECT_EQ(session["player"]["id"], firstId);
    EXPECT_EQ(session["player"]["gameCenterNetworkId"], "G:1");
    EXPECT_NE(session["sessionId"], first["sessionId"]);
    login["network"]["credentials"] = R"({"playerId":"G:2"})";
    EXPECT_EQ(backend().client()->Post("/session/1/apps/app/sessions/login", signedBody(login), "application/json")->status,
              404);

    const auto found = backend().client()->Post("/session/1/apps/app/players/query",
                                                {{"Zumel-Access-Token", second["accessToken"].asString()}},
                                                R"({"type":"GAMECENTER_ID","values":["G:1","G:2"]})", "application/json");
    ASSERT_EQ(found->status, 200);
    const Json::Value players = parse(found->body)["players"];
    // The answer is an object keyed by the network id asked for, and an id without a player is
    // left out, so G:2 does not appear.
    EXPECT_EQ(players.getMemberNames(), std::vector<std::string>{"G:1"});
    EXPECT_EQ(players["G:1"]["id"], firstId);
    EXPECT_EQ(backend().client()->Post("/session/1/apps/app/players/query",
                                       {{"Zumel-Access-Token", second["accessToken"].asString()}},
                                       R"({"type":"EMAIL","values":[]})", "application/json")->status,
              400);
}

// A new player's id and access token, made through the control route.
std::pair<std::string, httplib::Headers> newPlayer(LocalBackendServer& _backend)
{
    const Json::Value player = parse(_backend.client()->Post("/_control/players", "", "application/json")->body);
    return {player["playerId"].asString(), {{"Zumel-Access-Token", player["accessToken"].asString()}}};
}

// Runs SQL on the backend's database through a connection of the test's own.
class DatabaseConnection {
public:
    explicit DatabaseConnection(const std::string& _path)
    {
        EXPECT_EQ(sqlite3_open(_path.c_str(), &m_database), SQLITE_OK);
        // The connection shares the file with the running backend, so both may want a lock at the
        // same moment; with the timeout SQLite keeps trying for up to 5000 ms before it reports
        // the database as busy.
        sqlite3_busy_timeout(m_database, 5000);
    }
    ~DatabaseConnection() { sqlite3_close(m_database); }
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    void run(const std::string& _sql)
    {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(m_database, _sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << _sql << ": " << (message != nullptr ? message : "");
        // SQLite allocates the message and the caller has to free it; without an error it is null,
        // and freeing null does nothing.
        sqlite3_free(message);
    }
    // The first column of every row, as text.
    std::vector<std::string> column(const std::string& _sql)
    {
        std::vector<std::string> values;
        // sqlite3_exec takes a plain function pointer, which a lambda without captures converts
        // to, so the vector travels through the void pointer. Returning 0 asks for the next row; a
        // NULL column arrives as a null pointer and becomes an empty text.
        sqlite3_exec(
            m_database, _sql.c_str(),
            [](void* _values, int, char** _columns, char**) {
                static_cast<std::vector<std::string>*>(_values)->push_back(_columns[0] != nullptr ? _columns[0] : "");
                return 0;
            },
            &values, nullptr);
        return values;
    }

private:
    sqlite3* m_database = nullptr;
};

// Covers a network with a password: linking requires one, and the status of a login tells what is
// wrong, from a missing password (400) through a wrong one (401) to an email nobody linked (404).
TEST_F(BackendTest, AnAccountLogsInOnlyWithThePasswordItWasLinkedWith)
{
    const auto registered = [&] {
        return parse(backend().client()->Post("/session/1/apps/app/sessions/register", signedBody(), "application/json")->body);
    };
    const auto link = [&](const Json::Value& _session, const std::string& _credentials) {
        Json::Value network(Json::objectValue);
        network["type"] = "zumelaccount";
        network["credentials"] = _credentials;
        return backend().client()->Post("/session/1/apps/app/players/" + _session["player"]["id"].asString() + "/networks",
                                        {{"Zumel-Access-Token", _session["accessToken"].asString()}}, compactJson(network),
                                        "application/json")->status;
    };
    const auto login = [&](const std::string& _credentials) {
        Json::Value body(Json::objectValue);
        body["network"]["type"] = "zumelaccount";
        body["network"]["credentials"] = _credentials;
        return backend().client()->Post("/session/1/apps/app/sessions/login", signedBody(body), "application/json");
    };
    const Json::Value owner = registered();
    ASSERT_EQ(link(owner, R"({"email":"ann@example.com","password":"right one"})"), 200);
    EXPECT_EQ(link(owner, R"({"email":"ann@example.com"})"), 400) << "an account needs its password";

    const struct {
        const char* credentials;
        int status;
    } cases[] = {
        {R"({"email":"ann@example.com","password":"right one"})", 200},
        {R"({"email":"ann@example.com","password":"wrong one"})", 401},
        {R"({"email":"ann@example.com","password":""})", 400},
        {R"({"email":"ann@example.com"})", 400},
        {R"({"email":"bob@example.com","password":"right one"})", 404},
    };
    for (const auto& c : cases) {
        const auto result = login(c.credentials);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << c.credentials << ": " << result->body;
        const Json::Value answer = parse(result->body);
        EXPECT_EQ(answer.isMember("accessToken"), c.status == 200) << c.credentials;
        if (c.status == 200)
            EXPECT_EQ(answer["player"]["id"], owner["player"]["id"]);
    }

    DatabaseConnection database(backend().databasePath());
    const std::vector<std::string> hashes = database.column("SELECT hash FROM player_network_passwords");
    // The loop would pass without checking anything if the list were empty, so at least the hash
    // of the link above has to be there.
    ASSERT_FALSE(hashes.empty());
    for (const std::string& hash : hashes)
        EXPECT_EQ(hash.find("right one"), std::string::npos) << "kept as a salted hash, never as it was sent";

    // A link kept before passwords were hashed checks against nothing, so no password
    // logs in until its owner links the account again.
    const Json::Value older = registered();
    // Writes the link straight into the table without a password row, a state the route does not
    // produce, because it refuses a link without a password.
    database.run("INSERT INTO player_networks (player, network, network_id) VALUES (" +
                 older["player"]["id"].asString() + ", 'zumelaccount', 'old@example.com')");
    // The 401 shows that the email was found; an unknown one would give 404.
    EXPECT_EQ(login(R"({"email":"old@example.com","password":"anything"})")->status, 401);
    // The same player may link the same email again, which sets the missing password instead of
    // giving the 409 of an id that another player holds.
    ASSERT_EQ(link(older, R"({"email":"old@example.com","password":"new one"})"), 200);
    EXPECT_EQ(login(R"({"email":"old@example.com","password":"new one"})")->status, 200);
}

// The same player record is read twice through the same query, once with another player's token
// and once with the owner's, so a difference between the answers comes from who asks.
TEST_F(BackendTest, AnotherPlayersRecordCarriesNoNetworkIds)
{
    const auto [first, firstToken] = newPlayer(backend());
    const auto [second, secondToken] = newPlayer(backend());
    for (const char* network : {R"({"type":"zumelaccount","credentials":"{\"email\":\"cy@example.com\",\"password\":\"p\"}"})",
                                R"({"type":"gamecenter","credentials":"{\"playerId\":\"G:cy\"}"})"}) {
        ASSERT_EQ(backend().client()->Post("/session/1/apps/app/players/" + first + "/networks", firstToken, network,
                                           "application/json")->status,
                  200);
    }
    // The public data proves that the record does reach the other player, so the check for missing
    // network ids cannot pass merely because the answer is empty.
    ASSERT_EQ(backend().client()->Put("/_control/players/" + first + "/data", R"({"public":{"name":"Cy"}})",
                                      "application/json")->status,
              204);
    // Before C++20 a lambda cannot capture a structured binding by name, so first is bound to a
    // reference of its own in the capture list; cases below do the same.
    const auto recordOfFirst = [&, &first = first](const httplib::Headers& _token) {
        return parse(backend().client()->Post("/session/1/apps/app/players/query", _token,
                                              R"({"type":"ID","values":[")" + first + R"("]})", "application/json")->body)
            ["players"][first];
    };
    const Json::Value seenByOther = recordOfFirst(secondToken);
    EXPECT_EQ(seenByOther["id"].asString(), first);
    EXPECT_EQ(seenByOther["data"]["public"]["name"].asString(), "Cy");
    for (const char* hidden : {"zumelAccountNetworkId", "gameCenterNetworkId"})
        EXPECT_FALSE(seenByOther.isMember(hidden)) << hidden;
    const Json::Value seenByOwner = recordOfFirst(firstToken);
    EXPECT_EQ(seenByOwner["zumelAccountNetworkId"].asString(), "cy@example.com");
    EXPECT_EQ(seenByOwner["gameCenterNetworkId"].asString(), "G:cy");
}

// The signature covers the decimal text of the time. The test recomputes it with the default
// settings, and the scripted fault has to change its value without changing its length.
TEST_F(BackendTest, TimeIsSignedAndABadSignatureCanBeScripted)
{
    const auto good = backend().client()->Get("/session/1/apps/app/time");
    ASSERT_TRUE(good);
    const Json::Value answer = parse(good->body);
    EXPECT_NEAR(answer["time"].asDouble(), static_cast<double>(std::time(nullptr)), 5.0);
    const std::string signature = answer["signature"].asString();
    // An HMAC-SHA256 has 32 bytes, or 256 bits; at 6 bits a character base64url needs 43
    // characters, and a padding character would make it 44.
    EXPECT_EQ(signature.size(), 43u);
    EXPECT_EQ(signature.find('='), std::string::npos);
    EXPECT_EQ(signature, backend::signatureOf(std::to_string(answer["time"].asInt64()), backend::Settings()));

    backend::Fault spoil;
    spoil.badSignature = true;
    ASSERT_TRUE(backend().addFault("/session/1/apps/app/time", spoil));
    const Json::Value spoiled = parse(backend().client()->Get("/session/1/apps/app/time")->body);
    EXPECT_NE(spoiled["signature"].asString(),
              backend::signatureOf(std::to_string(spoiled["time"].asInt64()), backend::Settings()));
    EXPECT_EQ(spoiled["signature"].asString().size(), 43u);
}

// The configuration arrives as base64url text with a signature over that text. The case goes from
// the standard document to an uploaded one, then through two faults, and deletes the upload at the
// end, which brings the standard document back.
TEST_F(BackendTest, ConfigurationIsTheAppsDocumentSignedAndSpoiledAsScripted)
{
    const char* const path = "/configmaster/1/apps/game/config";
    const auto fetch = [&] { return backend().client()->Post(path, R"({"request":{"variables":{"app":{"a":1}}}})",
                                                             "application/json"); };
    const auto configuration = [](const Json::Value& _answer) {
        return backend::base64UrlDecode(_answer["configuration"].asString()).value_or("(not base64url)");
    };
    const Json::Value standard = parse(fetch()->body);
    EXPECT_EQ(parse(configuration(standard))["app"].asString(), "game");
    EXPECT_EQ(standard["signature"].asString(),
              backend::signatureOf(standard["configuration"].asString(), backend::Settings()));

    ASSERT_EQ(backend().client()->Put("/_control/configmaster/game", "{\"updatedAt\":5}", "text/plain")->status, 204);
    const Json::Value put = parse(fetch()->body);
    EXPECT_EQ(configuration(put), "{\"updatedAt\":5}");
    const Json::Value control = parse(backend().client()->Get("/_control/configmaster/game")->body);
    EXPECT_EQ(control["document"].asString(), "{\"updatedAt\":5}");
    EXPECT_EQ(control["lastRequest"]["request"]["variables"]["app"]["a"].asInt(), 1);

    // answerStatus changes the status and leaves the body whole, so the signature can still be
    // read from a 500. The padded signature is the normal one plus "=": 43 characters become 44, a
    // multiple of four.
    backend::Fault padded;
    padded.paddedSignature = true;
    padded.answerStatus = 500;
    ASSERT_TRUE(backend().addFault(path, padded));
    const auto paddedAnswer = fetch();
    EXPECT_EQ(paddedAnswer->status, 500);
    EXPECT_EQ(parse(paddedAnswer->body)["signature"].asString(), put["signature"].asString() + "=");
    backend::Fault omitted;
    omitted.omitMember = "signature";
    ASSERT_TRUE(backend().addFault(path, omitted));
    const Json::Value withoutSignature = parse(fetch()->body);
    EXPECT_FALSE(withoutSignature.isMember("signature"));
    EXPECT_EQ(configuration(withoutSignature), "{\"updatedAt\":5}");
    EXPECT_EQ(backend().client()->Post(path, "[]", "application/json")->status, 400);

    ASSERT_EQ(backend().client()->Delete("/_control/configmaster/game")->status, 204);
    EXPECT_EQ(parse(configuration(parse(fetch()->body)))["updatedAt"].asInt(), 0);
}

// The leaderboard's submission content: AES-128-CBC (zero vector, PKCS #7) under the
// first 16 bytes of SHA-1 of the token, as padded base64url.
std::string encryptedScores(const std::string& _content, const std::string& _token)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(_token.data()), _token.size(), digest);
    const unsigned char iv[16] = {};
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // PKCS #7 adds between 1 and 16 bytes, so 16 more than the content are enough. For 20 bytes
    // the update writes 16, the final call writes another 16, and the text is cut from 36 to 32.
    std::string encrypted(_content.size() + 16, '\0');
    int length = 0;
    int last = 0;
    auto* output = reinterpret_cast<unsigned char*>(encrypted.data());
    // The digest has 20 bytes, of which AES-128 reads the first 16 as its key.
    EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, digest, iv);
    EVP_EncryptUpdate(context, output, &length, reinterpret_cast<const unsigned char*>(_content.data()),
                      static_cast<int>(_content.size()));
    EVP_EncryptFinal_ex(context, output + length, &last);
    EVP_CIPHER_CTX_free(context);
    encrypted.resize(static_cast<std::size_t>(length + last));
    return backend::base64Url(encrypted);
}

// Submissions are encrypted under the sender's own token and may hold several JSON objects in a
// row. The case checks which ones are accepted, then that a query gives each player's best result
// with its rank.
TEST_F(BackendTest, LeaderboardStoresDecryptedSubmissionsAndRanksTheBestOfEachPlayer)
{
    const auto player = [&] {
        return parse(*backend().controlPost("/_control/players", "{}"));
    };
    const Json::Value first = player(), second = player();
    const auto submit = [&](const Json::Value& _player, const std::string& _content, bool _marked = true) {
        httplib::Headers headers{{"Zumel-Access-Token", _player["accessToken"].asString()}};
        if (_marked)
            headers.emplace("EM", "1");
        return backend().client()->Post("/leaderboard/1.0/score", headers,
                                        encryptedScores(_content, _player["accessToken"].asString()),
                                        "application/json")->status;
    };
    // Exact counts and ranks follow, and the store is shared with the other cases, so earlier
    // scores have to go first.
    ASSERT_EQ(backend().client()->Delete("/_control/leaderboard")->status, 204);
    // Two objects stand one after the other without a separator, and points may be a number or its
    // decimal text: 5 and "8" are both taken, and 8 becomes the player's best.
    EXPECT_EQ(submit(first, R"({"level":"3","score":{"points":5}}{"level":"3","score":{"points":"8","tag":"x"}})"), 200);
    EXPECT_EQ(submit(second, R"({"level":"3","score":{"points":6}})"), 200);
    // Refused are an empty content, an array, a missing score, points that are no number, and a
    // good object followed by other text. The last one shows that a valid beginning is not enough.
    for (const char* refused : {"", "[]", R"({"level":"3"})", R"({"level":"3","score":{"points":"many"}})",
                                R"({"level":"3","score":{"points":1}}x)"})
        EXPECT_EQ(submit(first, refused), 400) << refused;
    EXPECT_EQ(submit(first, R"({"level":"3","score":{"points":1}})", false), 400);
    EXPECT_EQ(backend().client()->Post("/leaderboard/1.0/score", "x", "application/json")->status, 401);
    const Json::Value requests = parse(backend().client()->Get("/_control/leaderboard/requests")->body)["requests"];
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["content"].asString(), R"({"level":"3","score":{"points":6}})");

    // The ids are given with the lower score first and with one that has no score. The answer is
    // ordered by points all the same, 8 before 6, and leaves the unknown id out.
    Json::Value query = parse(R"({"type":"friends","query":{"ids":[]}})");
    query["query"]["ids"].append(second["playerId"].asString());
    query["query"]["ids"].append(first["playerId"].asString());
    query["query"]["ids"].append("nobody");
    const auto answer = backend().client()->Post("/leaderboard/1.0/level-3/query",
                                                 {{"Zumel-Access-Token", first["accessToken"].asString()}},
                                                 compactJson(query), "application/json");
    const Json::Value scores = parse(answer->body)["scores"];
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0]["accountId"].asString(), first["playerId"].asString());
    EXPECT_EQ(scores[0]["score"]["points"].asInt(), 8);
    EXPECT_EQ(scores[0]["score"]["tag"].asString(), "x");
    EXPECT_EQ(scores[0]["score"]["ranking"]["rank"].asInt(), 1);
    EXPECT_EQ(scores[1]["score"]["ranking"]["rank"].asInt(), 2);
    EXPECT_EQ(backend().client()->Post("/leaderboard/1.0/level-3/query",
                                       {{"Zumel-Access-Token", first["accessToken"].asString()}},
                                       R"({"type":"friends","query":{}})", "application/json")->status, 400);
}

// A write names the hash of the value it expects to replace, so a client with an outdated copy
// gets 409 instead of overwriting newer data. An empty hash stands for no value yet, and force
// skips the comparison.
TEST_F(BackendTest, StorageKeepsEachPlayersValuesAndRefusesAStaleHash)
{
    const Json::Value first = parse(*backend().controlPost("/_control/players", "{}"));
    const Json::Value second = parse(*backend().controlPost("/_control/players", "{}"));
    const auto token = [](const Json::Value& _player) {
        return httplib::Headers{{"Zumel-Access-Token", _player["accessToken"].asString()}};
    };
    const auto store = [&](const Json::Value& _player, const httplib::Params& _form) {
        return backend().client()->Post("/storage/1.0/state", token(_player), _form);
    };
    const auto read = [&](const Json::Value& _player, const std::string& _key) {
        return backend().client()->Get("/storage/1.0/state?key=" + _key, token(_player));
    };
    ASSERT_EQ(backend().client()->Delete("/_control/storage")->status, 204);

    // The client URL-encodes the form, so the "&" in this value checks that it is decoded as part
    // of the value and not taken for a separator between fields.
    const auto stored = store(first, {{"key", "k"}, {"value", "a&b"}, {"encoding", "SDKv1"}, {"hash", ""},
                                      {"force", "false"}});
    ASSERT_EQ(stored->status, 200);
    const std::string hash = parse(stored->body)[0]["hash"].asString();
    EXPECT_FALSE(hash.empty());
    const Json::Value value = parse(read(first, "k")->body)[0];
    EXPECT_EQ(value["value"], "a&b");
    EXPECT_EQ(value["hash"], hash);
    EXPECT_EQ(value["encoding"], "SDKv1");
    EXPECT_EQ(read(second, "k")->status, 404) << "another player's key";

    EXPECT_EQ(store(first, {{"key", "k"}, {"value", "b"}, {"hash", ""}})->status, 409);
    EXPECT_EQ(store(first, {{"key", "k"}, {"value", "b"}, {"hash", "stale"}})->status, 409);
    EXPECT_EQ(store(first, {{"key", "k"}, {"value", "b"}, {"hash", "stale"}, {"force", "true"}})->status, 200);
    // A hash sent for a player who has nothing under the key is a mismatch too, since there is no
    // value for it to name.
    EXPECT_EQ(store(second, {{"key", "k"}, {"value", "c"}, {"hash", hash}})->status, 409) << "nothing stored";
    EXPECT_EQ(store(first, {{"value", "b"}})->status, 400);
    EXPECT_EQ(store(first, {{"key", "k"}})->status, 400);
    EXPECT_EQ(backend().client()->Get("/storage/1.0/state", token(first))->status, 400);
    EXPECT_EQ(backend().client()->Get("/storage/1.0/state?key=k")->status, 401);
    // Five stores had both a key and a value: the first one, three more by the first player and
    // one by the second. Those answered with 409 are listed, the two with a missing field are not.
    EXPECT_EQ(parse(backend().client()->Get("/_control/storage/requests")->body)["requests"].size(), 5u);

    // The control route removes the value without a request from the player; the second delete
    // finds nothing and says so with 404.
    const std::string behind = "/_control/storage/value?player=" + first["playerId"].asString() + "&key=k";
    EXPECT_EQ(backend().client()->Delete(behind)->status, 204);
    EXPECT_EQ(backend().client()->Delete(behind)->status, 404);
    EXPECT_EQ(read(first, "k")->status, 404);
}

// A player holds one message token for each application, so a second registration replaces the
// first, and the list has one device with the later token.
TEST_F(BackendTest, PushKeepsOneTokenPerPlayerAndApp)
{
    const Json::Value player = parse(*backend().controlPost("/_control/players", "{}"));
    const httplib::Headers token{{"Zumel-Access-Token", player["accessToken"].asString()}};
    const std::string path = "/push2/1/apps/game/devices/";
    ASSERT_EQ(backend().client()->Delete("/_control/push/devices")->status, 204);
    const auto registration = [](const std::string& _messageToken) {
        return R"({"messageToken":")" + _messageToken + R"(","type":"APNS"})";
    };
    const std::string refusals[] = {R"({"type":"APNS"})", registration(""), R"({"messageToken":"a"})"};
    for (const std::string& refused : refusals)
        EXPECT_EQ(backend().client()->Post(path + "register", token, refused, "application/json")->status, 400)
            << refused;
    EXPECT_EQ(backend().client()->Post(path + "register", registration("a"), "application/json")->status, 401);
    for (const char* text : {"0a1b", "2c3d"})
        EXPECT_EQ(backend().client()->Post(path + "register", token, registration(text), "application/json")->status,
                  200);
    const Json::Value devices = parse(backend().client()->Get("/_control/push/devices")->body)["devices"];
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]["messageToken"], "2c3d");
    EXPECT_EQ(devices[0]["app"], "game");
    EXPECT_EQ(backend().client()->Post(path + "unregister", token, "", "text/plain")->status, 200);
    EXPECT_EQ(parse(backend().client()->Get("/_control/push/devices")->body)["devices"].size(), 0u);
}

// clockSkew is added to the backend's time in seconds, so -7200 makes it answer as if it were two
// hours earlier.
TEST_F(BackendTest, TheClockCanBeSkewed)
{
    ASSERT_TRUE(backend().client()->Put("/_control/settings", R"({"clockSkew":-7200})", "application/json"));
    const auto skewed = backend().client()->Get("/session/1/apps/app/time");
    // The clock is put right before the answer is checked, because a failing ASSERT leaves the
    // case at once and SetUp does not reset the skew.
    ASSERT_TRUE(backend().client()->Put("/_control/settings", R"({"clockSkew":0})", "application/json"));
    ASSERT_TRUE(skewed);
    EXPECT_NEAR(parse(skewed->body)["time"].asDouble(), static_cast<double>(std::time(nullptr) - 7200), 5.0);
    EXPECT_EQ(backend().client()->Put("/_control/settings", R"({"clockSkew":"soon"})", "application/json")->status,
              400);
}

// Four uploads are refused, each for one reason, before the complete one is accepted. The single
// event listed afterwards shows that none of the refused ones left anything behind.
TEST_F(BackendTest, EventLogsAreKeptOnlyWhenGzippedCompleteAndAuthorised)
{
    const std::string token = parse(*backend().controlPost("/_control/players", "{}"))["accessToken"].asString();
    zcs::analytics::EventLog log;
    log.set_token(token + ",env");
    zcs::analytics::Event* event = log.add_events();
    event->set_name("level_won");
    event->set_timestamp("2018-03-01T12:34:56.007+0200");
    zcs::analytics::Parameter* parameter = event->add_parameters();
    parameter->set_key("level");
    parameter->set_value("12");
    zcs::analytics::EventLog incomplete = log;
    incomplete.clear_token();

    const char* const path = "/grenlow/1/events/apps/app";
    const httplib::Headers gzipped = {{"Zumel-Access-Token", token}, {"Content-Encoding", "gzip"}};
    struct Case {
        httplib::Headers headers;
        std::string body;
        int status;
    };
    // In order: no access token, a body that is not gzip, a log without its token, a log sent
    // uncompressed without the gzip header, and the good one.
    const Case cases[] = {
        {{{"Content-Encoding", "gzip"}}, zcs::analytics::serializeGzipped(log), 401},
        {gzipped, "not gzip", 400},
        {gzipped, zcs::analytics::serializeGzipped(incomplete), 400},
        {{{"Zumel-Access-Token", token}}, log.SerializeAsString(), 400},
        {gzipped, zcs::analytics::serializeGzipped(log), 200},
    };
    for (const Case& c : cases) {
        const auto result = backend().client()->Post(path, c.headers, c.body, "application/protobuf");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << result->body;
    }
    const Json::Value events = parse(backend().client()->Get("/_control/analytics/events")->body)["events"];
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["token"].asString(), token + ",env");
    EXPECT_EQ(events[0]["name"].asString(), "level_won");
    EXPECT_EQ(compactJson(events[0]["parameters"]), R"([["level","12"]])");
    EXPECT_EQ(backend().client()->Delete("/_control/analytics/events")->status, 204);
}

// One name can have a common version and versions for segments. The answer lists one version per
// name, chosen by the segment in the request, and names the assets it could not find.
TEST_F(BackendTest, AssetMetadataListsKnownAssetsAndFailsUnknownOnes)
{
    ASSERT_TRUE(backend().clearAssets());
    const auto registered = backend().client()->Post("/session/1/apps/app/sessions/register", signedBody(), "application/json");
    const httplib::Headers player{{"Zumel-Access-Token", parse(registered->body)["accessToken"].asString()}};
    const std::optional<std::string> path = backend().putAsset("dir/a b", "common");
    ASSERT_TRUE(path);
    // Both uploads share the name, so the size tells which version an answer gives: 6 bytes for
    // "common", 11 for "for testers".
    ASSERT_TRUE(backend().putAsset("dir/a b", "for testers", "testers"));
    EXPECT_EQ(*path, "/cdn/assets/9efab2399c7c560b34de477b9aa0a465/dir/a b");

    const auto first = backend().client()->Get("/apdrive/1/apps/app/assets?name=dir%2Fa%20b", player);
    ASSERT_EQ(first->status, 200);
    const Json::Value listed = parse(first->body);
    ASSERT_EQ(listed["assets"].size(), 1u);
    EXPECT_EQ(listed["failedAssets"].size(), 0u);
    const Json::Value& asset = listed["assets"][0];
    EXPECT_EQ(asset["name"].asString(), "dir/a b");
    EXPECT_EQ(asset["hash"].asString(), "9efab2399c7c560b34de477b9aa0a465");
    EXPECT_EQ(asset["size"].asInt64(), 6);
    // In the URL the space is percent-encoded while the slash stays, although putAsset returned
    // the path with a plain space.
    EXPECT_EQ(asset["cdnURL"].asString(), backend().baseUrl() + "/cdn/assets/9efab2399c7c560b34de477b9aa0a465/dir/a%20b");
    EXPECT_EQ(asset["url"], asset["cdnURL"]);

    const auto segmented = backend().client()->Post(
        "/apdrive/2/apps/app/assets", player, R"({"request":{"variables":{"app":{"segment":"testers"}}},"names":["dir/a b","x"]})",
        "application/json");
    // One missing name makes the status 404, but the body still describes the asset that was
    // found, so a client has to read it on this status too.
    ASSERT_EQ(segmented->status, 404);
    const Json::Value partly = parse(segmented->body);
    EXPECT_EQ(partly["assets"][0]["size"].asInt64(), 11);
    EXPECT_EQ(partly["failedAssets"], parse(R"(["x"])"));
    // Without names the answer is not limited to chosen assets, and without a segment the testers'
    // version is not added, so the two uploads give one entry.
    const auto all = backend().client()->Post("/apdrive/2/apps/app/assets", player, R"({"request":{"variables":{"app":{}}}})",
                                              "application/json");
    EXPECT_EQ(parse(all->body)["assets"].size(), 1u);
    EXPECT_EQ(backend().client()->Get("/apdrive/1/apps/app/assets")->status, 401);
    EXPECT_EQ(backend().client()->Post("/apdrive/2/apps/app/assets", player, "{}", "application/json")->status, 400);
}

// Checks plain downloads first, then a queue of faults that each spoil one request, and last a
// fault limited to one method. The uploaded bytes serve as the reference.
TEST_F(BackendTest, AssetFilesAnswerRangesAndTheirFileFaults)
{
    std::string bytes(5000, '\0');
    // The values follow an uneven pattern, so a range taken from a slightly wrong offset does not
    // match. Byte 3, for example, is 21 + 1, or 22.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 3);
    ASSERT_TRUE(backend().clearAssets());
    const std::optional<std::string> path = backend().putAsset("ranged", bytes);
    ASSERT_TRUE(path);
    const auto head = backend().client()->Head(path->c_str());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Accept-Ranges"), "bytes");
    EXPECT_EQ(head->body, "");

    const auto get = [&](const std::string& _range) {
        httplib::Headers headers;
        if (!_range.empty())
            headers.emplace("Range", _range);
        return backend().client()->Get(path->c_str(), headers);
    };
    const auto whole = get("");
    EXPECT_EQ(whole->status, 200);
    EXPECT_TRUE(whole->body == bytes);
    // The last position is inclusive and may lie past the end: 1000-5000 is cut to 1000-4999,
    // which is 4000 bytes.
    const auto tail = get("bytes=1000-5000");
    EXPECT_EQ(tail->status, 206);
    EXPECT_EQ(tail->get_header_value("Content-Range"), "bytes 1000-4999/5000");
    EXPECT_TRUE(tail->body == bytes.substr(1000));
    EXPECT_TRUE(get("bytes=10-19")->body == bytes.substr(10, 10));
    // The file has positions 0 to 4999, so a range from 5000 on holds nothing and is refused with
    // 416.
    EXPECT_EQ(get("bytes=5000-")->status, 416);
    // Each GET adds its Range header to the list, with an empty text for none; the HEAD request
    // before them adds nothing.
    EXPECT_EQ(backend().assetRanges(),
              (std::vector<std::string>{"", "bytes=1000-5000", "bytes=10-19", "bytes=5000-"}));

    backend::Fault ignore;
    ignore.ignoreRange = true;
    backend::Fault longer;
    longer.lengthDelta = 1;
    backend::Fault corrupt;
    corrupt.corrupt = true;
    backend::Fault cut;
    cut.cutAfter = 2000;
    // The faults are queued in this order and each serves one request, so the four requests below
    // must keep the order too.
    for (const backend::Fault& fault : {ignore, longer, corrupt, cut})
        ASSERT_TRUE(backend().addFault(*path, fault));
    const auto ignored = get("bytes=1000-5000");
    EXPECT_EQ(ignored->status, 200);
    EXPECT_TRUE(ignored->body == bytes);
    const auto extra = get("");
    EXPECT_EQ(extra->body.size(), 5001u);
    const auto changed = get("");
    EXPECT_EQ(changed->body.size(), 5000u);
    EXPECT_NE(changed->body.back(), bytes.back());
    // The connection ends after 2000 of 5000 bytes, which the client reports as a failed transfer
    // and not as a short body.
    EXPECT_FALSE(get(""));
    EXPECT_EQ(backend().client()->Get("/cdn/assets/00000000000000000000000000000000/ranged")->status, 404);

    // A fault for one method waits for a request of that method.
    backend::Fault refused;
    refused.status = 503;
    refused.method = "GET";
    ASSERT_TRUE(backend().addFault(*path, refused));
    // The HEAD request passes and leaves the fault in place; the next GET uses it up, and the one
    // after that is served.
    EXPECT_EQ(backend().client()->Head(path->c_str())->status, 200);
    EXPECT_EQ(get("")->status, 503);
    EXPECT_EQ(get("")->status, 200);
}

// Three vouchers are set up: one bought through a provider, one from a code without a provider,
// and one that is not consumable. Who sees them and who may consume them is then checked by player
// and provider.
TEST_F(BackendTest, WalletVouchersBelongToOnePlayerAndProvider)
{
    const auto [owner, ownerToken] = newPlayer(backend());
    const auto [other, otherToken] = newPlayer(backend());
    // _extra is put into the object right after productId, so it has to begin with a comma or be
    // empty.
    const auto seed = [&, &owner = owner](const std::string& _extra) {
        return parse(*backend().controlPost("/_control/vouchers",
                                            R"({"player":")" + owner + R"(","productId":"gold_pack_1")" + _extra + "}"))["id"]
            .asString();
    };
    const std::string bought = seed(R"(,"provider":"Simulator")");
    const std::string coded = seed(R"(,"sourceType":"codes","clientData":{"gold":5})");
    const std::string fixed = seed(R"(,"provider":"Simulator","consumable":false)");
    const auto state = [&](const httplib::Headers& _token, const std::string& _provider) {
        return parse(backend().client()->Get("/wallet/3.0/state?provider=" + _provider, _token)->body)["vouchers"];
    };
    // Vouchers are listed in the order they were added, which puts the one from the code at index
    // 1, between the two of the provider.
    const Json::Value listed = state(ownerToken, "Simulator");
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1]["id"].asString(), coded);
    EXPECT_EQ(listed[1]["sourceType"].asString(), "codes");
    EXPECT_EQ(listed[1]["clientData"]["gold"].asInt(), 5);
    EXPECT_EQ(state(ownerToken, "Other").size(), 1u) << "a voucher of no provider shows for every one";
    EXPECT_EQ(state(otherToken, "Simulator").size(), 0u);
    EXPECT_EQ(backend().client()->Get("/wallet/3.0/state?provider=Simulator")->status, 401);
    EXPECT_EQ(backend().client()->Get("/wallet/3.0/state", ownerToken)->status, 400);

    const auto consume = [&](const httplib::Headers& _token, const std::string& _body) {
        return backend().client()->Post("/wallet/3.0/consume", _token, _body, "application/json");
    };
    const std::string ofBought = R"({"id":")" + bought + R"(","provider":"Simulator"})";
    EXPECT_EQ(consume(otherToken, ofBought)->status, 404) << "another player's voucher";
    EXPECT_EQ(consume(ownerToken, R"({"id":")" + fixed + R"(","provider":"Simulator"})")->status, 406);
    EXPECT_EQ(consume(ownerToken, R"({"id":7,"provider":"Simulator"})")->status, 400);
    const auto consumed = consume(ownerToken, ofBought);
    ASSERT_EQ(consumed->status, 200);
    EXPECT_EQ(parse(consumed->body)["vouchers"].size(), 2u);
    EXPECT_EQ(consume(ownerToken, ofBought)->status, 404) << "consumed once";
}

// Two consumes of one voucher overlap here, with the test's own connection as the faster one. The
// request has to wait for that connection's lock and must then look the voucher up afresh; a
// lookup made before the deletion would still find it.
TEST_F(BackendTest, AVoucherConsumedMeanwhileIsNotConsumedAgain)
{
    const auto [owner, token] = newPlayer(backend());
    const std::string id =
        parse(*backend().controlPost("/_control/vouchers", R"({"player":")" + owner + R"(","productId":"gold_pack_1"})"))["id"]
            .asString();
    // This connection plays a second consume of the same voucher: it holds the write
    // lock while the request comes in, then removes the voucher and lets go.
    DatabaseConnection other(backend().databasePath());
    // A plain BEGIN would take no lock until a later statement needs one; IMMEDIATE takes the
    // write lock at once, so the request started next meets it.
    other.run("BEGIN IMMEDIATE");
    // Without std::launch::async the call might be put off until get(), after the commit, and the
    // two consumes would not overlap.
    std::future<int> consumed = std::async(std::launch::async, [&, &token = token] {
        return backend().client()->Post("/wallet/3.0/consume", token, R"({"id":")" + id + R"(","provider":"Simulator"})",
                                        "application/json")->status;
    });
    // Gives the request time to arrive and wait for the lock before the voucher is deleted.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.run("DELETE FROM wallet_vouchers WHERE id = '" + id + "'");
    other.run("COMMIT");
    EXPECT_EQ(consumed.get(), 404);
}

// Follows one mailbox through reading, cursors, posts from another player and a move to another
// node. Requests name the node in Node-Key, and a player may post to another's mailbox but not
// read or delete there.
TEST_F(BackendTest, ActorMailboxesListFromTheirNodesAndKeepToTheirOwners)
{
    const auto [owner, ownerToken] = newPlayer(backend());
    const auto [other, otherToken] = newPlayer(backend());
    const std::string own = "/messaging/1.0/actor/u/message";
    httplib::Headers headers = ownerToken;
    headers.emplace("Node-Key", "_index");
    const auto get = [&](const std::string& _target) { return backend().client()->Get(_target, headers); };
    const auto contents = [](const httplib::Result& _result) {
        std::vector<std::string> listed;
        const Json::Value answer = parse(_result->body);
        for (const Json::Value& element : answer["messages"])
            listed.push_back(element["message"]["content"].asString());
        return listed;
    };
    std::vector<std::string> cursors;
    // Each created message answers with a cursor, kept here so that later requests can start from
    // a known message: cursors[0] stands at "a", cursors[2] at "c".
    for (const char* content : {"a", "b", "c"})
        cursors.push_back(parse(*backend().controlPost("/_control/messaging/messages", R"({"player":")" + owner +
                                                           R"(","message":{"content":")" + content + R"("}})"))["cursor"]
                              .asString());

    EXPECT_EQ(backend().client()->Get(own + "/unread", ownerToken)->status, 400) << "no Node-Key";
    EXPECT_EQ(backend().client()->Get(own + "/unread", {{"Node-Key", "_index"}})->status, 401);
    // Listing unread marks what it returns as read: of a, b and c the first request takes two, the
    // second gets the one left, and the third finds nothing and answers 204.
    EXPECT_EQ(contents(get(own + "/unread?amount=2")), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(contents(get(own + "/unread")), std::vector<std::string>{"c"});
    EXPECT_EQ(get(own + "/unread")->status, 204) << "all read";
    // A cursor excludes its own message. Backwards from "c" the nearest is "b", and forwards from
    // "a" come "b" and "c".
    EXPECT_EQ(contents(get(own + "/" + cursors[2] + "?backwards=true&amount=1")), std::vector<std::string>{"b"});
    EXPECT_EQ(contents(get(own + "/" + cursors[0])), (std::vector<std::string>{"b", "c"}));
    // Backwards without a cursor starts at the newest message, yet the two chosen are still listed
    // oldest first.
    EXPECT_EQ(contents(get(own + "?backwards=true&amount=2")), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(get(own + "/c999999999")->status, 205);
    EXPECT_EQ(get(own + "/elsewhere")->status, 400);
    EXPECT_EQ(get(own + "?amount=0")->status, 400);

    const std::string others = "/messaging/1.0/actor/u-" + other + "/message";
    EXPECT_EQ(get(others)->status, 403);
    EXPECT_EQ(backend().client()->Delete(others + "?id=m1", headers)->status, 403);
    // Posting needs the type text/plain and an actor that exists; the same text sent as JSON gives
    // 400, and an unknown actor 404.
    EXPECT_EQ(backend().client()->Post(others, headers, "hi", "application/json")->status, 400);
    EXPECT_EQ(backend().client()->Post("/messaging/1.0/actor/u-999999/message", headers, "hi", "text/plain")->status,
              404);
    const auto told = backend().client()->Post(others, headers, "hi", "text/plain");
    ASSERT_EQ(told->status, 202);
    const std::string id = parse(told->body)["id"].asString();
    httplib::Headers otherHeaders = otherToken;
    otherHeaders.emplace("Node-Key", "_index");
    const Json::Value received = parse(backend().client()->Get(others + "/unread", otherHeaders)->body)["messages"];
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["message"]["id"].asString(), id);
    EXPECT_EQ(received[0]["message"]["from"].asString(), owner);
    // A malformed id gives 400, and a well-formed one that is already deleted gives 404.
    EXPECT_EQ(backend().client()->Delete(others + "?id=bogus", otherHeaders)->status, 400);
    EXPECT_EQ(backend().client()->Delete(others + "?id=" + id, otherHeaders)->status, 200);
    EXPECT_EQ(backend().client()->Delete(others + "?id=" + id, otherHeaders)->status, 404);

    // After the move the old Node-Key no longer serves, and the 410 tells the client which node to
    // use from now on.
    ASSERT_EQ(backend().client()->Put("/_control/messaging/actors/" + owner + "/node", R"({"node":"edge-two"})",
                                      "application/json")->status,
              204);
    const auto moved = get(own);
    EXPECT_EQ(moved->status, 410);
    EXPECT_EQ(parse(moved->body)["node"].asString(), "edge-two");
    // The headers are a multimap, so adding the new key without erasing the old one would send
    // both.
    headers.erase("Node-Key");
    headers.emplace("Node-Key", "edge-two");
    EXPECT_EQ(contents(get(own)), (std::vector<std::string>{"a", "b", "c"}));
}

// Verifying tells what a code stands for without using it up, so the redeem after it still
// succeeds. Redeeming gives the player a voucher once; a second attempt shows in the result text.
TEST_F(BackendTest, CodesRewardsAndGiftsAnswerFromTheirTables)
{
    const auto [player, token] = newPlayer(backend());
    const Json::Value verified = parse(backend().client()->Get("/codes/1.0/verify?code=KELVANE-GOLD", token)->body);
    EXPECT_EQ(verified["result"].asString(), "OK");
    EXPECT_EQ(verified["productId"].asString(), "gold_pack_1");
    EXPECT_EQ(parse(backend().client()->Get("/codes/1.0/verify?code=nope", token)->body)["result"].asString(),
              "INVALID_CODE");
    const auto redeem = [&, &token = token] {
        return parse(backend().client()->Post("/codes/1.0/redeem", token, "code=KELVANE-GOLD",
                                               "application/x-www-form-urlencoded")->body);
    };
    const Json::Value redeemed = redeem();
    EXPECT_EQ(redeemed["result"].asString(), "OK");
    EXPECT_FALSE(redeemed["voucher"]["id"].asString().empty());
    EXPECT_EQ(redeem()["result"].asString(), "ALREADY_REDEEMED");

    const Json::Value daily = parse(backend().client()->Get("/reward/1.0/verify?id=reward.daily", token)->body);
    EXPECT_EQ(daily["result"].asString(), "LIMIT_EXCEEDED");
    EXPECT_EQ(daily["nextAvailable"].asInt(), 3600);
    EXPECT_EQ(backend().client()->Post("/reward/1.0/deliverGift", token, R"({"id":"reward.rainbowbubble"})",
                                       "application/json")->status,
              400);
    EXPECT_EQ(backend().client()->Get("/reward/1.0/verify?id=reward.daily")->status, 401);
}

// Each consent document names a page of the backend's own, and the privacy page the game's
// privacy button opens lists them, in the player's language.
TEST_F(BackendTest, ConsentDocumentsNameTheirOwnPagesAndThePrivacyPageListsThem)
{
    const auto [player, token] = newPlayer(backend());
    const auto client = backend().client();
    for (const auto& [locale, title] :
         {std::pair{"en_GB", "Privacy notice"}, std::pair{"de_DE", "Datenschutzhinweis"}}) {
        const auto listed = client->Get(std::string("/consent/1/apps/app/player/consents?locale=") + locale, token);
        ASSERT_EQ(listed->status, 200) << locale;
        const Json::Value consents = parse(listed->body)["consents"];
        ASSERT_EQ(consents.size(), 2u);
        const std::string url = consents[1]["content"]["sections"][0]["url"].asString();
        // rfind with position 0 can match only at the start of the text, so this checks that the
        // URL begins with the backend's own address.
        ASSERT_EQ(url.rfind(backend().baseUrl() + "/consent/pages/privacy", 0), 0u) << url;
        // The client already knows the host, so the base URL is cut off and only the rest is
        // requested.
        const auto shown = client->Get(url.substr(backend().baseUrl().size()));
        ASSERT_EQ(shown->status, 200) << url;
        EXPECT_EQ(shown->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(shown->body.find(std::string("<h1>") + title + "</h1>"), std::string::npos) << shown->body;
        EXPECT_NE(shown->body.find(consents[1]["content"]["sections"][0]["text"].asString()), std::string::npos);
    }
    const auto index = client->Get("/privacyweb/index.html?token=t&appId=fizzgrove&locale=en");
    ASSERT_EQ(index->status, 200);
    for (const char* link : {"href=\"/consent/pages/tos\"", "href=\"/consent/pages/privacy\""})
        EXPECT_NE(index->body.find(link), std::string::npos) << link;
    for (const char* path : {"/consent/pages/other", "/consent/pages/", "/consent/pages/<b>"})
        EXPECT_EQ(client->Get(path)->status, 404) << path;
}

// Control routes set up users, friends, a profile, the page size and an expired token; the
// requests after that carry their access token in the query.
TEST_F(BackendTest, GraphPagesFriendsAnswersPicturesAndRefusesUnknownOrExpiredTokens)
{
    ASSERT_TRUE(backend().controlPost("/_control/graph/users", R"({"token": "tok-ann", "id": "g-ann"})"));
    ASSERT_TRUE(backend().controlPost("/_control/graph/users", R"({"token": "tok-old", "id": "g-old"})"));
    for (const char* friendId : {"g-bo", "g-cy", "g-di"})
        ASSERT_TRUE(backend().controlPost("/_control/graph/friends",
                                          std::string(R"({"user": "g-ann", "friend": ")") + friendId + "\"}"));
    const auto client = backend().client();
    ASSERT_EQ(client->Put("/_control/graph/profiles/g-cy", R"({"name": "Cy Po", "first_name": "Cy", "last_name": "Po",
                                                                "app_user": false})",
                          "application/json")->status,
              204);
    ASSERT_EQ(client->Put("/_control/graph/settings", R"({"pageSize": 2})", "application/json")->status, 204);
    ASSERT_EQ(client->Put("/_control/graph/tokens", R"({"token": "tok-old", "expiresIn": 0})", "application/json")->status,
              204);

    // Three friends in pages of two, linked by "paging"."next".
    const auto first = client->Get("/v2.9/me/friends?fields=name&format=json&access_token=tok-ann");
    ASSERT_EQ(first->status, 200);
    const Json::Value page = parse(first->body);
    ASSERT_EQ(page["data"].size(), 2u);
    EXPECT_EQ(page["data"][0]["id"].asString(), "g-bo");
    EXPECT_TRUE(page["data"][0]["installed"].asBool());
    EXPECT_EQ(page["data"][1]["name"].asString(), "Cy Po");
    // g-cy was given app_user false, and installed is then left out rather than set to false.
    EXPECT_FALSE(page["data"][1].isMember("installed"));
    const std::string next = page["paging"]["next"].asString();
    ASSERT_EQ(next.rfind(backend().baseUrl() + "/v2.9/me/friends?", 0), 0u) << next;
    // The link is followed as it stands, apart from the base URL, so it must carry the token and
    // the position itself. The last page has no paging member, which tells a client to stop.
    const Json::Value last = parse(client->Get(next.substr(backend().baseUrl().size()))->body);
    ASSERT_EQ(last["data"].size(), 1u);
    EXPECT_EQ(last["data"][0]["id"].asString(), "g-di");
    EXPECT_FALSE(last.isMember("paging"));

    const auto picture = client->Get("/g-bo/picture?type=large");
    ASSERT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    // A PNG file begins with a byte that is not text, followed by the letters PNG, so the
    // comparison starts at position 1.
    EXPECT_EQ(picture->body.substr(1, 3), "PNG");
    EXPECT_NE(picture->body, client->Get("/g-cy/picture?width=50&height=50")->body);
    EXPECT_EQ(client->Get("/nobody/picture?type=large")->status, 404);

    // The game's page, which its Like opens; no other name reaches it.
    const auto gamePage = client->Get("/pages/fizzgrove");
    ASSERT_EQ(gamePage->status, 200);
    EXPECT_EQ(gamePage->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(gamePage->body.find("<h1>Fizzgrove</h1>"), std::string::npos);
    for (const char* path : {"/pages/", "/pages/<b>x", "/pages/fizzgrove/../x"})
        EXPECT_EQ(client->Get(path)->status, 404) << path;

    // An unknown and an expired token are refused in the same way, on each of the three routes and
    // for a delete as well.
    for (const char* token : {"tok-unknown", "tok-old"}) {
        for (const char* path : {"/v2.9/me", "/v2.9/me/friends", "/v2.9/me/apprequests"}) {
            const auto refused = client->Get(std::string(path) + "?format=json&access_token=" + token);
            EXPECT_EQ(refused->status, 401) << path << " " << token;
            EXPECT_EQ(parse(refused->body)["error"]["code"].asInt(), 190);
        }
        EXPECT_EQ(client->Delete(std::string("/v2.9/me/apprequests?format=json&access_token=") + token)->status, 401);
    }
    const Json::Value me = parse(client->Get("/v2.9/me?format=json&access_token=tok-ann")->body);
    EXPECT_EQ(me["id"].asString(), "g-ann");
    EXPECT_EQ(me["name_format"].asString(), "{first} {last}");
}

// Two requests go to one user and one to another, and ids keeps their order, so ids[2] is the one
// the first user must not be able to delete.
TEST_F(BackendTest, GraphAppRequestsAreListedAndDeletedForTheirRecipientOnly)
{
    ASSERT_TRUE(backend().controlPost("/_control/graph/users", R"({"token": "tok-eve", "id": "g-eve"})"));
    ASSERT_TRUE(backend().controlPost("/_control/graph/users", R"({"token": "tok-fay", "id": "g-fay"})"));
    std::vector<std::string> ids;
    for (const char* to : {"g-eve", "g-eve", "g-fay"}) {
        const auto id = backend().controlPost(
            "/_control/graph/apprequests",
            std::string(R"({"to": ")") + to + R"(", "from": "g-bo", "message": "A life!", "data": "life"})");
        ASSERT_TRUE(id);
        ids.push_back(parse(*id)["id"].asString());
    }
    const auto client = backend().client();
    const std::string query = "?format=json&access_token=tok-eve";
    Json::Value listed = parse(client->Get("/v2.9/me/apprequests" + query)->body);
    ASSERT_EQ(listed["data"].size(), 2u);
    EXPECT_EQ(listed["data"][0]["from"]["id"].asString(), "g-bo");
    EXPECT_EQ(listed["data"][0]["data"].asString(), "life");
    // Another user's request is not the caller's to delete.
    EXPECT_EQ(client->Delete("/v2.9/me/apprequests" + query + "&ids=" + ids[0] + "," + ids[2])->status, 200);
    listed = parse(client->Get("/v2.9/me/apprequests" + query)->body);
    // ids[0] is gone and ids[1] is left. The 200 above therefore does not say that each id named
    // was deleted.
    ASSERT_EQ(listed["data"].size(), 1u);
    EXPECT_EQ(listed["data"][0]["id"].asString(), ids[1]);
    EXPECT_EQ(client->Delete("/v2.9/me/apprequests" + query)->status, 200);
    EXPECT_EQ(parse(client->Get("/v2.9/me/apprequests" + query)->body)["data"].size(), 0u);
    EXPECT_EQ(parse(client->Get("/v2.9/me/apprequests?format=json&access_token=tok-fay")->body)["data"].size(), 1u);
}

// Plays through a weekly board: scores come in while it is open, the clock moves on a week, and
// rewards are claimed from the closed board by rank. The clock skew takes the place of waiting.
TEST_F(BackendTest, WeeklyBoardsRankStoredScoresAndAnswerClaimsFromTheirOwnRank)
{
    const auto player = [&] { return parse(*backend().controlPost("/_control/players", "{}")); };
    const auto query = [](const Json::Value& _player) {
        return "platform=mobile&accessToken=" + _player["accessToken"].asString();
    };
    const auto client = backend().client();
    const auto board = [&](const Json::Value& _player, const std::string& _id = "") {
        return parse(client->Get("/api/v1/leaderboard?" + (_id.empty() ? "" : "id=" + _id + "&") + query(_player))->body);
    };
    const auto post = [&](const std::string& _route, const Json::Value& _player, const std::string& _body) {
        return client->Post("/api/v1/leaderboard/" + _route + "?" + query(_player), _body, "application/json");
    };
    // ASSERT needs a function that returns void, and its failure leaves only this lambda, not the
    // case.
    const auto skew = [&](int64_t _seconds) {
        ASSERT_EQ(client->Put("/_control/settings", R"({"clockSkew":)" + std::to_string(_seconds) + "}",
                              "application/json")->status, 204);
    };
    // Tests share the store: a week of its own, well away from the others.
    skew(-70 * 7 * 86400);
    const Json::Value a = player(), b = player(), c = player();
    const std::string week = board(a)["id"].asString();
    ASSERT_EQ(week.rfind("weekly-", 0), 0u);
    const auto score = [&](const Json::Value& _player, int _seed, int64_t _score, const std::string& _id) {
        return post("score", _player, R"({"name_seed":)" + std::to_string(_seed) + R"(,"leaderboard":")" + _id +
                                          R"(","score":)" + std::to_string(_score) + R"(,"facebook_id":"fb-)" +
                                          std::to_string(_seed) + R"("})");
    };
    EXPECT_TRUE(parse(score(a, 11, 150, week)->body)["success"].asBool());
    EXPECT_TRUE(parse(score(a, 11, 120, week)->body)["success"].asBool()); // the best stays
    EXPECT_TRUE(parse(score(b, 22, 300, week)->body)["success"].asBool());
    EXPECT_EQ(parse(score(c, 33, 5, "weekly-1")->body)["error"].asString(), "closed");
    // -1 and 1000000001 lie outside the range of scores, a seed of 0 and a board named by a number
    // are not taken, and the last body is no object.
    for (const char* refused : {R"({"name_seed":1,"leaderboard":"x","score":-1})",
                                R"({"name_seed":0,"leaderboard":"x","score":1})",
                                R"({"name_seed":1,"leaderboard":"x","score":1000000001})",
                                R"({"name_seed":1,"leaderboard":7,"score":1})", "[]"})
        EXPECT_EQ(post("score", a, refused)->status, 400) << refused;
    EXPECT_EQ(client->Post("/api/v1/leaderboard/score?platform=mobile&accessToken=nobody", "{}", "application/json")
                  ->status, 401);
    EXPECT_EQ(client->Get("/api/v1/leaderboard?platform=mobile")->status, 401);

    Json::Value current = board(a);
    ASSERT_EQ(current["players"].size(), 2u);
    // player_index counts from 0 and rank from 1: with 300 before 150, player a is at index 1 and
    // claims rank 2 below.
    EXPECT_EQ(current["player_index"].asInt(), 1);
    EXPECT_EQ(current["players"][0]["score"].asUInt(), 300u);
    EXPECT_FALSE(current["players"][0].isMember("facebook_id")); // another player's
    EXPECT_EQ(current["players"][1]["facebook_id"].asString(), "fb-11");
    EXPECT_EQ(current["players"][1]["score"].asUInt(), 150u);
    EXPECT_FALSE(board(c).isMember("player_index"));
    EXPECT_EQ(parse(post("reward", a, R"({"leaderboard":")" + week + R"(","rank":2})")->body)["error"].asString(),
              "not_ended");

    // This is one week after the first skew: -69 weeks are -41731200 seconds, -70 weeks were
    // -42336000. The first board is now over, and a new, empty one is current.
    skew(-69 * 7 * 86400);
    current = board(a, week);
    EXPECT_NE(current["id"].asString(), week);
    EXPECT_EQ(current["players"].size(), 0u);
    // The id in the request names the board the client knew last; once that has ended, it comes
    // back as prev_leaderboard beside the new one.
    EXPECT_EQ(current["prev_leaderboard"]["id"].asString(), week);
    EXPECT_EQ(current["prev_leaderboard"]["player_index"].asInt(), 1);
    // In the ended board a player without a score has index -1, whereas the current board leaves
    // the member out.
    EXPECT_EQ(board(c, week)["prev_leaderboard"]["player_index"].asInt(), -1);
    const auto claim = [&](const Json::Value& _player, int _rank) {
        return parse(post("reward", _player, R"({"leaderboard":")" + week + R"(","rank":)" + std::to_string(_rank) +
                                                 "}")->body);
    };
    // The claimed rank is compared with the stored one; a wrong claim uses nothing up, as the
    // right one still succeeds after it.
    EXPECT_EQ(claim(a, 1)["error"].asString(), "wrong_rank");
    EXPECT_TRUE(claim(a, 2)["success"].asBool());
    EXPECT_TRUE(claim(a, 2)["success"].asBool()); // a claim whose answer was lost
    EXPECT_EQ(claim(c, 1)["error"].asString(), "no_participant");
    // An ended board takes no late score, however high, so the ranks claimed are those it ended with.
    EXPECT_EQ(parse(score(c, 33, 1000000000, week)->body)["error"].asString(), "closed");
    // 400 points would have put player a ahead of the 300, and yet player b can still claim rank 1
    // below.
    EXPECT_EQ(parse(score(a, 11, 400, week)->body)["error"].asString(), "closed");
    EXPECT_EQ(claim(c, 1)["error"].asString(), "no_participant");
    EXPECT_TRUE(claim(b, 1)["success"].asBool());
    EXPECT_EQ(client->Get("/api/v1/leaderboard?id=weekly-x&" + query(a))->status, 400);
    // SetUp does not reset the skew, so the case has to put the clock back itself.
    skew(0);
}

// The first process is killed, not stopped, so it has no chance to save anything at its end; what
// the second one finds must have been written to the database while the first was still serving.
TEST(LocalBackendProgram, PrintsItsAddressAndKeepsPlayersWhenKilled)
{
    LocalBackendServer first(LOCAL_BACKEND_PROGRAM, LocalBackendServer::Transport::Http);
    ASSERT_TRUE(first.start());
    EXPECT_EQ(first.baseUrl().rfind("http://127.0.0.1:", 0), 0u) << first.baseUrl();
    const std::optional<std::string> refreshToken = first.registerPlayer("app");
    ASSERT_TRUE(refreshToken);
    ASSERT_TRUE(first.registerPlayer("app"));
    first.kill();

    LocalBackendServer second(LOCAL_BACKEND_PROGRAM, LocalBackendServer::Transport::Https, first.databasePath());
    ASSERT_TRUE(second.start());
    EXPECT_EQ(second.playerCount(), 2);
    Json::Value refreshing(Json::objectValue);
    refreshing["refreshToken"] = *refreshToken;
    const auto refreshed =
        second.client()->Post("/session/1/apps/app/sessions/refresh", signedBody(refreshing), "application/json");
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->status, 200);
}

// 1 GiB of zeros, gzipped: about 1 MB.
std::string gzipBomb()
{
    z_stream stream{};
    // 15 is zlib's largest window, and adding 16 asks for a gzip header and trailer instead of the
    // zlib ones.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_RLE), Z_OK);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    for (int chunk = 0; chunk < 1024; ++chunk) {
        // zlib's input pointer is not const although deflate only reads from it, hence the
        // const_cast. Each round offers the same 1 MiB of zeros again, so the full gigabyte is
        // never held in memory here.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(zeros.size());
        // Only the last chunk, number 1023, ends the stream; without Z_FINISH the gzip data would
        // lack its end and trailer.
        const int flush = chunk == 1023 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means that deflate may hold more, so it is called again until it
        // leaves some room; by then it has also taken all the input.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof(buffer);
            deflate(&stream, flush);
            out.append(buffer, sizeof(buffer) - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// Sends bodies that are small on the wire and huge when unpacked, and checks the status, the time
// and the memory of the backend. It runs as a process of its own, so the measured memory does not
// include the test's.
TEST(LocalBackendProgram, BoundsBodiesAfterDecodingAndReadsNoneWithoutAToken)
{
    LocalBackendServer server(LOCAL_BACKEND_PROGRAM, LocalBackendServer::Transport::Http);
    ASSERT_TRUE(server.start());
    const std::string bomb = gzipBomb();
    ASSERT_LT(bomb.size(), 1100000u);
    const std::string token = parse(*server.controlPost("/_control/players", "{}"))["accessToken"].asString();
    const std::unique_ptr<httplib::Client> client = server.client();
    // The same body gets three different answers: 401 where a token is needed and missing, 413
    // where the request is otherwise acceptable, and 404 on a path without a route. The fourth
    // case shows that 5 MiB sent without compression are too much as well. Registration needs no
    // token, so only the size stops it.
    const struct {
        const char* path;
        httplib::Headers headers;
        std::string body;
        int status;
    } cases[] = {
        {"/grenlow/1/events/apps/app", {{"Content-Encoding", "gzip"}}, bomb, 401},
        {"/grenlow/1/events/apps/app", {{"Content-Encoding", "gzip"}, {"Zumel-Access-Token", token}}, bomb, 413},
        {"/session/1/apps/app/sessions/register", {{"Content-Encoding", "gzip"}}, bomb, 413},
        {"/session/1/apps/app/sessions/register", {}, std::string(5 << 20, ' '), 413},
        {"/nowhere", {{"Content-Encoding", "gzip"}}, bomb, 404},
    };
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const auto result = client->Post(c.path, c.headers, c.body, "application/octet-stream");
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, c.status) << c.path << ": " << result->body;
        // The bound on time would catch a backend that labours through a huge body before it
        // refuses it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.path;
        // The unread rest of a refused body is not taken for the client's next request.
        const auto next = client->Get("/session/1/apps/app/time");
        ASSERT_TRUE(next);
        EXPECT_EQ(next->status, 200);
    }
    const long peak = server.peakMemoryKb();
    EXPECT_GT(peak, 0);
    // 300 * 1024 KB are 300 MiB, far less than the 1 GiB one unpacked body would need, so a
    // backend that unpacked it whole into memory would fail here.
    EXPECT_LT(peak, 300 * 1024);
    RecordProperty("backend_peak_memory_kb", std::to_string(peak));
}

// The backend is started with control off. Control requests of four methods then get 403, settings
// and uploads included, while registration goes on as usual.
TEST(LocalBackendProgram, RefusesControlRoutesUnlessAskedForThem)
{
    LocalBackendServer server(LOCAL_BACKEND_PROGRAM, LocalBackendServer::Transport::Http, "", {},
                              LocalBackendServer::Control::Off);
    ASSERT_TRUE(server.start());
    const std::unique_ptr<httplib::Client> client = server.client();
    EXPECT_EQ(client->Post("/_control/players", "{}", "application/json")->status, 403);
    EXPECT_EQ(client->Get("/_control/players")->status, 403);
    EXPECT_EQ(client->Put("/_control/settings", R"({"clientSecret":"mine"})", "application/json")->status, 403);
    EXPECT_EQ(client->Put("/_control/assets/a", std::string(1 << 20, 'a'), "application/octet-stream")->status, 403);
    EXPECT_EQ(client->Delete("/_control/faults")->status, 403);
    EXPECT_EQ(client->Post("/session/1/apps/app/sessions/register", signedBody(), "application/json")->status, 200)
        << "the service routes still serve";
}

// The limit of 1000 bytes holds for the stored assets together. 600 fit, 600 more would make 1200,
// and a new version of 900 fits because it replaces the 600 instead of adding to them.
TEST(LocalBackendProgram, KeepsUploadedAssetsWithinTheirLimit)
{
    LocalBackendServer server(LOCAL_BACKEND_PROGRAM, LocalBackendServer::Transport::Http, "", {"--asset-limit", "1000"});
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(server.putAsset("a", std::string(600, 'a')));
    EXPECT_FALSE(server.putAsset("b", std::string(600, 'b')));
    EXPECT_TRUE(server.putAsset("a", std::string(900, 'a'))) << "a new version takes the place of the old";
    // A version for a segment is stored beside the common one, so it would bring the total to
    // 1800.
    EXPECT_FALSE(server.putAsset("a", std::string(900, 'a'), "testers"));
    const std::string token = parse(*server.controlPost("/_control/players", "{}"))["accessToken"].asString();
    const Json::Value listed =
        parse(server.client()->Get("/apdrive/1/apps/app/assets", {{"Zumel-Access-Token", token}})->body)["assets"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["name"].asString(), "a");
    EXPECT_EQ(listed[0]["size"].asInt(), 900);
}

// The ads service's answer to a new player for a placement with no fixture left, and whether it is our own advert.
Json::Value adFor(LocalBackendServer& _server, const std::string& _placement)
{
    const std::string token = parse(_server.controlPost("/_control/players", "{}").value_or("{}"))["accessToken"].asString();
    const auto answer = _server.client()->Post("/ads/1.0/ad", {{"Zumel-Access-Token", token}}, "ctx=" + _placement,
                                               "application/x-www-form-urlencoded");
    // An empty object is a valid answer that means no advert, so a failed request is given as a
    // text, which none of the cases expects.
    return answer && answer->status == 200 ? parse(answer->body) : Json::Value("no answer");
}

// The backend gets a folder of assets and a configuration document at its start. The case checks
// the files, the adverts the document switches on, how a fixture and an uploaded document take
// precedence, and last that unusable arguments make the start fail.
TEST(LocalBackendProgram, ServesTheFilesAndTheConfigurationDocumentItIsStartedWith)
{
    // mkdtemp writes the folder's name over the X characters, so it needs an array it may change
    // and not a constant.
    char folderName[] = "/tmp/backend-start-XXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const std::string folder = folderName;
    // The stream is a temporary that closes at the end of the statement, so the file is written
    // out before the backend starts.
    std::ofstream(folder + "/pack_1A.dat", std::ios::binary) << "packed";
    std::ofstream(folder + "/broken.json") << R"({"toggles": )";
    const std::string shipped = std::string(KELVANE_BACKEND_DIR) + "configuration.json";
    {
        LocalBackendServer server(LOCAL_BACKEND_PROGRAM, LocalBackendServer::Transport::Http, "",
                                  {"--assets", folder, "--configuration", shipped});
        ASSERT_TRUE(server.start());
        const std::string token = parse(*server.controlPost("/_control/players", "{}"))["accessToken"].asString();
        const Json::Value listed = parse(server.client()->Get("/apdrive/1/apps/app/assets?name=pack_1A.dat",
                                                              {{"Zumel-Access-Token", token}})->body)["assets"];
        ASSERT_EQ(listed.size(), 1u) << "the folder's file is served without an upload";
        EXPECT_EQ(listed[0]["size"].asInt(), 6);
        const Json::Value document =
            parse(parse(server.client()->Get("/_control/configmaster/app")->body)["document"].asString());
        EXPECT_TRUE(document["toggles"]["localGuestBirds"].asBool());
        EXPECT_EQ(document["localGuestBirdEvents"]["birdOrders"][0].asString(), "Peeplets");

        // The shipped document switches adverts on: placements without a fixture get our own.
        const Json::Value interstitial = adFor(server, "LevelStartInterstitial.Default");
        EXPECT_EQ(interstitial["adType"].asString(), "interstitial");
        EXPECT_EQ(interstitial["contentType"].asString(), "vast");
        EXPECT_FALSE(interstitial.isMember("rewardable"));
        EXPECT_NE(interstitial["content"].asString().find(server.baseUrl() + "/ads/house/clip.mp4"), std::string::npos);
        // Each rewarded placement plays the video: a continue's too, not a reward with nothing shown.
        for (const char* rewarded : {"RewardVideo.ExtraLives", "RewardVideo.PlayOnOffer", "RewardVideo.HappyHour"}) {
            const Json::Value video = adFor(server, rewarded);
            EXPECT_EQ(video["rewardable"].asString(), "true") << rewarded;
            EXPECT_EQ(video["contentType"].asString(), "vast") << rewarded;
        }
        const Json::Value page = adFor(server, "NewsFeed.pause");
        EXPECT_EQ(page["contentType"].asString(), "rich-media");
        EXPECT_EQ(page["content"].asString(), server.baseUrl() + "/ads/house/page.html");
        // The page cycles on and off screen, and the videos outrank it.
        EXPECT_EQ(page["adDisplaySeconds"].asString(), "30");
        EXPECT_EQ(page["adDisplayIntervalSeconds"].asString(), "60");
        // Priorities arrive as texts and are turned into numbers, because as texts "10" would sort
        // before "9".
        EXPECT_LT(std::stoi(page["priority"].asString()), std::stoi(interstitial["priority"].asString()));
        EXPECT_EQ(adFor(server, "RewardVideo.ExtraLives")["priority"], interstitial["priority"]);
        EXPECT_EQ(adFor(server, "NewsFeed.xp")["contentType"].asString(), "image");
        // The hub's tabs each get a picture of their own.
        for (const auto& [placement, picture] : {std::pair{"NewsFeed.liveops", "news.png"},
                                                 {"NewsFeed.cpl", "fanshop.png"}, {"NewsFeed.xp", "games.png"}})
            EXPECT_EQ(adFor(server, placement)["content"].asString(), server.baseUrl() + "/ads/house/" + picture);
        EXPECT_EQ(adFor(server, "InGameNative.PuzzleMapPromo"), Json::Value(Json::objectValue)) << "none of ours";
        ASSERT_TRUE(server.controlPost("/_control/ads/fixtures",
                                       R"({"placement": "NewsFeed.xp", "answers": [{"type": "scripted"}]})"));
        EXPECT_EQ(adFor(server, "NewsFeed.xp")["type"].asString(), "scripted") << "a test's fixture comes first";
        // The first bytes show that each name leads to a file of its kind. An MP4 begins with a
        // four-byte size, so its type mark ftyp is looked for at offset 4.
        struct {
            const char* name;
            std::string start; // the file's first bytes past any size field
            size_t offset;
        } const files[] = {{"clip.mp4", "ftyp", 4},    {"news.png", "\x89PNG", 0},  {"fanshop.png", "\x89PNG", 0},
                           {"games.png", "\x89PNG", 0}, {"page.html", "<html>", 0}};
        for (const auto& file : files) {
            const auto got = server.client()->Get(std::string("/ads/house/") + file.name);
            ASSERT_TRUE(got) << file.name;
            EXPECT_EQ(got->status, 200) << file.name;
            EXPECT_EQ(got->body.substr(file.offset, file.start.size()), file.start) << file.name;
        }
        EXPECT_EQ(server.client()->Get("/ads/house/other.mp4")->status, 404);

        ASSERT_EQ(server.client()->Put("/_control/configmaster/app", R"({"updatedAt": 9})", "application/json")->status,
                  204);
        EXPECT_EQ(adFor(server, "LevelStartInterstitial.Default"), Json::Value(Json::objectValue))
            << "a document without adverts switches ours off";
        EXPECT_EQ(parse(server.client()->Get("/_control/configmaster/app")->body)["document"].asString(),
                  R"({"updatedAt": 9})")
            << "an uploaded document takes its place";
    }
    // A folder or document that cannot be used stops the start.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--assets", folder + "/missing"},
          std::vector<std::string>{"--configuration", folder + "/broken.json"},
          std::vector<std::string>{"--configuration", folder + "/missing.json"}}) {
        // The folder itself still exists here, so the missing subfolder, the cut-off document and
        // the missing document are what the start has to fail on.
        LocalBackendServer server(LOCAL_BACKEND_PROGRAM, LocalBackendServer::Transport::Http, "", arguments);
        EXPECT_FALSE(server.start()) << arguments[1];
    }
    std::filesystem::remove_all(folder);
}

} // namespace

namespace {

// Other cases compare signatures with what signatureOf gives in this process, which cannot show an
// error in signatureOf itself; these fixed results can. They cover a secret longer than a block
// and one that has to be filled up.
TEST(BackendSigning, MatchesHmacSha256WithTheSecretFilledTo32)
{
    backend::Settings longKey;
    // HMAC hashes a key longer than SHA-256's block of 64 bytes before use, and at 131 bytes
    // nothing has to be filled up.
    longKey.clientSecret = std::string(131, '\xaa'); // RFC 4231, test case 6
    EXPECT_EQ(backend::signatureOf("Test Using Larger Than Block-Size Key - Hash Key First", longKey),
              "YOQxWR7gtn8Niiaqy_W3f44LxiE3KMUUBUYEDw7jf1Q");
    backend::Settings shortKey;
    shortKey.clientSecret = "short"; // used as "short" and 27 fillers
    EXPECT_EQ(backend::signatureOf("1700000000", shortKey), "E8EuyBsJ1vKM59oCWDVXcw3VgkMj_GigSrrdQIOBdQM");
}

} // namespace
