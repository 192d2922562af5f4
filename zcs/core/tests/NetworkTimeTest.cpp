/*
 * Runs zcs::NetworkTime against the local backend and checks the clock it keeps, the signature it
 * demands and the errors it reports. A test either lets the backend sign a live answer or queues a
 * scripted one for the time path, then calls the sync helper, which pumps until a callback has run
 * and hands back what it reported. Client and backend must hold the same secret for a signature to
 * match, so the fixture sets the backend's before each test and puts a fixed one back afterwards.
 */
#include "tarnel/modules/util/BaseN.h"
#include "zcs/core/NetworkTime.h"
#include "zcs/core/Signing.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <chrono>
#include <ctime>
#include <optional>

namespace {

const char* const kTimePath = "/session/1/apps/app/time";

// What one sync reported.
struct SyncOutcome {
    // Stays empty unless the success callback ran, which tells a reported time of 0 from no
    // report; code does the same for the error callback.
    std::optional<uint64_t> time;
    std::optional<int32_t> code;
    std::string message;
};

class NetworkTimeTest : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        ASSERT_TRUE(setBackendSecret(environment().parameters().clientSecret));
    }
    void TearDown() override
    {
        setBackendSecret("local-backend-client-secret");
        CloudServiceFixture::TearDown();
    }

    // The secret goes into the JSON unescaped, so it must hold no quotes or backslashes. A request
    // that got no answer counts as a failure, like a status other than 204.
    static bool setBackendSecret(const std::string& _secret)
    {
        const auto result =
            backend().client()->Put("/_control/settings", "{\"clientSecret\":\"" + _secret + "\"}", "application/json");
        return result && result->status == 204;
    }

    // The backend's signature of a time, as the client expects it.
    static std::string signatureOf(const std::string& _secret, int64_t _time)
    {
        std::string key = _secret;
        // A secret of 20 characters gets twelve '#' added; the max keeps one of 40 whole, where a
        // plain resize to 32 would cut it.
        key.resize(std::max<std::size_t>(key.size(), 32), '#');
        std::string signature = util::Base64Url::encode(zcs::core::hmacSha256(key, std::to_string(_time)));
        // The client compares against the unpadded form: the failure cases below expect a
        // signature with '=' added to be refused.
        while (signature.back() == '=')
            signature.pop_back();
        return signature;
    }

    static std::string signedAnswer(int64_t _time)
    {
        return "{\"time\":" + std::to_string(_time) + ",\"signature\":\"" +
               signatureOf(environment().parameters().clientSecret, _time) + "\"}";
    }

    // The callbacks write to this function's locals by reference, so it pumps until one of them
    // has run before it returns.
    static SyncOutcome sync(zcs::NetworkTime& _time)
    {
        SyncOutcome outcome;
        bool done = false;
        _time.sync(
            [&](uint64_t _seconds) {
                outcome.time = _seconds;
                done = true;
            },
            [&](int32_t _code, const std::string& _message) {
                outcome.code = _code;
                outcome.message = _message;
                done = true;
            });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return outcome;
    }
};

TEST_F(NetworkTimeTest, ASignedAnswerSetsAClockThatFollowsTheUptime)
{
    zcs::NetworkTime networkTime(restoredSession());
    EXPECT_EQ(networkTime.getTime(), 0u);
    EXPECT_FALSE(networkTime.isSynced());

    // The backend shares the device's clock: its answer falls between the asking and the answer.
    const std::time_t asked = std::time(nullptr);
    const SyncOutcome live = sync(networkTime);
    ASSERT_TRUE(live.time) << live.message;
    EXPECT_GE(*live.time, uint64_t(asked));
    EXPECT_LE(*live.time, uint64_t(std::time(nullptr)));
    EXPECT_TRUE(networkTime.isSynced());

    // A clock far from the device's: it moves with the uptime from there, by no more than has
    // passed since it was asked.
    const int64_t past = 1000000000;
    ASSERT_TRUE(backend().addFault(kTimePath, answer(200, signedAnswer(past))));
    // Taken before the request, while the end is taken after the clock is read, so the measured
    // span encloses the one the clock has counted and gives a true upper bound. The sleep is
    // longer than a second so that whole seconds must show an advance.
    const auto start = std::chrono::steady_clock::now();
    const SyncOutcome scripted = sync(networkTime);
    ASSERT_EQ(scripted.time, uint64_t(past));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const uint64_t later = networkTime.getTime();
    const auto passed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(later, uint64_t(past + 1));
    EXPECT_LE(later, uint64_t(past + passed.count()));
}

TEST_F(NetworkTimeTest, TheSigningKeyIsTheSecretFilledTo32Characters)
{
    // One secret is shorter than 32 characters and one longer, so both the filling and the keeping
    // of extra characters are covered. The backend signs these answers itself, which checks the
    // rule against more than the helper above.
    for (const std::string& secret : {std::string(20, 'k'), std::string(40, 'k')}) {
        ASSERT_TRUE(setBackendSecret(secret));
        zcs::IdentitySessionParameters parameters = environment().parameters();
        parameters.clientSecret = secret;
        zcs::NetworkTime networkTime(restoredSession(parameters));
        const SyncOutcome outcome = sync(networkTime);
        EXPECT_TRUE(outcome.time) << secret.size() << ": " << outcome.message;
    }
}

TEST_F(NetworkTimeTest, FailuresReportTheirCodeAndKeepTheTime)
{
    zcs::NetworkTime networkTime(restoredSession());
    ASSERT_TRUE(sync(networkTime).time);
    // A time must be in place first, or there would be nothing for the failures to disturb.
    const uint64_t synced = networkTime.getTime();

    backend::Fault spoiled;
    spoiled.badSignature = true;
    backend::Fault dropped;
    dropped.drop = true;
    const std::string padded = signatureOf(environment().parameters().clientSecret, 1234) + "=";
    const struct {
        backend::Fault fault;
        int32_t code;
        std::string message; // the start of it
    } cases[] = {
        {spoiled, 400, "Signature didn't match"},
        {answer(200, "{\"time\":1234,\"signature\":\"" + padded + "\"}"), 400, "Signature didn't match"},
        {answer(404, "not here"), 500, "Failed to get network time: not here"},
        {answer(200, "not json"), 500, ""},
        {answer(200, "{\"time\":1234}"), 500, ""},
        {answer(200, "{\"time\":\"1234\",\"signature\":\"x\"}"), 500, ""},
        {dropped, -1, ""},
    };
    for (const auto& failure : cases) {
        ASSERT_TRUE(backend().addFault(kTimePath, failure.fault));
        const SyncOutcome outcome = sync(networkTime);
        EXPECT_FALSE(outcome.time);
        EXPECT_EQ(outcome.code, failure.code) << failure.message;
        // Searching backwards from position 0 can match only at the start. An empty expected text
        // matches everything, so the next check still demands some message.
        EXPECT_EQ(outcome.message.rfind(failure.message, 0), 0u) << outcome.message;
        EXPECT_FALSE(outcome.message.empty());
        EXPECT_GE(networkTime.getTime(), synced);
        // The clock runs on while the cases do, hence a range. Had a refused answer's 1234 been
        // adopted, the time would have dropped below the synced one.
        EXPECT_LE(networkTime.getTime(), synced + 30);
    }
}

TEST_F(NetworkTimeTest, TimeZeroSucceedsButLeavesItUnsynced)
{
    zcs::NetworkTime networkTime(restoredSession());
    ASSERT_TRUE(backend().addFault(kTimePath, answer(200, signedAnswer(0))));
    // An empty optional does not equal 0, so this also proves that the success callback ran. Zero
    // is the value of an unsynced clock too, which is why isSynced stays false.
    EXPECT_EQ(sync(networkTime).time, 0u);
    EXPECT_FALSE(networkTime.isSynced());
    EXPECT_EQ(networkTime.getTime(), 0u);
}

TEST_F(NetworkTimeTest, WithoutAnErrorCallbackAFailureReportsNothing)
{
    zcs::NetworkTime networkTime(restoredSession());
    ASSERT_TRUE(backend().addFault(kTimePath, answer(500, "")));
    bool succeeded = false;
    networkTime.sync([&](uint64_t) { succeeded = true; }, nullptr);
    ASSERT_TRUE(pumpUntil([] { return backend().requestCount(kTimePath) == 1; }));
    // The backend has counted the request, but its answer may still be on the way; the extra
    // pumping gives a wrong callback the chance to show itself.
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(networkTime.isSynced());
}

} // namespace
