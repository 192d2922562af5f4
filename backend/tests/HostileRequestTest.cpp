// Requests a hostile client sends: repeated and forged purchases, gifts to oneself, floods of
// adverts, storage and messages, oversized tokens and deeply nested bodies. The backend runs as
// its program, so what it keeps in memory is its own.
#include "backend/Endpoints.h"
#include "backend/tests/BackendProgramTest.h"
#include "backend/tests/RequestText.h"
#include "platform/store/ReceiptSignature.h"
#include "testsupport/LocalBackendServer.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using backend::tests::base64Of;
using backend::tests::jsonOf;
using testsupport::LocalBackendServer;

namespace {

// Drives a running backend over HTTP and judges it by the status, the JSON answer and what it
// kept, read back through the player routes, the /_control routes or the database file. The
// HostileRequestTest cases go through the fixture's helpers and make new players for each case, so
// limits counted per player start from nothing. The LocalBackendProgram cases each start a server
// of their own, because they measure its peak memory, kill it or expect it not to start.
// purchaseOf builds broker bodies for both groups.
const char* const kBrokerPath = "/wallet/3.0/paymentBroker/purchase";
const char* const kGiftPath = "/reward/1.0/deliverGift";

// A broker purchase of the gold pack whose store receipt holds the one transaction, signed with the key.
std::string purchaseOf(const std::string& _transaction, const std::string& _provider = "iOSStore",
                       const std::string& _key = LocalBackendServer::kStoreKey)
{
    // The signature covers the transaction and product ids but not the provider, so the same
    // signed receipt can be sent under another provider's name.
    Json::Value purchase(Json::objectValue);
    purchase["transactionId"] = _transaction;
    purchase["productId"] = "kelvane.gold_pack_1";
    // An empty key leaves the signature member out altogether, which is how the unsigned purchase
    // is made.
    if (!_key.empty())
        purchase["signature"] = Kelvane::Store::SignPurchase(_key, _transaction, "kelvane.gold_pack_1");
    Json::Value receipt(Json::objectValue);
    receipt["purchases"].append(purchase);
    Json::Value body(Json::objectValue);
    body["productToken"] = "pt-gold-pack-1";
    body["provider"] = _provider;
    // The receipt travels as base64 of its compact JSON inside the body's own JSON. The product id
    // stands both inside the encoded receipt and beside it.
    body["providerReceipt"]["receipt-data"] = base64Of(backend::compactJson(receipt));
    body["providerReceipt"]["product_id"] = "kelvane.gold_pack_1";
    return backend::compactJson(body);
}

// Helpers on top of the base fixture's backend and players. They report failures without ending
// the test: postJson gives a null value when no answer came, whose members read as empty strings,
// so the caller's comparison with an expected status fails instead of crashing.
class HostileRequestTest : public backend::tests::BackendProgramTest {
protected:
    static httplib::Result post(const Player& _player, const std::string& _path, const std::string& _body,
                                const std::string& _type = "application/json")
    {
        return backend().client()->Post(_path, _player.headers(), _body, _type);
    }

    static Json::Value postJson(const Player& _player, const std::string& _path, const std::string& _body)
    {
        const httplib::Result result = post(_player, _path, _body);
        // Refused purchases and gifts are answered with 200 too. The refusal stands in the body,
        // so callers must look at the status or result member there.
        EXPECT_TRUE(result && result->status == 200) << _path;
        return result ? jsonOf(result->body) : Json::Value();
    }

    static std::size_t voucherCount(const Player& _player, const std::string& _provider)
    {
        const httplib::Result result = backend().client()->Get("/wallet/3.0/state?provider=" + _provider,
                                                               _player.headers());
        // A request without an answer counts as 0 vouchers, the same as a player who has none.
        return result ? jsonOf(result->body)["vouchers"].size() : 0;
    }
};

// One transaction id is presented by its first player, again by that player and then by a second
// one. Only the presenting player differs between the last two, since the body and its valid
// signature are the same. Voucher counts are read after the answers, to show that what was said is
// also what was kept.
TEST_F(HostileRequestTest, AStoreTransactionIsCreditedOnceToThePlayerWhoFirstPresentedIt)
{
    const Player first = newPlayer();
    const Player second = newPlayer();
    // The whole answer is held, as the repeats below must equal it in every member, the voucher's
    // id included.
    const Json::Value credited = postJson(first, kBrokerPath, purchaseOf("once-1"));
    ASSERT_EQ(credited["receipt"]["status"].asString(), "Purchased");
    // The first player's repeats (retries after a lost answer) get the voucher it has.
    for (int repeat = 0; repeat < 2; ++repeat)
        EXPECT_EQ(postJson(first, kBrokerPath, purchaseOf("once-1")), credited) << "repeat " << repeat;
    EXPECT_EQ(voucherCount(first, "iOSStore"), 1u);
    const Json::Value stolen = postJson(second, kBrokerPath, purchaseOf("once-1"));
    EXPECT_EQ(stolen["receipt"]["status"].asString(), "Failed");
    EXPECT_FALSE(stolen.isMember("voucher"));
    EXPECT_EQ(voucherCount(second, "iOSStore"), 0u);
    // A new transaction of the same product is a new purchase.
    EXPECT_NE(postJson(first, kBrokerPath, purchaseOf("once-2"))["voucher"]["id"], credited["voucher"]["id"]);
    EXPECT_EQ(voucherCount(first, "iOSStore"), 2u);

    // The simulated store's signed purchases count the same way.
    Json::Value simulated(Json::objectValue);
    // This provider's receipt is plain JSON: product, transaction and signature stand directly
    // under providerReceipt, with no base64 layer and other member names than purchaseOf uses.
    simulated["productToken"] = "pt-gold-pack-1";
    simulated["provider"] = "Simulator";
    simulated["providerReceipt"]["productId"] = "kelvane.gold_pack_1";
    simulated["providerReceipt"]["transactionId"] = "simulated-1";
    simulated["providerReceipt"]["signature"] =
        Kelvane::Store::SignPurchase(LocalBackendServer::kStoreKey, "simulated-1", "kelvane.gold_pack_1");
    const Json::Value bought = postJson(second, kBrokerPath, backend::compactJson(simulated));
    EXPECT_EQ(bought["receipt"]["status"].asString(), "Purchased");
    EXPECT_EQ(postJson(first, kBrokerPath, backend::compactJson(simulated))["receipt"]["status"].asString(), "Failed");
    // Only the transaction id changes. The signature still covers simulated-1, so it no longer
    // matches what the receipt claims.
    simulated["providerReceipt"]["transactionId"] = "simulated-2";
    EXPECT_EQ(postJson(second, kBrokerPath, backend::compactJson(simulated))["receipt"]["status"].asString(), "Failed")
        << "its signature is another transaction's";
    // Three simulated purchases were sent and one credited: the other player's repeat and the
    // altered transaction add nothing.
    EXPECT_EQ(voucherCount(second, "Simulator"), 1u);
}

TEST_F(HostileRequestTest, OnlyPurchasesSignedWithTheStoresKeyAreCredited)
{
    const Player player = newPlayer();
    // Each row has a transaction id of its own, so a refusal cannot come from an id that an
    // earlier row used up. The first two rows carry a correctly signed receipt and differ from a
    // good purchase only in the provider's name.
    const struct {
        const char* label;
        std::string body;
    } refused[] = {
        {"another provider", purchaseOf("signed-1", "Simulator")},
        {"a provider of no store", purchaseOf("signed-2", "GooglePlay")},
        {"unsigned", purchaseOf("signed-3", "iOSStore", "")},
        {"signed with another key", purchaseOf("signed-4", "iOSStore", "not the store's key")},
    };
    for (const auto& c : refused) {
        const Json::Value answer = postJson(player, kBrokerPath, c.body);
        EXPECT_EQ(answer["receipt"]["status"].asString(), "Failed") << c.label;
        EXPECT_FALSE(answer.isMember("voucher")) << c.label;
    }
    // The vouchers are counted under every provider named above, in case a refused purchase was
    // credited after all.
    EXPECT_EQ(voucherCount(player, "Simulator") + voucherCount(player, "GooglePlay") + voucherCount(player, "iOSStore"),
              0u);
}

// The limit is per sender, target and day. The gifts to oneself come first on purpose: they are
// refused as INVALID_TARGET each time, and the OK that follows shows they did not use up the
// sender's gift for the day.
TEST_F(HostileRequestTest, APlayerGiftsNeitherItselfNorAnotherTwiceADay)
{
    const Player sender = newPlayer();
    const Player target = newPlayer();
    const auto gift = [](const Player& _to) {
        return R"({"id":"reward.rainbowbubble","targetAccountId":")" + _to.id + "\"}";
    };
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(postJson(sender, kGiftPath, gift(sender))["result"].asString(), "INVALID_TARGET");
    EXPECT_EQ(postJson(sender, kGiftPath, gift(target))["result"].asString(), "OK");
    EXPECT_EQ(postJson(sender, kGiftPath, gift(target))["result"].asString(), "LIMIT_EXCEEDED");
    // The target may still send one back.
    EXPECT_EQ(postJson(target, kGiftPath, gift(sender))["result"].asString(), "OK");
    // One voucher each: the sender's came back from the target, and the target's is the first
    // gift, since the second was refused.
    EXPECT_EQ(voucherCount(sender, "any"), 1u);
    EXPECT_EQ(voucherCount(target, "any"), 1u);
    // The next day of the server clock, one more.
    ASSERT_TRUE(backend().client()->Put("/_control/settings", R"({"clockSkew":86400})", "application/json"));
    EXPECT_EQ(postJson(sender, kGiftPath, gift(target))["result"].asString(), "OK");
    // The skew of 86400 seconds, one day, is taken back so that the requests after it run on the
    // unshifted clock.
    ASSERT_TRUE(backend().client()->Put("/_control/settings", R"({"clockSkew":0})", "application/json"));
    EXPECT_EQ(voucherCount(target, "any"), 2u);
}

// The nested bodies are never closed, so they are malformed as well as deep. A parser that
// recursed until its stack ran out would take the program down, which would show here as no answer
// instead of a 400.
TEST_F(HostileRequestTest, DeeplyNestedBodiesAreAPlainBadRequest)
{
    const Player player = newPlayer();
    // 5,000 openings of five bytes each make 25,000 bytes. This body starts as an object, so
    // looking at its first character is not enough to refuse it, as it would be for the rows of
    // brackets.
    std::string objects;
    for (int i = 0; i < 5000; ++i)
        objects += "{\"a\":";
    const struct {
        const char* path;
        std::string body;
    } cases[] = {
        {"/configmaster/1/apps/app/config", objects},
        {"/session/1/apps/app/players/query", std::string(100000, '[')},
        {kGiftPath, std::string(100000, '[')},
    };
    for (const auto& c : cases) {
        const httplib::Result result = post(player, c.path, c.body);
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, 400) << c.path;
        EXPECT_EQ(jsonOf(result->body)["error"].asString(), "the body is not a JSON object") << c.path;
    }
}

// Walks one player through both quotas, bytes and keys, in an order where each step counts on the
// ones before: three profiles fill most of the bytes, then small values fill up the keys.
TEST_F(HostileRequestTest, StorageKeepsEachPlayerWithinItsQuotaAndLogsNoValue)
{
    const Player player = newPlayer();
    const auto store = [&](const std::string& _key, const std::string& _value) {
        const httplib::Result result = backend().client()->Post(
            "/storage/1.0/state", player.headers(),
            httplib::Params{{"key", _key}, {"value", _value}, {"encoding", "SDKv1"}, {"hash", ""}, {"force", "true"}});
        // No answer becomes -1, which equals no HTTP status, so a lost request fails whichever
        // status was expected.
        return result ? result->status : -1;
    };
    // The ten refused values come to 30 MiB, while the file may grow by less than 2 MiB. Even one
    // of them kept, in the state or in the request log, would break the bound.
    const std::uintmax_t before = databaseBytes();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(store("big-" + std::to_string(i), std::string(3u << 20, 'v')), 507) << i;
    EXPECT_LT(databaseBytes(), before + (2u << 20)) << "neither kept nor logged";

    // A profile's copy fits, and replacing it counts once.
    const std::string profile(600u << 10, 'p');
    EXPECT_EQ(store("profile", profile), 200);
    // Were the replaced copy still counted, profile-3 would bring the total to four times 600 KiB,
    // 2400 KiB, and be refused. Counted once, three copies make 1800 KiB and fit under 2048, and
    // profile-4 is the one that goes past.
    EXPECT_EQ(store("profile", profile), 200);
    EXPECT_EQ(store("profile-2", profile), 200);
    EXPECT_EQ(store("profile-3", profile), 200);
    EXPECT_EQ(store("profile-4", profile), 507) << "past 2 MiB";
    EXPECT_EQ(store(std::string(257, 'k'), "v"), 400);
    // Starts at 3 because three profile keys are already held: small-3 to small-63 are 61 more,
    // which makes 64. The next new key is refused although its value is a single byte.
    for (int i = 3; i < 64; ++i)
        ASSERT_EQ(store("small-" + std::to_string(i), "v"), 200) << i;
    EXPECT_EQ(store("one-key-too-many", "v"), 507);
    EXPECT_EQ(store("small-3", "w"), 200) << "an existing key may change";

    const Json::Value requests =
        jsonOf(backend().client()->Get("/_control/storage/requests")->body)["requests"];
    ASSERT_GT(requests.size(), 0u);
    for (const Json::Value& request : requests) {
        EXPECT_FALSE(request.isMember("value"));
        EXPECT_TRUE(request["valueBytes"].isIntegral());
    }
}

// The size limit is tried first and then the number. The message refused for its size must not use
// up the day's allowance, or the last message of the loop below would already be turned away.
TEST_F(HostileRequestTest, MessagesAreCappedInSizeAndInNumberFromOneSenderADay)
{
    const Player sender = newPlayer();
    const Player receiver = newPlayer();
    const auto tell = [](const Player& _from, const Player& _to, const std::string& _text) {
        const httplib::Result result = backend().client()->Post(
            "/messaging/1.0/actor/u-" + _to.id + "/message",
            {{backend::kAccessTokenHeader, _from.token}, {"Node-Key", "_index"}}, _text, "text/plain");
        return result ? result->status : -1;
    };
    EXPECT_EQ(tell(sender, receiver, std::string((16u << 10) + 1, 'm')), 413);
    EXPECT_EQ(tell(sender, receiver, std::string(16u << 10, 'm')), 202);
    // Starts at 1 because the 16 KiB message was the first one accepted. With these 99 the sender
    // reaches 100 to this receiver, and the next gets 429.
    for (int i = 1; i < 100; ++i)
        ASSERT_EQ(tell(sender, receiver, "hello " + std::to_string(i)), 202) << i;
    EXPECT_EQ(tell(sender, receiver, "one too many"), 429);
    EXPECT_EQ(tell(receiver, sender, "an answer"), 202) << "each sender and receiver counts apart";
    EXPECT_EQ(tell(newPlayer(), receiver, "another sender"), 202);

    const Json::Value requests = jsonOf(backend().client()->Get("/_control/messaging/requests")->body)["requests"];
    EXPECT_LE(requests.size(), 500u);
    // The log cuts the text it keeps: the accepted message of 16384 bytes may appear with at most
    // 4096.
    for (const Json::Value& request : requests)
        EXPECT_LE(request["body"].asString().size(), 4096u);
}

TEST_F(HostileRequestTest, AdvertRequestsAreCheckedAndWhatIsKeptIsBounded)
{
    // Clears the log first, since the exact count and the positions checked below would be off
    // with entries from before.
    ASSERT_TRUE(backend().client()->Delete("/_control/ads/requests"));
    const Player player = newPlayer();
    const Player other = newPlayer();
    const std::string big(20000, 'x');
    // A token that belongs to nobody and no token at all must both end in 401.
    for (const httplib::Headers& headers : {httplib::Headers{{backend::kAccessTokenHeader, "not-a-token"}}, httplib::Headers{}}) {
        const httplib::Result refused =
            backend().client()->Post("/ads/1.0/track/image", headers, "ctx=a", "application/x-www-form-urlencoded");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 401);
    }

    const std::uintmax_t before = databaseBytes();
    // Control characters are kept escaped, six bytes each: the row's size counts them so.
    const std::string escaped(5000, '\x01');
    // Each body is about 65,000 bytes, so the 250 requests carry some 16 MB, twice the growth
    // allowed below. Fifty more than the 200 kept make the oldest drop out. The second field has
    // an overlong name as well as an overlong value.
    for (int i = 0; i < 250; ++i) {
        const httplib::Result tracked = backend().client()->Post(
            "/ads/1.0/track/image", {{backend::kAccessTokenHeader, player.token}, {"User-Agent", big.substr(0, 4000)}},
            "ctx=" + big + "&" + big + "=" + big + "&e=" + escaped, "application/x-www-form-urlencoded");
        ASSERT_TRUE(tracked && tracked->status == 200) << i;
    }
    // Sent last, so it must be the final entry. It also shows that the cap is counted per player:
    // the other's entry neither falls to the first player's flood nor takes one of its 200 places.
    const httplib::Result own = post(other, "/ads/1.0/track/video", "ctx=mine", "application/x-www-form-urlencoded");
    ASSERT_TRUE(own && own->status == 200);
    EXPECT_LT(databaseBytes(), before + (8u << 20));

    const Json::Value requests = jsonOf(backend().client()->Get("/_control/ads/requests")->body)["requests"];
    ASSERT_EQ(requests.size(), 201u) << "the player's newest 200 and the other's own";
    EXPECT_EQ(requests[200]["path"].asString(), "/ads/1.0/track/video");
    for (const Json::Value& request : requests) {
        EXPECT_LE(request["userAgent"].asString().size(), 512u);
        // The limits on single fields are not enough for the row: the control characters alone,
        // cut to 4096, would still take 24,576 bytes once escaped. So the size of all fields
        // together is checked in the form they are written in.
        EXPECT_LE(backend::compactJson(request["fields"]).size(), backend::limits::kAdRequestBytes);
        // Each field is a pair of name and value, both cut separately.
        for (const Json::Value& field : request["fields"]) {
            EXPECT_LE(field[0].asString().size(), 128u);
            EXPECT_LE(field[1].asString().size(), 4096u);
        }
    }
    EXPECT_EQ(requests[0]["fields"][0][1].asString(), big.substr(0, 4096)) << "the first fields whole as far as they go";
}

TEST_F(HostileRequestTest, PushRegistrationKeepsOnlyTokensOfAPushServicesSize)
{
    const Player player = newPlayer();
    const auto registration = [&](const std::string& _token, const std::string& _type) {
        Json::Value body(Json::objectValue);
        body["messageToken"] = _token;
        body["type"] = _type;
        const httplib::Result result =
            post(player, "/push2/1/apps/app/devices/register", backend::compactJson(body));
        return result ? result->status : -1;
    };
    // Token and type are each tried one past their limit, 4097 and 65 characters, and then a token
    // of exactly 4096 is accepted.
    EXPECT_EQ(registration(std::string(4097, 't'), "fcm"), 400);
    EXPECT_EQ(registration("token", std::string(65, 't')), 400);
    EXPECT_EQ(registration(std::string(4096, 't'), "fcm"), 200);
    // Held whole: the loop's range would otherwise be a member of a value gone before it runs.
    const Json::Value devices = jsonOf(backend().client()->Get("/_control/push/devices")->body)["devices"];
    ASSERT_FALSE(devices.empty());
    for (const Json::Value& device : devices)
        EXPECT_LE(device["messageToken"].asString().size(), 4096u);
}

// 2,000 requests, 50 at a time, over the routes above, with and without tokens, some hostile:
// each is answered, and the backend's memory stays bounded.
TEST(LocalBackendProgram, AnswersAFloodOfMixedRequestsWithinBoundedMemory)
{
    // Under AddressSanitizer freed blocks wait in a quarantine of 256 MiB, which would hide what
    // the backend itself holds: the program gets a small one.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // Copied into a string before setenv, which may make the pointer from getenv invalid.
    const std::string saved = sanitizer != nullptr ? sanitizer : "";
    // Added after the saved options so that it wins over a quarantine size already among them. The
    // program takes over the environment when it starts, so this has to be set before start().
    setenv("ASAN_OPTIONS", (saved + ":quarantine_size_mb=8").c_str(), 1);
    LocalBackendServer server(LOCAL_BACKEND_PROGRAM, LocalBackendServer::Transport::Http);
    const bool started = server.start();
    // Put back before the assertion below, which would otherwise leave the test and leave the
    // changed options in place.
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
    ASSERT_TRUE(started);
    constexpr int kClients = 50;
    constexpr int kRequestsEach = 40;
    std::vector<std::string> tokens;
    for (int i = 0; i < 4; ++i)
        tokens.push_back(jsonOf(server.controlPost("/_control/players", "{}").value_or(""))["accessToken"].asString());
    const std::string form = "ctx=" + std::string(20000, 'c');
    const std::string nested(100000, '[');
    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    std::mutex failuresMutex;
    std::string failures;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // The client number is copied because the loop changes it while the threads run.
        // Everything else is taken by reference and outlives the threads, which are joined before
        // the test ends.
        clients.emplace_back([&, c] {
            const std::unique_ptr<httplib::Client> client = server.client();
            for (int r = 0; r < kRequestsEach; ++r) {
                // Gives each request its own number from 0 to 1999, for example client 2's request
                // 5 is 85. The remainders of this number choose route, token, key and transaction,
                // so the mix is the same on each run.
                const int n = c * kRequestsEach + r;
                httplib::Headers headers;
                // Multiples of 3 go without a token. Together with the switch on n % 6 this means
                // that adverts (0) and purchases (3) are sent without one, and the other four
                // routes with one.
                if (n % 3 != 0)
                    headers.emplace(backend::kAccessTokenHeader, tokens[std::size_t(n) % tokens.size()]);
                const httplib::Result result = [&] {
                    switch (n % 6) {
                    case 0:
                        return client->Post("/ads/1.0/track/image", headers, form, "application/x-www-form-urlencoded");
                    case 1:
                        return client->Post("/storage/1.0/state", headers,
                                            httplib::Params{{"key", "k" + std::to_string(n % 7)},
                                                            {"value", std::string(8000, 'v')}, {"force", "true"}});
                    case 2:
                        return client->Post("/session/1/apps/app/players/query", headers, nested, "application/json");
                    case 3:
                        // Only five transaction ids are shared by all clients, so the same
                        // purchase arrives many times and from several connections.
                        return client->Post(kBrokerPath, headers, purchaseOf("flood-" + std::to_string(n % 5)),
                                            "application/json");
                    case 4:
                        headers.emplace("Node-Key", "_index");
                        return client->Post("/messaging/1.0/actor/u/message", headers, "hello", "text/plain");
                    default:
                        return client->Get("/session/1/apps/app/time", headers);
                    }
                }();
                // A refusal such as 401 or 400 counts as answered. Only a 5xx status or a missing
                // answer is a failure.
                if (result && result->status > 0 && result->status < 500) {
                    ++answered;
                    continue;
                }
                ++failed;
                // The text is shared by all clients and needs the lock. It is read without it
                // below, after every thread has been joined.
                std::lock_guard lock(failuresMutex);
                failures += "request " + std::to_string(n) + ": "
                            + (result ? std::to_string(result->status) + " " + result->body
                                      : "no answer (" + httplib::to_string(result.error()) + ")")
                            + "\n";
            }
        });
    }
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(answered, kClients * kRequestsEach);
    EXPECT_EQ(failed, 0) << failures;
    const long peak = server.peakMemoryKb();
    // A peak of 0 would pass the upper bound without anything having been measured.
    EXPECT_GT(peak, 0);
    // Under the sanitizers about 165 MiB on many cores and 200 on two, where answers drain more
    // slowly: a thread for each of the fifty connections, sixteen routes running at a time.
    EXPECT_LT(peak, 256 * 1024);
    RecordProperty("flood_peak_memory_kb", std::to_string(peak));
}

// Six times over one database: writers store values while the backend is killed outright once
// enough of them were acknowledged. Each time the database opens intact, and at the end it holds
// every acknowledged write.
TEST(LocalBackendProgram, KeepsEveryAcknowledgedWriteWhenKilledDuringWrites)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folderName[] = "/tmp/backend-kill-XXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const std::string database = std::string(folderName) + "/backend.sqlite";
    constexpr int kRounds = 6;
    constexpr int kWriters = 8;
    constexpr int kAcknowledgedBeforeKill = 40;
    struct Write {
        std::string token;
        std::string key;
        std::string value;
    };
    std::mutex mutex;
    std::condition_variable acknowledged;
    std::vector<Write> writes;
    for (int round = 0; round < kRounds; ++round) {
        LocalBackendServer server(LOCAL_BACKEND_PROGRAM, LocalBackendServer::Transport::Http, database);
        ASSERT_TRUE(server.start()) << "round " << round;
        // Read without the lock, as this round's writers are not running yet. The wait below
        // counts from here, so each round needs 40 new acknowledged writes.
        const std::size_t before = writes.size();
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w) {
            // Each writer is a new player in each round. The keys name only the round and the
            // index, so it is the token that keeps the eight writers' values apart.
            const std::string token =
                jsonOf(server.controlPost("/_control/players", "{}").value_or(""))["accessToken"].asString();
            writers.emplace_back([&, token, w] {
                const std::unique_ptr<httplib::Client> client = server.client();
                // Within the player's quota of keys; the kill comes long before the last.
                for (int i = 0; i < 60; ++i) {
                    const std::string key = "r" + std::to_string(round) + "-" + std::to_string(i);
                    // Key, letter and length all depend on who wrote what: in round 0, writer 2's
                    // value 5 is "r0-5:" and 2205 times 'c'. A value that is cut short or ends up
                    // under another key or player does not compare equal.
                    const std::string value = key + ":" + std::string(2000 + w * 100 + i, char('a' + w));
                    const httplib::Result stored = client->Post(
                        "/storage/1.0/state", {{backend::kAccessTokenHeader, token}},
                        httplib::Params{{"key", key}, {"value", value}, {"force", "true"}});
                    // A write that was under way at the kill may or may not have reached the
                    // database. It is not recorded, so neither outcome is held against the
                    // backend.
                    if (!stored || stored->status != 200)
                        return; // the backend is gone
                    std::lock_guard lock(mutex);
                    writes.push_back({token, key, value});
                    acknowledged.notify_all();
                }
            });
        }
        {
            // The block ends the lock before the kill and the joins: a writer waiting for the
            // mutex could never finish while it was held. The wait is checked with EXPECT because
            // leaving the test here, with threads not yet joined, would terminate the whole test
            // program.
            std::unique_lock lock(mutex);
            // The time-out only catches a backend that stopped answering.
            EXPECT_TRUE(acknowledged.wait_for(lock, std::chrono::minutes(2), [&] {
                return writes.size() >= before + kAcknowledgedBeforeKill;
            })) << "round " << round;
        }
        server.kill();
        for (std::thread& writer : writers)
            writer.join();

        sqlite3* opened = nullptr;
        ASSERT_EQ(sqlite3_open(database.c_str(), &opened), SQLITE_OK);
        std::string integrity;
        // The check gives one row, "ok", for an intact database and otherwise a row for each
        // problem found. The callback joins them all, so the failure message shows them. Returning
        // 0 lets the rows continue.
        sqlite3_exec(
            opened, "PRAGMA integrity_check",
            [](void* _out, int, char** _values, char**) {
                *static_cast<std::string*>(_out) += _values[0] != nullptr ? _values[0] : "";
                return 0;
            },
            &integrity, nullptr);
        // Closed before the next round's backend opens the same file.
        sqlite3_close(opened);
        EXPECT_EQ(integrity, "ok") << "round " << round;
    }

    LocalBackendServer last(LOCAL_BACKEND_PROGRAM, LocalBackendServer::Transport::Http, database);
    ASSERT_TRUE(last.start());
    const std::unique_ptr<httplib::Client> client = last.client();
    // At least 240 writes, 6 rounds of 40. Without this the comparison of counts below would also
    // hold for an empty list.
    ASSERT_GE(writes.size(), std::size_t(kRounds * kAcknowledgedBeforeKill));
    std::size_t kept = 0;
    for (const Write& write : writes) {
        // Read with the token given out in the write's own round, so the players have to survive
        // the kills along with their values.
        const httplib::Result read = client->Get("/storage/1.0/state?key=" + write.key, {{backend::kAccessTokenHeader, write.token}});
        kept += read && read->status == 200 && jsonOf(read->body)[0]["value"].asString() == write.value ? 1 : 0;
    }
    EXPECT_EQ(kept, writes.size());
    RecordProperty("acknowledged_writes", std::to_string(writes.size()));
    // Reached only when no ASSERT ended the test early, so after such a failure the database stays
    // on disk.
    std::filesystem::remove_all(folderName);
}

// The path given is a directory, which cannot be read as a key file. The program must refuse to
// start instead of running on without the key it was told to use.
TEST(LocalBackendProgram, DoesNotStartWithAStoreKeyFileItCannotRead)
{
    LocalBackendServer server(LOCAL_BACKEND_PROGRAM, LocalBackendServer::Transport::Http, "", {"--store-key-file", "/"});
    EXPECT_FALSE(server.start());
}

} // namespace
