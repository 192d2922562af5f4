/*
 * Runs the payment service's code, reward and gift calls against the local backend. A call answers
 * twice: its return value tells at once whether it was accepted, and a callback reports the
 * outcome later, while the test pumps. expectReplies drives that cycle for a table of replies,
 * scripted as faults or left to the backend, and turns either callback into one comparable string.
 * Small lambdas adapt each call to it. The redeem and gift tests then read a wallet to see that
 * the voucher arrived.
 */
#include "zcs/payment/Wallet.h"
#include "zcs/payment/tests/PaymentFixture.h"

namespace {

using zcs::Payment;

constexpr const char* kVerifyCode = "/codes/1.0/verify";
constexpr const char* kRedeemCode = "/codes/1.0/redeem";
constexpr const char* kVerifyReward = "/reward/1.0/verify";
constexpr const char* kDeliverGift = "/reward/1.0/deliverGift";

// The reply of one request: a fault script's answer, or the backend's own (none).
struct Reply {
    std::optional<backend::Fault> fault;
    std::string expected; // "ok: <values>" or "error <code>: <message>"
};

class PaymentCodesTest : public PaymentFixture {
protected:
    // Builds a new service with cloud validation on and waits for its initialisation. payment()
    // replaces the service the fixture holds, so references from an earlier call dangle
    // afterwards.
    Payment& initialised()
    {
        Payment& service = payment();
        EXPECT_EQ(initialise(service).value, "Simulator");
        return service;
    }

    // Runs the operation for each reply and compares what its callbacks said.
    template <class Start>
    void expectReplies(const char* _path, const std::vector<Reply>& _replies, Start _start)
    {
        // One request at a time: the fault is queued right before its call, and the next reply
        // waits for this callback. A failed ASSERT leaves only this helper, not the calling test.
        for (const Reply& reply : _replies) {
            if (reply.fault) {
                ASSERT_TRUE(backend().addFault(_path, *reply.fault));
            }
            std::optional<std::string> said;
            const auto onError = [&](Payment::ErrorCode _code, const std::string& _message) {
                said = "error " + std::to_string(_code) + ": " + _message;
            };
            // SUCCESS only means the request was accepted; a refusal by the backend arrives
            // through onError. The success callback takes one string, so calls with two values
            // join them first.
            ASSERT_EQ(_start([&](const std::string& _values) { said = "ok: " + _values; }, onError), Payment::SUCCESS);
            ASSERT_TRUE(pump([&] { return said.has_value(); })) << reply.expected;
            EXPECT_EQ(said, reply.expected);
        }
    }

    static backend::Fault dropped()
    {
        backend::Fault fault;
        fault.drop = true;
        return fault;
    }
};

TEST_F(PaymentCodesTest, PreconditionsAreCheckedInTheirOrder)
{
    const auto noCode = [](const std::string&) {};
    const auto noError = [](Payment::ErrorCode, const std::string&) {};
    const auto noRedeem = [](const std::string&, const std::string&) {};
    const auto noReward = [](const std::string&, int32_t) {};

    // Not initialised, and made from a product list without a session. The verify calls report the
    // missing initialisation, while redeemCode and sendGift report NOT_AVAILABLE, so for those two
    // availability is tested first.
    Payment local(R"({"products":[]})", "Simulator");
    EXPECT_EQ(local.verifyCode("c", noCode, noError), Payment::NOT_INITIALIZED);
    EXPECT_EQ(local.verifyReward("r", noReward, noError), Payment::NOT_INITIALIZED);
    EXPECT_EQ(local.redeemCode("c", noRedeem, noError), Payment::NOT_AVAILABLE);
    EXPECT_EQ(local.sendGift("g", "1", nullptr, nullptr), Payment::NOT_AVAILABLE);

    // With a session the same two calls pass the availability test and stop at initialisation.
    // This reference is dead once initialised() below replaces the service.
    Payment& early = payment();
    EXPECT_EQ(early.redeemCode("c", noRedeem, noError), Payment::NOT_INITIALIZED);
    EXPECT_EQ(early.sendGift("g", "1", nullptr, nullptr), Payment::NOT_INITIALIZED);

    Payment& service = initialised();
    EXPECT_EQ(service.verifyCode("c", nullptr, noError), Payment::INVALID_ARGUMENT);
    EXPECT_EQ(service.redeemCode("c", noRedeem, nullptr), Payment::INVALID_ARGUMENT);
    EXPECT_EQ(service.verifyReward("r", nullptr, noError), Payment::INVALID_ARGUMENT);
    // A gift may go without callbacks: it is sent and nothing reports.
    EXPECT_EQ(service.sendGift("reward.rainbowbubble", session()->getPlayerId(), nullptr, nullptr), Payment::SUCCESS);
    ASSERT_TRUE(pump([&] { return backend().requestCount(kDeliverGift) == 1; }));

    // With cloud validation off the service still initialises, but both verify calls are refused.
    Payment& unvalidated = payment(false);
    ASSERT_EQ(initialise(unvalidated).value, "Simulator");
    EXPECT_EQ(unvalidated.verifyCode("c", noCode, noError), Payment::NOT_AVAILABLE);
    EXPECT_EQ(unvalidated.verifyReward("r", noReward, noError), Payment::NOT_AVAILABLE);
}

TEST_F(PaymentCodesTest, CodesAreVerifiedAndRedeemedIntoTheWallet)
{
    Payment& service = initialised();
    // Makes a starter for expectReplies: it keeps a copy of the code and sends a request each time
    // it is handed callbacks, so one starter serves several replies.
    const auto verify = [&](const std::string& _code) {
        return [&service, _code](auto _onSuccess, auto _onError) {
            return service.verifyCode(_code, _onSuccess, _onError);
        };
    };
    expectReplies(kVerifyCode, {{std::nullopt, "ok: gold_pack_1"}}, verify("KELVANE-GOLD"));
    expectReplies(kVerifyCode, {{std::nullopt, "error 6: Can't verify reward code"}}, verify("KELVANE-EXPIRED"));
    // A 500 whose body isn't JSON and an OK without productId both count as unparseable, whereas a
    // dropped request gives the same message as an expired code.
    expectReplies(kVerifyCode,
                  {{answer(200, R"({"result":"OK"})"), "error 6: Can't parse JSON response from server"},
                   {answer(500, "<html>"), "error 6: Can't parse JSON response from server"},
                   {answer(200, R"({"result":"OK","productId":"p"})"), "ok: p"},
                   {dropped(), "error 6: Can't verify reward code"}},
                  verify("ANY"));

    const auto redeem = [&](const std::string& _code) {
        return [&service, _code](auto _onSuccess, auto _onError) {
            return service.redeemCode(
                _code,
                [_onSuccess](const std::string& _redeemed, const std::string& _voucherId) {
                    // Code X without a voucher id becomes "X ", with the trailing space expected
                    // below.
                    _onSuccess(_redeemed + " " + _voucherId);
                },
                _onError);
        };
    };
    // The voucher id isn't known beforehand, so this redemption keeps it for the wallet check. It
    // also uses up the code: the repeat below is refused, with the code itself as message.
    std::optional<std::string> voucherId;
    ASSERT_EQ(service.redeemCode(
                  "KELVANE-BUBBLE", [&](const std::string&, const std::string& _id) { voucherId = _id; },
                  [](Payment::ErrorCode, const std::string&) {}),
              Payment::SUCCESS);
    ASSERT_TRUE(pump([&] { return voucherId.has_value(); }));
    expectReplies(kRedeemCode, {{std::nullopt, "error 6: KELVANE-BUBBLE"}}, redeem("KELVANE-BUBBLE"));
    // A missing voucher still succeeds with an empty id, but an id of the wrong type, here the
    // number 5, is an error.
    expectReplies(kRedeemCode,
                  {{answer(200, R"({"result":"OK"})"), "ok: X "},
                   {answer(200, "not json"), "error 6: X"},
                   {answer(200, R"({"result":"OK","voucher":{"id":5}})"), "error 6: X"},
                   {dropped(), "error 6: X"}},
                  redeem("X"));

    // Both callbacks hold a pointer to this object, so it has to stay in place until one has run.
    Outcome fetched;
    ASSERT_EQ(service.fetchWallet(fetched.onValue(), fetched.onError()), Payment::SUCCESS);
    ASSERT_TRUE(pump([&] { return fetched.done(); }));
    // Exactly one voucher: the refused repeat and the scripted replies for X added nothing.
    ASSERT_EQ(service.getVouchers().size(), 1u);
    EXPECT_EQ(service.getVouchers()[0].getId(), *voucherId);
    EXPECT_EQ(service.getVouchers()[0].getProductId(), "reward.rainbowbubble");
    EXPECT_EQ(service.getVouchers()[0].getSourceType(), Payment::Voucher::CODES);
}

TEST_F(PaymentCodesTest, RewardsAreVerifiedByTheirResult)
{
    Payment& service = initialised();
    const auto verify = [&](const std::string& _id) {
        return [&service, _id](auto _onSuccess, auto _onError) {
            return service.verifyReward(
                _id,
                [_onSuccess](const std::string& _rewardId, int32_t _next) {
                    _onSuccess(_rewardId + " " + std::to_string(_next));
                },
                _onError);
        };
    };
    expectReplies(kVerifyReward, {{std::nullopt, "ok: reward.rainbowbubble -1"}}, verify("reward.rainbowbubble"));
    expectReplies(kVerifyReward, {{std::nullopt, "ok: reward.daily 3600"}}, verify("reward.daily"));
    expectReplies(kVerifyReward, {{std::nullopt, "error 6: Can't verify reward Id: LIMIT_EXCEEDED"}},
                  verify("reward.capped"));
    expectReplies(kVerifyReward, {{std::nullopt, "error 6: Can't verify reward Id: NOT_FOUND"}}, verify("nothing"));
    // An OK without id or nextAvailable yields an empty id and -1, hence the two spaces in "ok:
    // -1". A result that is missing or not a string makes the reply unparseable.
    expectReplies(kVerifyReward,
                  {{answer(200, R"({"result":"OK"})"), "ok:  -1"},
                   {answer(200, R"({"result":"LIMIT_EXCEEDED","id":"r","nextAvailable":-5})"),
                    "error 6: Can't verify reward Id: LIMIT_EXCEEDED"},
                   {answer(200, R"({"id":"r"})"), "error 6: Can't parse JSON response from server"},
                   {answer(200, R"({"result":7})"), "error 6: Can't parse JSON response from server"}},
                  verify("any"));
}

TEST_F(PaymentCodesTest, GiftsReachAnotherPlayersWallet)
{
    // Calls restoredSession() directly because session() would return the sender's cached session.
    const std::shared_ptr<zcs::Session> friendSession = restoredSession();
    Payment& service = initialised();
    const auto send = [&](const std::string& _gift, const std::string& _target) {
        return [&service, _gift, _target](auto _onSuccess, auto _onError) {
            return service.sendGift(_gift, _target, _onSuccess, _onError);
        };
    };
    std::optional<std::string> sent;
    ASSERT_EQ(service.sendGift(
                  "reward.rainbowbubble", friendSession->getPlayerId(),
                  [&](const std::string& _voucherId) { sent = _voucherId; },
                  [](Payment::ErrorCode _code, const std::string& _message) { ADD_FAILURE() << _code << _message; }),
              Payment::SUCCESS);
    ASSERT_TRUE(pump([&] { return sent.has_value(); }));
    // The recipient's wallet is read through the recipient's session. The qualified name is needed
    // because the local variable service hides the fixture's method.
    zcs::Wallet friends(friendSession, "Simulator", CommerceFixture::service());
    std::optional<zcs::Wallet::VoucherList> listed;
    friends.fetch([&](const zcs::Wallet::VoucherList& _list) { listed = _list; }, nullptr);
    ASSERT_TRUE(pump([&] { return listed.has_value(); }));
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].getId(), *sent);
    EXPECT_EQ((*listed)[0].getSourceType(), Payment::Voucher::DONATION);
    EXPECT_EQ((*listed)[0].getSourceId(), session()->getPlayerId());
    // reward.daily verifies as a reward but is NOT_FOUND as a gift. The result stands bare in the
    // message, without the prefix verifyReward adds.
    expectReplies(kDeliverGift, {{std::nullopt, "error 6: UNKNOWN_ACCOUNT"}}, send("reward.rainbowbubble", "x1"));
    expectReplies(kDeliverGift, {{std::nullopt, "error 6: NOT_FOUND"}}, send("reward.daily", "1"));
    expectReplies(kDeliverGift,
                  {{answer(200, "{}"), "error 6: Can't parse JSON response from server"},
                   {answer(200, R"({"result":"OK"})"), "ok: "}},
                  send("g", "1"));
}

} // namespace
