/*
 * Drives a wallet against a test backend and checks fetching, consuming and the recovery list kept
 * in the registry. Faults added at the backend take the place of its own answers. A test starts a
 * call, pumps until a callback has filled in an outcome, then compares that outcome with the
 * expected list, code or request count. The registry entry outlives a wallet, so it is cleared
 * before each test and also serves to check what a later wallet sees.
 */
#include "tarnel/modules/util/JSON.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/payment/Wallet.h"
#include "zcs/payment/tests/CommerceFixture.h"

#include <optional>

namespace {

using zcs::Payment;
using zcs::Wallet;

constexpr const char* kStatePath = "/wallet/3.0/state";
constexpr const char* kConsumePath = "/wallet/3.0/consume";

struct Outcome {
    std::optional<Wallet::VoucherList> vouchers;
    std::string consumed;
    std::optional<int> code;
    std::string message;
    // An empty voucher list still counts as an answer, since the optional then holds a value.
    bool done() const { return vouchers.has_value() || code.has_value(); }
};

class WalletTest : public CommerceFixture {
protected:
    void SetUp() override
    {
        CommerceFixture::SetUp();
        // A null value erases the wallet's registry entry, so ids saved by an earlier test cannot
        // hide vouchers in this one.
        writeRecovery(util::JSON());
    }

    // The default provider is the one seedVoucher names, so seeded vouchers belong to this
    // wallet's provider.
    std::unique_ptr<Wallet> wallet(const std::string& _provider = "Simulator")
    {
        return std::make_unique<Wallet>(session(), _provider, service());
    }

    // A voucher of the test's player at the backend.
    std::string seedVoucher(const std::string& _productId, const std::string& _extra = "")
    {
        // The extra text is pasted straight after the provider member, so it has to start with a
        // comma when it is not empty.
        const std::optional<std::string> answer = backend().controlPost(
            "/_control/vouchers", R"({"player":")" + session()->getPlayerId() + R"(","productId":")" + _productId +
                                      R"(","provider":"Simulator")" + _extra + "}");
        EXPECT_TRUE(answer);
        return util::JSON::parse(answer.value_or("{}")).getString("id");
    }

    Outcome fetch(Wallet& _wallet)
    {
        Outcome outcome;
        // The callbacks write into a local by reference, so the pump below has to see one of them
        // run before this returns.
        _wallet.fetch([&](const Wallet::VoucherList& _list) { outcome.vouchers = _list; },
                      [&](int _code, const std::string& _message) {
                          outcome.code = _code;
                          outcome.message = _message;
                      });
        EXPECT_TRUE(pump([&] { return outcome.done(); }));
        return outcome;
    }

    // Returns whether the wallet accepted the request and does not wait for the answer. This lets
    // a test check a refused duplicate or count requests while the first is under way. The outcome
    // is held by reference and must live until a callback has run.
    static bool consume(Wallet& _wallet, const std::string& _id, Outcome& _outcome)
    {
        return _wallet.consume(
            _id,
            [&_outcome](const std::string& _consumed, const Wallet::VoucherList& _list) {
                _outcome.consumed = _consumed;
                _outcome.vouchers = _list;
            },
            [&_outcome](int _code, const std::string& _message) {
                _outcome.code = _code;
                _outcome.message = _message;
            });
    }

    static util::JSON readRecovery()
    {
        util::RegistryAccessor accessor;
        const util::JSON* wallet = util::RegistryAccessor::getRegistry().find("com.zumel.wallet");
        const util::JSON* recovery = wallet != nullptr ? wallet->find("recovery") : nullptr;
        // The result is a copy, so it stays usable after the accessor is gone; a missing entry at
        // either level gives a default JSON value.
        return recovery != nullptr ? *recovery : util::JSON();
    }
    static void writeRecovery(const util::JSON& _recovery)
    {
        util::RegistryAccessor accessor;
        util::JSON& registry = util::RegistryAccessor::getRegistry();
        // Null removes the whole wallet entry, while any other value replaces only its recovery
        // member.
        if (_recovery.getType() == util::JSON::Null)
            registry.erase("com.zumel.wallet");
        else
            registry["com.zumel.wallet"]["recovery"] = _recovery;
    }

    static std::vector<std::string> idsOf(const Wallet::VoucherList& _list)
    {
        std::vector<std::string> ids;
        for (const Payment::Voucher& voucher : _list)
            ids.push_back(voucher.getId());
        return ids;
    }
};

TEST_F(WalletTest, ReadsVouchersMemberByMember)
{
    const auto held = wallet();
    // The first element has no id and is left out without failing the reply; the other three must
    // come through in the order sent.
    ASSERT_TRUE(backend().addFault(
        kStatePath, answer(200, R"({"vouchers":[{"productId":"no.id","consumable":true},
            {"id":"v1","productId":"gold","consumable":true,"sourceType":"CODES","sourceId":"c1","expires":17,
             "clientData":{"a":"x","c":{"d":1},"":"skipped"},"subscription":true},
            {"id":"v2","productId":"bubble","consumable":false,"sourceType":"gift","expires":"soon"},
            {"id":"v3","productId":"lives","consumable":true,"sourceType":"Reward"}]})")));
    Outcome outcome = fetch(*held);
    ASSERT_TRUE(outcome.vouchers) << outcome.message;
    ASSERT_EQ(idsOf(*outcome.vouchers), (std::vector<std::string>{"v1", "v2", "v3"}));
    const Payment::Voucher& first = (*outcome.vouchers)[0];
    EXPECT_EQ(first.getSourceType(), Payment::Voucher::CODES);
    EXPECT_EQ(first.getSourceId(), "c1");
    EXPECT_EQ(first.getExpires(), 17);
    EXPECT_TRUE(first.isSubscription());
    // The map drops the member with the empty name and holds the nested object as its JSON text,
    // whereas the full client data below keeps both as they were.
    EXPECT_EQ(first.getClientDataMap(), (std::map<std::string, std::string>{{"a", "x"}, {"c", R"({"d":1})"}}));
    EXPECT_EQ(first.getClientData(), R"({"":"skipped","a":"x","c":{"d":1}})");
    const Payment::Voucher& second = (*outcome.vouchers)[1];
    EXPECT_FALSE(second.isConsumable());
    EXPECT_EQ(second.getSourceType(), Payment::Voucher::OTHER) << "gift is no source type";
    EXPECT_EQ(second.getExpires(), 0) << "a mistyped member counts as absent";
    EXPECT_EQ((*outcome.vouchers)[2].getSourceType(), Payment::Voucher::REWARD);
    EXPECT_EQ(Payment::Voucher::sourceTypeToString(9), "other");

    // A reply without a "vouchers" array keeps the list.
    ASSERT_TRUE(backend().addFault(kStatePath, answer(200, "{}")));
    outcome = fetch(*held);
    ASSERT_TRUE(outcome.vouchers);
    EXPECT_EQ(idsOf(*outcome.vouchers), (std::vector<std::string>{"v1", "v2", "v3"}));
}

TEST_F(WalletTest, UnreadableRepliesAndTransportFailuresAreErrors)
{
    const auto held = wallet();
    struct Case {
        backend::Fault fault;
        int code;
        std::string message;
    };
    backend::Fault dropped;
    dropped.drop = true;
    // Unlike a missing id, a missing productId or a consumable that is text makes the whole reply
    // unreadable, and both give -4 just as a body that is no JSON does. A dropped connection gives
    // 500.
    const Case cases[] = {
        {answer(200, R"({"vouchers":[{"id":"v1","consumable":true}]})"), -4, "Response JSON parsing failed: "},
        {answer(200, R"({"vouchers":[{"id":"v1","productId":"p","consumable":"yes"}]})"), -4,
         "Response JSON parsing failed: "},
        {answer(200, "<html>"), -4, "Response JSON parsing failed: "},
        {dropped, 500, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(backend().addFault(kStatePath, c.fault));
        const Outcome outcome = fetch(*held);
        ASSERT_EQ(outcome.code, c.code) << c.message;
        // Searching from position 0 only tests that the message starts with the expected text. The
        // empty text of the dropped case matches any message, so there only the code counts.
        EXPECT_EQ(outcome.message.rfind(c.message, 0), 0u) << outcome.message;
    }
}

TEST_F(WalletTest, ConsumesOneAtATimeInOrder)
{
    const auto held = wallet();
    const std::string ids[] = {seedVoucher("gold_pack_1"), seedVoucher("gold_pack_2"), seedVoucher("gold_pack_3")};
    // The first answer is slow: a consume sent beside it would finish first.
    ASSERT_TRUE(backend().addFault(kConsumePath, delayed(300)));
    std::vector<std::pair<std::string, std::size_t>> order;
    for (const std::string& id : ids) {
        // All three are accepted before any answer is pumped, so the wallet has to queue the later
        // ones itself.
        ASSERT_TRUE(held->consume(
            id, [&](const std::string& _id, const Wallet::VoucherList& _left) { order.emplace_back(_id, _left.size()); },
            [&](int _code, const std::string& _message) { ADD_FAILURE() << _code << " " << _message; }));
    }
    ASSERT_TRUE(pump([&] { return order.size() == 3; }));
    // Each callback gets the vouchers left after its own consume: of three seeded, two remain,
    // then one, then none. Requests sent side by side would break this order, because the first
    // answer is delayed.
    EXPECT_EQ(order, (std::vector<std::pair<std::string, std::size_t>>{{ids[0], 2}, {ids[1], 1}, {ids[2], 0}}));
    EXPECT_EQ(backend().requestCount(kConsumePath), 3);
    EXPECT_TRUE(held->getVouchers().empty());
    Outcome again;
    EXPECT_FALSE(consume(*held, ids[0], again)) << "a voucher is consumed once";
}

TEST_F(WalletTest, AServerFailureIsRetriedThirtySecondsLater)
{
    const auto held = wallet();
    const std::string id = seedVoucher("gold_pack_1");
    ASSERT_TRUE(backend().addFault(kConsumePath, answer(500, "busy")));
    Outcome outcome;
    ASSERT_TRUE(consume(*held, id, outcome));
    // Waiting for the log line makes sure the failed answer has been handled before the time is
    // moved on; advancing earlier would not count towards the retry delay.
    ASSERT_TRUE(pump([&] { return !logged("answered 500, retrying").empty(); }));
    Outcome duplicate;
    EXPECT_FALSE(consume(*held, id, duplicate)) << "still under way";
    // A short real wait gives a too early retry the chance to show up as a second request.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(outcome.done());
    EXPECT_EQ(backend().requestCount(kConsumePath), 1);

    // The fixture's time is moved by the full delay, so the test does not wait thirty real
    // seconds.
    advance(30.0f);
    ASSERT_TRUE(pump([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.consumed, id);
    EXPECT_EQ(backend().requestCount(kConsumePath), 2);
}

TEST_F(WalletTest, RefusalsReportTheirCodeAndAreNotRetried)
{
    const auto held = wallet();
    backend::Fault dropped;
    dropped.drop = true;
    struct Case {
        backend::Fault fault; // none: the backend's own answer
        int code;
        std::string message;
    };
    // 403 becomes -5 and 406 becomes -2, while 400, the backend's 404 and a dropped connection
    // share -1.
    const Case cases[] = {
        {backend::Fault(), -1, "no voucher unknown"}, // the backend's own 404
        {answer(403, "forbidden"), -5, "forbidden"},
        {answer(406, "not acceptable"), -2, "not acceptable"},
        {answer(400, "bad request"), -1, "bad request"},
        {dropped, -1, "unknown"},
    };
    int sent = 0;
    for (const Case& c : cases) {
        // A default fault has neither a status nor a drop, so none is added and the request
        // reaches the backend's own handling.
        if (c.fault.status != 0 || c.fault.drop) {
            ASSERT_TRUE(backend().addFault(kConsumePath, c.fault));
        }
        Outcome outcome;
        // The same id is used for every case, so an id still held as pending after a failure would
        // be refused here.
        ASSERT_TRUE(consume(*held, "unknown", outcome)) << "a failed consume may be asked for again";
        ASSERT_TRUE(pump([&] { return outcome.done(); })) << c.message;
        EXPECT_EQ(outcome.code, c.code) << c.message;
        EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
        // Exactly one request per case is allowed; a retry in an earlier case would push the count
        // past the expected number.
        EXPECT_EQ(backend().requestCount(kConsumePath), ++sent);
    }
    EXPECT_TRUE(logged("retrying").empty());
}

TEST_F(WalletTest, RecoveryKeepsEachIdOnceAndHidesItsVouchers)
{
    const std::string kept = seedVoucher("gold_pack_1");
    const std::string shown = seedVoucher("gold_pack_2");
    {
        const auto first = wallet();
        first->saveUnconsumedVoucher(kept);
        first->saveUnconsumedVoucher(kept);
        // Removing an id that is not in the list must leave the saved one in place.
        first->removeUnconsumedVoucher("never saved");
    }
    // Saving the id twice yields one entry, and the exact text also pins the version number
    // written beside the list.
    EXPECT_EQ(readRecovery().toString(0), R"({"consume":[")" + kept + R"("],"version":1})");
    // A wallet of a later run reads the registry file again.
    const auto later = wallet();
    EXPECT_EQ(later->getUnconsumedVouchers(), std::vector<std::string>{kept});
    Outcome outcome = fetch(*later);
    ASSERT_TRUE(outcome.vouchers);
    // The backend still holds both vouchers, but the one in the recovery list is left out of what
    // the fetch reports.
    EXPECT_EQ(idsOf(*outcome.vouchers), std::vector<std::string>{shown});

    later->removeUnconsumedVoucher(kept);
    outcome = fetch(*later);
    ASSERT_TRUE(outcome.vouchers);
    // Once its id is removed, the voucher shows up again with the next fetch, so hiding it did not
    // consume it.
    EXPECT_EQ(idsOf(*outcome.vouchers), (std::vector<std::string>{kept, shown}));
}

TEST_F(WalletTest, RecoveryOfAnotherVersionIsNoListOfIds)
{
    const std::string voucher = seedVoucher("gold_pack_1");
    const auto held = wallet();
    // Only the number 1 counts as the version: 2, a missing member and the text "1" each make the
    // list count as empty, so the voucher named in it stays visible.
    for (const char* recovery : {R"({"version":2,"consume":["ID"]})", R"({"consume":["ID"]})",
                                 R"({"version":"1","consume":["ID"]})"}) {
        std::string text = recovery;
        // ID in capitals occurs only as the placeholder, so the first match is the right one; its
        // two characters give way to the seeded id.
        text.replace(text.find("ID"), 2, voucher);
        // The wallet was created before this write, so its answer below must come from the
        // registry as it is now and not from a list read at construction.
        writeRecovery(util::JSON::parse(text));
        EXPECT_TRUE(held->getUnconsumedVouchers().empty()) << text;
        const Outcome outcome = fetch(*held);
        ASSERT_TRUE(outcome.vouchers);
        EXPECT_EQ(idsOf(*outcome.vouchers), std::vector<std::string>{voucher}) << text;
    }
    // Saving over an entry of no known version starts a fresh list, and the id it held is not
    // carried over.
    held->saveUnconsumedVoucher("v9");
    EXPECT_EQ(readRecovery().toString(0), R"({"consume":["v9"],"version":1})");

    // Elements that are no texts are no ids.
    writeRecovery(util::JSON::parse(R"({"version":1,"consume":[7,"v1",""]})"));
    // The number 7 and the empty text are dropped one by one, while "v1" between them is kept.
    EXPECT_EQ(held->getUnconsumedVouchers(), std::vector<std::string>{"v1"});
}

} // namespace
