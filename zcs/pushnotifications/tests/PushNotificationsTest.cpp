/*
 * Runs PushNotifications against the test backend and compares what the callbacks report with what
 * the backend received. SetUp clears the kept devices, and call then invokes a method, pumps until
 * a callback has run and returns the Outcome. Tests read the backend's side through devices() and
 * its request counts, and plant failures with addFault before calling.
 */
#include "backend/Endpoints.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"
#include "zcs/core/tests/CloudServiceFixture.h"
#include "zcs/pushnotifications/PushNotifications.h"

#include <json/json.h>

#include <optional>

namespace {

using zcs::PushNotifications;

// The path as the backend sees it: "push2", "1" and "devices/register" come from the request, with
// the app's part placed between them.
const char* const kRegisterPath = "/push2/1/apps/app/devices/register";
const char* const kUnregisterPath = "/push2/1/apps/app/devices/unregister";

// What one call reported.
struct Outcome {
    int successes = 0;
    std::vector<std::pair<int32_t, std::string>> errors;

    // Either kind of callback ends the wait: a fresh outcome gives 0 + 0, one error gives 0 + 1.
    bool done() const { return successes + errors.size() > 0; }
};

class PushNotificationsTest : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        // The tests expect exact numbers of devices, so each must start with none; a failed
        // clearing stops the test before its body.
        const auto result = backend().client()->Delete("/_control/push/devices");
        ASSERT_TRUE(result && result->status == 204);
    }

    using Call = void (PushNotifications::*)(PushNotifications::SuccessCallback, PushNotifications::ErrorCallback);

    // Taking the method as a member pointer lets one helper serve both registering and
    // unregistering. A call that reports nothing fails the expectation here and still returns its
    // empty outcome.
    static Outcome call(PushNotifications& _push, Call _call)
    {
        Outcome outcome;
        (_push.*_call)([&] { ++outcome.successes; },
                       [&](int32_t _code, const std::string& _text) { outcome.errors.emplace_back(_code, _text); });
        EXPECT_TRUE(pumpUntil([&] { return outcome.done(); }));
        // The wait above ends at the first callback, so a second one would go unnoticed without
        // this; here it raises the counts that the tests compare.
        pumpFor(std::chrono::milliseconds(20)); // nothing more may come
        return outcome;
    }

    // The tokens the backend keeps, as {player, app, messageToken, type} objects.
    static Json::Value devices()
    {
        const auto result = backend().client()->Get("/_control/push/devices");
        // A body that does not parse becomes a null value whose "devices" is null as well, with
        // size 0, so tests assert the size before they index.
        return backend::parseJson(result ? result->body : "").value_or(Json::Value())["devices"];
    }
};

} // namespace

TEST_F(PushNotificationsTest, RegisteringKeepsThePlayersTokenAndUnregisteringWithdrawsIt)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    zcs::core::installSystemLog(); // the client's own lines reach the captured log
    PushNotifications push(session, "0a1b2c3d");
    const Outcome registered = call(push, &PushNotifications::registerDevice);
    EXPECT_EQ(registered.successes, 1);
    EXPECT_TRUE(registered.errors.empty());
    const Json::Value kept = devices();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["player"], session->getPlayerId());
    EXPECT_EQ(kept[0]["app"], "app");
    EXPECT_EQ(kept[0]["messageToken"], "0a1b2c3d");
    EXPECT_EQ(kept[0]["type"], "APNS");

    EXPECT_EQ(call(push, &PushNotifications::unregisterDevice).successes, 1);
    EXPECT_EQ(devices().size(), 0u);

    // The requests are logged, but neither the device token nor the access token.
    EXPECT_FALSE(logged("devices/register").empty());
    // The check before this one shows that request lines are captured at all; without it, finding
    // no token would prove nothing.
    EXPECT_TRUE(logged("0a1b2c3d").empty());
    EXPECT_TRUE(logged(session->getAccessToken()).empty());
    zcs::core::removeSystemLog();
}

TEST_F(PushNotificationsTest, TheTypeIsAlwaysApns)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    // Two of these look like tokens of other push services, so a type derived from the token would
    // show up. The one with a quotation mark has to survive JSON escaping unchanged.
    for (const std::string token : {"GCM", "a\"b", "FCM:0a1b"}) {
        PushNotifications push(session, token);
        ASSERT_EQ(call(push, &PushNotifications::registerDevice).successes, 1);
        const Json::Value kept = devices();
        // Still one on the second and third pass, though nothing was unregistered: the new token
        // has to replace the player's earlier one.
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0]["messageToken"], token);
        EXPECT_EQ(kept[0]["type"], "APNS");
    }
}

TEST_F(PushNotificationsTest, AnythingButA200IsAFailureWithItsStatusAndBody)
{
    PushNotifications push(restoredSession(), "0a1b2c3d");
    backend::Fault dropped;
    dropped.drop = true;
    // In each row the path must belong to the method, or the fault would wait where no request
    // arrives. The 204 and 201 rows pin that success statuses other than 200 still go to the error
    // callback.
    const struct {
        const char* path;
        Call call;
        backend::Fault fault;
        int32_t code;
        std::optional<std::string> text; // nothing: any transport message
    } failures[] = {
        {kRegisterPath, &PushNotifications::registerDevice, answer(204, ""), 204, ""},
        {kRegisterPath, &PushNotifications::registerDevice, answer(403, "not yours"), 403, "not yours"},
        {kRegisterPath, &PushNotifications::registerDevice, answer(201, "{}"), 201, "{}"},
        {kRegisterPath, &PushNotifications::registerDevice, dropped, 500, std::nullopt},
        {kUnregisterPath, &PushNotifications::unregisterDevice, answer(503, "later"), 503, "later"},
        {kUnregisterPath, &PushNotifications::unregisterDevice, dropped, 500, std::nullopt},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(std::string(failure.path) + " " + std::to_string(failure.code));
        ASSERT_TRUE(backend().addFault(failure.path, failure.fault));
        const Outcome outcome = call(push, failure.call);
        EXPECT_EQ(outcome.successes, 0);
        ASSERT_EQ(outcome.errors.size(), 1u);
        EXPECT_EQ(outcome.errors[0].first, failure.code);
        // No expected text is different from an empty one: the 204 row demands exactly "", while a
        // dropped connection only has to give some message.
        if (failure.text)
            EXPECT_EQ(outcome.errors[0].second, *failure.text);
        else
            EXPECT_FALSE(outcome.errors[0].second.empty());
    }
}

TEST_F(PushNotificationsTest, ACallMissingACallbackSendsNothing)
{
    PushNotifications push(restoredSession(), "0a1b2c3d");
    int called = 0;
    push.registerDevice([&] { ++called; }, nullptr);
    push.registerDevice(nullptr, [&](int32_t, const std::string&) { ++called; });
    push.unregisterDevice([&] { ++called; }, nullptr);
    // Gives a request or callback that should not exist time to appear before the counts are read.
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(called, 0);
    EXPECT_EQ(backend().requestCount(kRegisterPath), 0);
    EXPECT_EQ(backend().requestCount(kUnregisterPath), 0);

    try {
        PushNotifications none(nullptr, "0a1b2c3d");
        ADD_FAILURE() << "an empty identity was taken";
    } catch (const zcs::Exception& error) {
        EXPECT_STREQ(error.what(), "PushNotifications: Identity is null.");
        // The constructor throws with a message alone, so this pins the code such an exception
        // carries.
        EXPECT_EQ(error.getCode(), -1);
    }
}
