// What a hostile client gets from the backend once it aims at what the backend keeps and at its
// threads: a purchase named by two providers, fields and lists far past use, tokenless posts,
// slow and empty downloads, members of the wrong type. Each is answered at once with a status
// that says what is wrong, and the database grows by little. The backend runs as its program.
#include "backend/Endpoints.h"
#include "backend/tests/BackendProgramTest.h"
#include "backend/tests/RawConnection.h"
#include "backend/tests/RequestText.h"
#include "backend/Limits.h"
#include "platform/store/ReceiptSignature.h"
#include "testsupport/LocalBackendServer.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using backend::tests::RawConnection;
using backend::tests::base64Of;
using backend::tests::jsonOf;
using testsupport::LocalBackendServer;

namespace {

const char* const kPurchasePath = "/wallet/3.0/paymentBroker/purchase";
const char* const kFormPost = "application/x-www-form-urlencoded";

class BoundedRequestTest : public backend::tests::BackendProgramTest {
protected:
    static int port() { return std::atoi(backend().baseUrl().substr(backend().baseUrl().rfind(':') + 1).c_str()); }

    // The one number a query of the backend's database gives, read beside the running backend.
    static int64_t countOf(const std::string& _sql)
    {
        sqlite3* database = nullptr;
        int64_t count = -1;
        if (sqlite3_open_v2(backend().databasePath().c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(database, _sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
                && sqlite3_step(statement) == SQLITE_ROW)
                count = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(database);
        return count;
    }
};

TEST_F(BoundedRequestTest, AStoreTransactionIsCreditedOnceWhicheverProviderNamesIt)
{
    const Player buyer = newPlayer();
    const Player other = newPlayer();
    const std::string product = "kelvane.gold_pack_1";
    const std::string signature = Kelvane::Store::SignPurchase(LocalBackendServer::kStoreKey, "either-1", product);
    Json::Value purchase(Json::objectValue);
    purchase["transactionId"] = "either-1";
    purchase["productId"] = product;
    purchase["signature"] = signature;
    Json::Value receipt(Json::objectValue);
    receipt["purchases"].append(purchase);
    Json::Value store(Json::objectValue);
    store["productToken"] = "pt-gold-pack-1";
    store["provider"] = "iOSStore";
    store["providerReceipt"]["receipt-data"] = base64Of(backend::compactJson(receipt));
    store["providerReceipt"]["product_id"] = product;
    Json::Value simulated(Json::objectValue);
    simulated["productToken"] = "pt-gold-pack-1";
    simulated["provider"] = "Simulator";
    simulated["providerReceipt"]["productId"] = product;
    simulated["providerReceipt"]["transactionId"] = "either-1";
    simulated["providerReceipt"]["signature"] = signature;

    const auto buy = [](const Player& _player, const Json::Value& _body) {
        const httplib::Result result =
            backend().client()->Post(kPurchasePath, _player.headers(), backend::compactJson(_body), "application/json");
        EXPECT_EQ(statusOf(result), 200);
        return result ? jsonOf(result->body) : Json::Value();
    };
    const Json::Value credited = buy(buyer, store);
    ASSERT_EQ(credited["receipt"]["status"].asString(), "Purchased");
    EXPECT_EQ(buy(buyer, simulated), credited) << "the same transaction, named by the other provider";
    EXPECT_EQ(buy(other, simulated)["receipt"]["status"].asString(), "Failed");
    std::size_t vouchers = 0;
    for (const char* provider : {"iOSStore", "Simulator"})
        vouchers += jsonOf(backend().client()->Get(std::string("/wallet/3.0/state?provider=") + provider, buyer.headers())
                               ->body)["vouchers"]
                        .size();
    EXPECT_EQ(vouchers, 1u);
}

// Fields far past any the game sends are refused before anything is kept; those within their
// sizes count in full.
TEST_F(BoundedRequestTest, EveryKeptFieldHasASize)
{
    const Player player = newPlayer();
    const std::uintmax_t before = databaseBytes();
    const std::string huge(3u << 20, 'p');
    const auto store = [&](const std::string& _key, const std::string& _value, const std::string& _encoding) {
        return statusOf(backend().client()->Post(
            "/storage/1.0/state", player.headers(),
            httplib::Params{{"key", _key}, {"value", _value}, {"encoding", _encoding}, {"force", "true"}}));
    };
    const auto query = [&](std::size_t _friends) {
        Json::Value body(Json::objectValue);
        body["type"] = "friends";
        for (std::size_t i = 0; i < _friends; ++i)
            body["query"]["ids"].append(std::to_string(i));
        return statusOf(backend().client()->Post("/leaderboard/1.0/level-1/query", player.headers(),
                                                 backend::compactJson(body), "application/json"));
    };
    const auto link = [&](const char* _type, const std::string& _credentials) {
        Json::Value body(Json::objectValue);
        body["type"] = _type;
        body["credentials"] = _credentials;
        return statusOf(backend().client()->Post("/session/1/apps/app/players/" + player.id + "/networks",
                                                 player.headers(), backend::compactJson(body), "application/json"));
    };
    const auto account = [](const std::string& _email, const std::string& _password) {
        Json::Value credentials(Json::objectValue);
        credentials["email"] = _email;
        credentials["password"] = _password;
        return backend::compactJson(credentials);
    };
    const auto consent = [&](const std::string& _version) {
        return statusOf(backend().client()->Post("/consent/1/apps/app/player/consents", player.headers(),
                                                 R"({"answer":"YES","id":"tos","version":")" + _version + "\"}",
                                                 "application/json"));
    };
    const std::string longestId(backend::limits::kNetworkIdBytes, 'i');
    const struct {
        const char* label;
        int status;
        int expected;
    } cases[] = {
        {"a dummy network id", link("dummy", huge), 400},
        {"a google network id", link("google", huge), 400},
        {"a game center network id", link("gamecenter", R"({"playerId":")" + huge + "\"}"), 400},
        {"an account's address", link("zumelaccount", account(huge, "secret")), 400},
        {"an account's password", link("zumelaccount", account("a@b.c", huge)), 400},
        {"a network id within its size", link("dummy", longestId), 200},
        {"a consent version", consent(huge), 400},
        {"a consent version within its size", consent(std::string(backend::limits::kConsentVersionBytes, 'v')), 204},
        {"a purchase's product token",
         statusOf(backend().client()->Post(kPurchasePath, player.headers(),
                                           R"({"productToken":")" + huge + R"(","provider":"GooglePlay","providerReceipt":{}})",
                                           "application/json")),
         400},
        {"a purchase's provider",
         statusOf(backend().client()->Post(kPurchasePath, player.headers(),
                                           R"({"productToken":"pt","provider":")" + std::string(65, 'p')
                                               + R"(","providerReceipt":{}})",
                                           "application/json")),
         400},
        {"a stored value's encoding", store("k", "v", huge), 400},
        {"an encoding within its size", store("k", "v", std::string(backend::limits::kStorageEncodingBytes, 'e')), 200},
        {"a crash report's build id",
         statusOf(backend().client()->Post(
             "/crash/1/reports",
             R"({"appId":"0123456789abcdef0123456789abcdef","signal":11,"backtrace":"","log":"","buildId":")"
                 + std::string(129, 'b') + "\"}",
             "application/json")),
         400},
        {"a query of as many friends as it may name", query(backend::limits::kQueriedNames), 200},
        {"a query of one friend more", query(backend::limits::kQueriedNames + 1), 400},
        {"a push application's name",
         statusOf(backend().client()->Post("/push2/1/apps/" + std::string(65, 'a') + "/devices/register",
                                           player.headers(), R"({"messageToken":"t","type":"fcm"})",
                                           "application/json")),
         400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.status, c.expected) << c.label;
    EXPECT_LT(databaseBytes(), before + (2u << 20)) << "nothing of them kept";

    // The quota counts what is kept of a value: its key, its bytes and its encoding.
    const std::string encoding(backend::limits::kStorageEncodingBytes, 'e');
    const std::string filling(std::size_t(backend::limits::kStorageBytesPerPlayer) - 2 - 4, 'v');
    EXPECT_EQ(store("k", "", ""), 200) << "the earlier value and encoding make way";
    EXPECT_EQ(store("fill", filling, encoding), 507);
    EXPECT_EQ(store("fill", filling, ""), 200);
}

// What a player or an address makes by asking again and again: tokens and sessions, players,
// gifts received, and the wallet's answer, each bounded.
TEST_F(BoundedRequestTest, WhatOnePlayerOrAddressMakesIsBounded)
{
    const auto session = [](const char* _route, Json::Value _members) {
        return backend().client()->Post(std::string("/session/1/apps/app/sessions/") + _route,
                                        backend::tests::signedBody(std::move(_members)), "application/json");
    };
    // Each refresh issues an access token; the session keeps only its newest few, the one
    // refreshed from still valid.
    const Json::Value made = jsonOf(backend().controlPost("/_control/players", "{}").value_or(""));
    Json::Value refreshing(Json::objectValue);
    refreshing["refreshToken"] = made["refreshToken"];
    std::vector<std::string> issued;
    for (int i = 0; i < 3 * backend::limits::kAccessTokensPerSession; ++i) {
        const httplib::Result refreshed = session("refresh", refreshing);
        ASSERT_EQ(statusOf(refreshed), 200) << i;
        issued.push_back(jsonOf(refreshed->body)["accessToken"].asString());
    }
    const std::string player = made["playerId"].asString();
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM access_tokens JOIN sessions ON sessions.id = access_tokens.session"
                      " WHERE sessions.player = " + player),
              backend::limits::kAccessTokensPerSession);
    const auto valid = [](const std::string& _token) {
        return statusOf(backend().client()->Get("/wallet/3.0/state?provider=p",
                                                {{backend::kAccessTokenHeader, _token}})) == 200;
    };
    EXPECT_TRUE(valid(issued.back()));
    EXPECT_TRUE(valid(issued[issued.size() - 2]));
    EXPECT_FALSE(valid(issued.front()));

    // Each login makes a session; the player keeps its newest few, the oldest then retired.
    ASSERT_EQ(statusOf(backend().client()->Post("/session/1/apps/app/players/" + player + "/networks",
                                                {{backend::kAccessTokenHeader, issued.back()}},
                                                R"({"type":"dummy","credentials":"device-bounded"})",
                                                "application/json")),
              200);
    Json::Value login(Json::objectValue);
    login["network"]["type"] = "dummy";
    login["network"]["credentials"] = "device-bounded";
    for (int i = 0; i < 2 * backend::limits::kSessionsPerPlayer; ++i)
        ASSERT_EQ(statusOf(session("login", login)), 200) << i;
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM sessions WHERE player = " + player), backend::limits::kSessionsPerPlayer);
    EXPECT_EQ(statusOf(session("refresh", refreshing)), 410);
    EXPECT_LE(countOf("SELECT COUNT(*) FROM access_tokens JOIN sessions ON sessions.id = access_tokens.session"
                      " WHERE sessions.player = " + player),
              backend::limits::kSessionsPerPlayer * backend::limits::kAccessTokensPerSession);

    // New players come from an address at a rate; another address is not held back by it.
    const auto registerFrom = [](const char* _address) {
        RawConnection connection(port(), _address);
        const std::string body = backend::tests::signedBody();
        connection.send("POST /session/1/apps/app/sessions/register HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                        "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
                        + std::to_string(body.size()) + "\r\n\r\n" + body);
        const std::string head = connection.readHead();
        return head.size() > 12 ? std::atoi(head.c_str() + 9) : -1;
    };
    const int64_t before = countOf("SELECT COUNT(*) FROM players");
    const auto start = std::chrono::steady_clock::now();
    int status = 200;
    for (int i = 0; i < 3 * backend::limits::kRegisterBurst && status == 200; ++i)
        status = registerFrom("127.0.0.7");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(status, 429);
    EXPECT_LE(countOf("SELECT COUNT(*) FROM players") - before,
              backend::limits::kRegisterBurst + 1
                  + elapsed / std::chrono::milliseconds(backend::limits::kRegisterIntervalMs));
    EXPECT_EQ(registerFrom("127.0.0.8"), 200);

    // A player receives a bounded number of gifts a day, whoever sends them.
    const Player target = newPlayer();
    int received = 0;
    for (int i = 0; i < backend::limits::kGiftsReceivedADay + 5; ++i) {
        const httplib::Result gift = backend().client()->Post(
            "/reward/1.0/deliverGift", newPlayer().headers(),
            R"({"id":"reward.rainbowbubble","targetAccountId":")" + target.id + "\"}", "application/json");
        ASSERT_EQ(statusOf(gift), 200);
        const std::string result = jsonOf(gift->body)["result"].asString();
        received += result == "OK" ? 1 : 0;
        EXPECT_TRUE(result == "OK" || result == "LIMIT_EXCEEDED") << result;
    }
    EXPECT_EQ(received, backend::limits::kGiftsReceivedADay);

    // The wallet answers a page, oldest first; consuming shows the next.
    for (int i = received; i < backend::limits::kWalletPage + 10; ++i)
        ASSERT_TRUE(backend().controlPost("/_control/vouchers",
                                          R"({"player":)" + target.id + R"(,"productId":"p)" + std::to_string(i) + "\"}"));
    const Json::Value page =
        jsonOf(backend().client()->Get("/wallet/3.0/state?provider=p", target.headers())->body)["vouchers"];
    ASSERT_EQ(page.size(), std::size_t(backend::limits::kWalletPage));
    EXPECT_EQ(page[0]["sourceType"].asString(), "donation") << "the oldest first";
    const httplib::Result consumed = backend().client()->Post(
        "/wallet/3.0/consume", target.headers(),
        R"({"id":")" + page[0]["id"].asString() + R"(","provider":"p"})", "application/json");
    ASSERT_EQ(statusOf(consumed), 200);
    const Json::Value next = jsonOf(consumed->body)["vouchers"];
    ASSERT_EQ(next.size(), std::size_t(backend::limits::kWalletPage));
    EXPECT_EQ(next[next.size() - 1]["productId"].asString(), "p" + std::to_string(backend::limits::kWalletPage));
}

// A multipart body is a kind no route takes: 415 on each, the player's routes and the tokenless.
TEST_F(BoundedRequestTest, AMultipartBodyIsAnUnsupportedType)
{
    const Player player = newPlayer();
    const httplib::MultipartFormDataItems parts{{"code", "KELVANE-GOLD", "", ""}};
    for (const char* path : {"/codes/1.0/redeem", "/storage/1.0/state", "/session/1/apps/app/sessions/register",
                             "/crash/1/reports"})
        EXPECT_EQ(statusOf(backend().client()->Post(path, player.headers(), parts)), 415) << path;
}

TEST_F(BoundedRequestTest, EveryListKeepsABoundedCount)
{
    // Push tokens: one in each of a few applications.
    const Player player = newPlayer();
    const auto registration = [&](int _app) {
        return statusOf(backend().client()->Post("/push2/1/apps/app" + std::to_string(_app) + "/devices/register",
                                                 player.headers(), R"({"messageToken":"t","type":"fcm"})",
                                                 "application/json"));
    };
    for (int app = 0; app < backend::limits::kPushApplicationsPerPlayer; ++app)
        ASSERT_EQ(registration(app), 200) << app;
    EXPECT_EQ(registration(backend::limits::kPushApplicationsPerPlayer), 507);
    EXPECT_EQ(registration(0), 200) << "a kept application's token may change";

    // Refused purchases: only the newest of a player are kept.
    const auto refusedReceipt = [&] {
        return jsonOf(backend().client()
                          ->Post(kPurchasePath, player.headers(),
                                 R"({"productToken":"pt-gold-pack-1","provider":"GooglePlay","providerReceipt":{}})",
                                 "application/json")
                          ->body)["receipt"]["status"]
            .asString();
    };
    for (int i = 0; i < 3 * backend::limits::kRefusedReceiptsPerPlayer; ++i)
        ASSERT_EQ(refusedReceipt(), "Failed") << i;
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM broker_receipts WHERE player = " + player.id),
              backend::limits::kRefusedReceiptsPerPlayer);

    // Store reports and configuration requests come without a token: the newest reports, and the
    // requests of a few applications.
    for (int i = 0; i < backend::limits::kCatalogReports + 20; ++i)
        ASSERT_EQ(statusOf(backend().client()->Post("/apcatalog/1/apps/app/providers/p/products",
                                                    R"({"products":[],"notFoundStoreProductIds":[]})",
                                                    "application/json")),
                  204)
            << i;
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM catalog_reports"), backend::limits::kCatalogReports);
    for (int i = 0; i < backend::limits::kConfiguredApplications + 10; ++i)
        ASSERT_EQ(statusOf(backend().client()->Post("/configmaster/1/apps/many-" + std::to_string(i) + "/config", "{}",
                                                    "application/json")),
                  200)
            << i;
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM app_configurations"), backend::limits::kConfiguredApplications);

    // Crash reports: the newest few.
    ASSERT_TRUE(backend().client()->Get("/_control/crash/reports"));
    EXPECT_LE(jsonOf(backend().client()->Get("/_control/crash/reports")->body).size(),
              std::size_t(backend::limits::kCrashReports));
}

TEST_F(BoundedRequestTest, RoutesThatKeepWhatTheyAreSentNeedATokenOrARate)
{
    for (const char* path : {"/ads/1.0/ad", "/ads/1.0/track/image", "/ads/1.0/gameList", "/tracer/1/apps/app/logs/sdk"})
        EXPECT_EQ(statusOf(backend().client()->Post(path, "ctx=a", kFormPost)), 401) << path;

    // Crash reporters have no token: an address sends a burst, then is asked to wait.
    const std::string report = R"({"appId":"0123456789abcdef0123456789abcdef","signal":6,"buildId":"b",)"
                               R"("backtrace":"0x1","log":"the last lines"})";
    const auto start = std::chrono::steady_clock::now();
    int accepted = 0;
    int status = 201;
    for (int i = 0; i < 10 * backend::limits::kTokenlessBurst && status == 201; ++i) {
        status = statusOf(backend().client()->Post("/crash/1/reports", report, "application/json"));
        accepted += status == 201 ? 1 : 0;
    }
    EXPECT_EQ(status, 429);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LE(accepted, backend::limits::kTokenlessBurst + 1
                            + elapsed / std::chrono::milliseconds(backend::limits::kTokenlessIntervalMs));
    EXPECT_LE(jsonOf(backend().client()->Get("/_control/crash/reports")->body).size(),
              std::size_t(backend::limits::kCrashReports));

    // A player's log batch is kept with its texts cut.
    const Player player = newPlayer();
    Json::Value entry(Json::objectValue);
    entry["level"] = "info";
    entry["message"] = std::string(3 * backend::limits::kLogMessageBytes, 'm');
    entry["tag"] = std::string(1000, 't');
    entry["time"] = 1;
    Json::Value batch(Json::objectValue);
    batch["logs"].append(entry);
    EXPECT_EQ(statusOf(backend().client()->Post("/tracer/1/apps/app/logs/sdk", player.headers(),
                                                 backend::compactJson(batch), "application/json")),
              204);
    for (Json::ArrayIndex i = 1; i <= backend::limits::kLogEntriesPerBatch; ++i)
        batch["logs"].append(entry);
    EXPECT_EQ(statusOf(backend().client()->Post("/tracer/1/apps/app/logs/sdk", player.headers(),
                                                 backend::compactJson(batch), "application/json")),
              400);
    const Json::Value logs = jsonOf(backend().client()->Get("/_control/logs")->body)["logs"];
    ASSERT_FALSE(logs.empty());
    for (const Json::Value& kept : logs) {
        EXPECT_LE(kept["message"].asString().size(), backend::limits::kLogMessageBytes);
        EXPECT_LE(kept["tag"].asString().size(), backend::limits::kLogFieldBytes);
    }
}

// A mailbox holds a bounded number of messages and bytes, and a listing is a page: the
// unread ones come a page at a time as the read mark moves.
TEST_F(BoundedRequestTest, AMailboxIsBoundedAndListedAPageAtATime)
{
    const Player owner = newPlayer();
    const std::string path = "/messaging/1.0/actor/u-" + owner.id + "/message";
    const auto tell = [&](const Player& _from, const std::string& _text) {
        httplib::Headers headers = _from.headers();
        headers.emplace("Node-Key", "_index");
        return statusOf(backend().client()->Post(path, headers, _text, "text/plain"));
    };
    const std::uintmax_t before = databaseBytes();
    // Big messages fill its bytes: control characters are kept escaped, six bytes each.
    const Player loud = newPlayer();
    int told = 0;
    while (told < backend::limits::kMessagesPerSenderADay && tell(loud, std::string(16u << 10, '\x01')) == 202)
        ++told;
    EXPECT_LT(told, backend::limits::kMessagesPerSenderADay);
    EXPECT_EQ(tell(loud, std::string(16u << 10, '\x01')), 507);
    EXPECT_LT(databaseBytes(), before + (6u << 20));

    httplib::Headers own = owner.headers();
    own.emplace("Node-Key", "_index");
    const Json::Value loudOnes = jsonOf(backend().client()->Get(path, own)->body)["messages"];
    EXPECT_EQ(loudOnes.size(), std::size_t(told));
    for (const Json::Value& message : loudOnes)
        ASSERT_EQ(statusOf(backend().client()->Delete(path + "?id=" + message["message"]["id"].asString(), own)), 200);

    // Small messages fill its count.
    int kept = 0;
    for (int sender = 0; sender < 3; ++sender) {
        const Player from = newPlayer();
        for (int i = 0; i < backend::limits::kMessagesPerSenderADay; ++i)
            kept += tell(from, "hello") == 202 ? 1 : 0;
    }
    EXPECT_EQ(kept, backend::limits::kMailboxMessages);
    const auto listed = [&](const std::string& _target) {
        const httplib::Result result = backend().client()->Get(_target, own);
        return result && result->status == 200 ? jsonOf(result->body)["messages"].size() : 0u;
    };
    EXPECT_EQ(listed(path), std::size_t(backend::limits::kMailboxPage)) << "no amount: a page";
    EXPECT_EQ(listed(path + "?amount=100000"), std::size_t(backend::limits::kMailboxPage));
    std::size_t unread = 0;
    for (std::size_t page = listed(path + "/unread"); page > 0; page = listed(path + "/unread"))
        unread += page;
    EXPECT_EQ(unread, std::size_t(backend::limits::kMailboxMessages)) << "every unread one, a page at a time";
}

// Paused downloads each hold a server thread while their client stays: a few run at once, a
// longer pause is refused, and a client that leaves gives its place back.
TEST_F(BoundedRequestTest, SlowDownloadsHoldFewThreadsAndNonePastTheirClient)
{
    const std::string slow = "/cdn/1000000/slow?pauseMs=" + std::to_string(backend::limits::kContentPauseMs);
    EXPECT_EQ(statusOf(backend().client()->Get("/cdn/1000000/slow?pauseMs=20000")), 400);
    {
        std::vector<std::unique_ptr<RawConnection>> running;
        for (int i = 0; i < backend::limits::kPausedDownloads; ++i) {
            running.push_back(std::make_unique<RawConnection>(port()));
            ASSERT_EQ(running.back()->get(slow).rfind("HTTP/1.1 200", 0), 0u) << i;
        }
        RawConnection refused(port());
        EXPECT_EQ(refused.get(slow).rfind("HTTP/1.1 503", 0), 0u);
        EXPECT_EQ(statusOf(backend().client()->Get("/session/1/apps/app/time")), 200) << "other requests go on";
    }
    // Their clients left: the places come back once each paused download notices.
    const httplib::Result freed =
        backend().client()->Get("/_control/cdn/paused?atMost=" + std::to_string(backend::limits::kPausedDownloads - 1));
    ASSERT_EQ(statusOf(freed), 200);
    EXPECT_LT(jsonOf(freed->body)["paused"].asInt(), backend::limits::kPausedDownloads);
    RawConnection again(port());
    EXPECT_EQ(again.get(slow).rfind("HTTP/1.1 200", 0), 0u);
}

TEST_F(BoundedRequestTest, AnEmptyFileIsAnsweredWithItsLength)
{
    RawConnection connection(port());
    const std::string head = connection.get("/cdn/0/empty");
    EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
    EXPECT_NE(head.find("Content-Length: 0\r\n"), std::string::npos) << head;
    // The connection serves the next request: the empty answer ended.
    EXPECT_EQ(connection.get("/cdn/3/next").rfind("HTTP/1.1 200", 0), 0u);
}

// A client starved of CPU between opening its connection and sending its request is still
// answered: the server once closed such a connection after a second, unanswered.
TEST_F(BoundedRequestTest, AFirstRequestSentSecondsAfterTheConnectionOpensIsAnswered)
{
    RawConnection connection(port());
    // The client's two idle seconds: the old server's close came after one and ended the wait.
    EXPECT_FALSE(connection.closedWithin(std::chrono::seconds(2)));
    EXPECT_EQ(connection.get("/cdn/3/late").rfind("HTTP/1.1 200", 0), 0u);
}

// A member of the wrong type is a 400 that names it; each member of a route's body in turn
// given each other type is a 400 or an answer, never a 500.
TEST_F(BoundedRequestTest, AMemberOfTheWrongTypeIsABadRequestNamingIt)
{
    const Player player = newPlayer();
    httplib::Headers headers = player.headers();
    headers.emplace("Authorization", "Bearer 0123456789abcdef0123456789abcdef");
    headers.emplace("X-Client-Identifier", "client");
    const auto post = [&](const std::string& _path, const Json::Value& _body) {
        return backend().client()->Post(_path, headers, backend::compactJson(_body), "application/json");
    };
    const struct {
        const char* path;
        const char* body;
        const char* named;
    } named[] = {
        {"/session/1/apps/app/sessions", R"({"access":{"clientId":"c","clientSalt":"s"},"refresh":1})", "\"refresh\""},
        {"/leaderboard/1.0/level-1/query", R"({"type":"friends","query":-1})", "\"query\""},
        {"/apdrive/2/apps/app/assets", R"({"request":{"variables":"x"},"names":["a"]})", "\"request.variables\""},
    };
    for (const auto& c : named) {
        const httplib::Result result = post(c.path, jsonOf(c.body));
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, 400) << c.path;
        EXPECT_NE(jsonOf(result->body)["error"].asString().find(c.named), std::string::npos)
            << c.path << ": " << result->body;
    }

    const struct {
        const char* path;
        const char* body;
    } routes[] = {
        {"/session/1/apps/app/sessions", R"({"access":{"clientId":"c"},"refresh":{"token":null}})"},
        {"/leaderboard/1.0/level-1/query", R"({"type":"friends","query":{"ids":["1"]}})"},
        {"/apdrive/2/apps/app/assets", R"({"request":{"variables":{"app":{}}},"names":["a"]})"},
        {"/session/1/apps/app/players/query", R"({"type":"ID","values":["1"]})"},
        {"/reward/1.0/deliverGift", R"({"id":"reward.rainbowbubble","targetAccountId":"1"})"},
        {"/wallet/3.0/consume", R"({"id":"v","provider":"p"})"},
        {kPurchasePath, R"({"productToken":"pt-gold-pack-1","provider":"Simulator","providerReceipt":{"productId":"p"}})"},
        {"/consent/1/apps/app/player/consents", R"({"answer":"YES","id":"tos","version":"1"})"},
        {"/push2/1/apps/app/devices/register", R"({"messageToken":"t","type":"fcm"})"},
        {"/configmaster/1/apps/app/config", R"({"request":{"variables":{"app":{}}}})"},
        {"/identity/2.0/external/auth", R"({"provider":"p","externalAttributes":{"userId":"u","accessToken":"t"}})"},
        {"/identity/3.0/external/exists",
         R"({"clientId":"c","clientSecret":"s","provider":"p","externalAttributes":{"userId":"u"}})"},
        {"/apcatalog/1/apps/app/providers/p/products", R"({"products":[],"notFoundStoreProductIds":[]})"},
        {"/helpdesk/1/requests", R"({"subject":"s","tags":[],"customFields":[],"text":"t"})"},
        {"/tracer/1/apps/app/logs/sdk", R"({"logs":[{"level":"l","message":"m","tag":"t","time":1}]})"},
        {"/crash/1/reports", R"({"appId":"0123456789abcdef0123456789abcdef","signal":6,"buildId":"b","backtrace":"","log":""})"},
    };
    const char* const others[] = {"1", "\"x\"", "[]", "{}", "null", "true", "[{}]", "-1.5"};
    for (const auto& c : routes) {
        const Json::Value valid = jsonOf(c.body);
        for (const std::string& member : valid.getMemberNames()) {
            for (const char* other : others) {
                Json::Value body = valid;
                body[member] = jsonOf(other);
                const httplib::Result result = post(c.path, body);
                ASSERT_TRUE(result) << c.path;
                EXPECT_LT(result->status, 500) << c.path << " " << member << " = " << other << ": " << result->body;
            }
        }
    }
}

} // namespace
