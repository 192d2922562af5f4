/*
 * Drives the push service against the test backend and checks both what the game hears and what
 * the backend keeps. Each test gets its own service, registered with the service manager, and a
 * backend whose device list has been emptied first. Calls go through Register or Unregister with a
 * pair of delegates, and a Caller writes down what comes back. Frames have to run for answers to
 * arrive, so each check waits on a condition or lets a fixed time pass.
 */
#include "backend/Endpoints.h"
#include "crosslane/Hivelet/HiveletPushNotificationsCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <string>
#include <vector>

using namespace Kelvane::Crosslane_Legacy;
using namespace Kelvane::Crosslane_Legacy::Hivelet;

namespace {

const char* const kRegisterPath = "/push2/1/apps/app/devices/register";

// One caller's pair of delegates, writing down what reached it.
struct Caller {
    void Succeeded() { heard.push_back("success"); }
    void Failed(int32_t _code, const std::string& _text) { heard.push_back(std::to_string(_code) + " " + _text); }

    HiveletPushNotifications::SuccessDelegate success() { return {this, &Caller::Succeeded}; }
    HiveletPushNotifications::FailureDelegate failure() { return {this, &Caller::Failed}; }

    // Entries stand in order of arrival. A failure is its code, a space and its text, so code 403
    // with "not yours" becomes "403 not yours".
    std::vector<std::string> heard;
};

class PushServiceTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        const auto cleared = backend().client()->Delete("/_control/push/devices");
        // The result is tested before its status is read, because a request that got no response
        // has none.
        ASSERT_TRUE(cleared && cleared->status == 204);
        m_push = new HiveletPushNotificationsCpp();
        ServiceManager::GetInstance()->AddService(m_push);
    }

    // Frames for a while, for answers that must not come.
    static void framesFor(std::chrono::milliseconds _time)
    {
        const auto until = std::chrono::steady_clock::now() + _time;
        // The condition turns true only once the time is up, so frames keep running throughout.
        framesUntil([&] { return std::chrono::steady_clock::now() > until; });
    }

    static std::vector<std::string> keptTokens()
    {
        const auto result = backend().client()->Get("/_control/push/devices");
        // A failed request or a body that does not parse falls back to a null value, which yields
        // no devices and so an empty list.
        const Json::Value devices = backend::parseJson(result ? result->body : "").value_or(Json::Value())["devices"];
        std::vector<std::string> tokens;
        for (const Json::Value& device : devices)
            tokens.push_back(device["messageToken"].asString());
        return tokens;
    }

    HiveletPushNotificationsCpp* m_push = nullptr; // owned by the registry
};

} // namespace

TEST_F(PushServiceTest, NothingIsSentBeforeAnInitialiseWithASession)
{
    Caller caller;
    m_push->Register(caller.success(), caller.failure());
    m_push->Initialise("0a1b2c3d"); // no session yet: stays uninitialised
    m_push->Register(caller.success(), caller.failure());
    // Silence gives no event to wait for, so a fixed span of frames stands in before the empty
    // result is checked.
    framesFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(caller.heard.empty());
    EXPECT_EQ(backend().requestCount(kRegisterPath), 0);

    installNewPlayer();
    m_push->Initialise("0a1b2c3d");
    m_push->Initialise("ffee"); // the first token stays
    m_push->Register(caller.success(), caller.failure());
    ASSERT_TRUE(framesUntil([&] { return !caller.heard.empty(); }));
    EXPECT_EQ(caller.heard, std::vector<std::string>{"success"});
    EXPECT_EQ(keptTokens(), std::vector<std::string>{"0a1b2c3d"});

    // A fresh caller is needed here: the first one already holds "success", so waiting for it to
    // hear something would end at once.
    Caller withdrawing;
    m_push->Unregister(withdrawing.success(), withdrawing.failure());
    ASSERT_TRUE(framesUntil([&] { return !withdrawing.heard.empty(); }));
    EXPECT_EQ(withdrawing.heard, std::vector<std::string>{"success"});
    EXPECT_TRUE(keptTokens().empty());
}

TEST_F(PushServiceTest, OnlyTheLatestPairHearsAndOnlyOnce)
{
    installNewPlayer();
    m_push->Initialise("0a1b2c3d");
    Caller first, second;
    m_push->Register(first.success(), first.failure());
    m_push->Register(second.success(), second.failure());
    // Both requests must reach the backend although only the second pair is to be told.
    ASSERT_TRUE(framesUntil([&] { return backend().requestCount(kRegisterPath) == 2 && !second.heard.empty(); }));
    // These extra frames leave time for a stray answer to the first pair or a repeated one to the
    // second.
    framesFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(first.heard.empty());
    EXPECT_EQ(second.heard, std::vector<std::string>{"success"});

    // A failure forgets the success delegate as well: the later success of the
    // same pair's second call finds nobody.
    backend::Fault refused;
    refused.status = 403;
    refused.body = "not yours";
    ASSERT_TRUE(backend().addFault(kRegisterPath, refused));
    // The test counts on the faults being used in the order added, one per request: the first call
    // is refused at once, the second succeeds about 300 ms later.
    backend::Fault slow;
    slow.delayMs = 300;
    ASSERT_TRUE(backend().addFault(kRegisterPath, slow));
    Caller third;
    m_push->Register(third.success(), third.failure());
    m_push->Register(third.success(), third.failure());
    // The count carries on from the two requests above, so two more make 4.
    ASSERT_TRUE(framesUntil([&] { return backend().requestCount(kRegisterPath) == 4; }));
    // 500 ms outlasts the 300 ms delay, so the late success has arrived before the list is
    // checked.
    framesFor(std::chrono::milliseconds(500));
    EXPECT_EQ(third.heard, std::vector<std::string>{"403 not yours"});
}

TEST_F(PushServiceTest, DestroyDropsTheAnswerStillOut)
{
    installNewPlayer();
    m_push->Initialise("0a1b2c3d");
    backend::Fault slow;
    slow.delayMs = 300;
    ASSERT_TRUE(backend().addFault(kRegisterPath, slow));
    Caller caller;
    m_push->Register(caller.success(), caller.failure());
    // The delayed answer is still on its way at this point, and the wait that follows runs past
    // its arrival.
    m_push->Destroy();
    framesFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(caller.heard.empty());

    // A new token after Destroy.
    m_push->Initialise("ffee");
    m_push->Register(caller.success(), caller.failure());
    ASSERT_TRUE(framesUntil([&] { return !caller.heard.empty(); }));
    // The whole list is compared, so the token used before Destroy must not be in it.
    EXPECT_EQ(keptTokens(), std::vector<std::string>{"ffee"});
}
