/*
 * Checks the HUD's message badge timing and its invitation counting through a fake of the
 * profile's callbacks. The fixture attaches the fake to the HUD singleton and enables it; each
 * test then calls the HUD directly and reads the fake's counters and waiting times. Time passes as
 * the milliseconds handed to the badge update, while invitation limits are compared with the real
 * clock. The HUD outlives each test, so the fixture resets it on both sides.
 */
#include "engine/Core/Time.h"
#include "engine/IO/FileUtils.h"
#include "engine/Scenegraph/Screen.h"
#include "source/gui/ScreenIds.h"
#include "source/maphud/Hud.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// The profile's side as a map of waiting times and counters; offline, friends known.
class FakeMailboxCallbacks : public IHudMailboxCB {
public:
    bool IsOnlineAndSignedIn() override { return false; }
    bool HaveFriendsBeenFetched() override
    {
        // The tests read this counter as the number of fetches, so it must go up on each call,
        // whatever is answered.
        ++refreshes;
        return true;
    }
    bool IsMessageReported(const std::string&) override { return false; }
    void SetMessageReported(const std::string&, bool) override {}
    int32_t GetLives() override { return 0; }
    void ReceiveLives(int32_t) override {}
    void CountLifeSent() override {}
    void CountGateRequestSent() override {}
    void CountFriendInvited() override { ++invited; }
    // Looking up an unknown pair adds it with time 0, which means no wait. Even a question about a
    // friend therefore leaves an entry that count() would find.
    uint32_t GetWaitUntil(eWait _wait, const std::string& _friendId) override { return waits[{_wait, _friendId}]; }
    void SetWaitUntil(eWait _wait, const std::string& _friendId, uint32_t _time) override
    {
        waits[{_wait, _friendId}] = _time;
    }
    bool FindFriend(std::string&, std::string&) override { return false; }
    // {"request": id, "to": [ids]}, as the social dialog answers.
    bool ParseRequestResult(const std::string& _result, std::string& _requestId,
                            std::vector<std::string>& _recipients) override
    {
        Json::Value json;
        std::string error;
        if (!Engine::FileUtils::ParseJson(_result.data(), _result.size(), false, json, error))
            return false;
        // An answer without "request" still parses and yields an empty id, so it is up to the HUD
        // to turn it down.
        _requestId = json["request"].asString();
        for (const Json::Value& to : json["to"])
            _recipients.push_back(to.asString());
        return true;
    }
    void SocialSend(const std::string&, const std::string&) override {}
    void SocialReceive(const std::string&, const std::string&, int32_t) override {}
    void SocialConsume(const std::string&, int32_t) override {}
    bool ReceiveGateHelp(const std::string&, const std::string&) override { return false; }

    int refreshes = 0;
    int invited = 0;
    std::map<std::pair<eWait, std::string>, uint32_t> waits;
};

struct CountListener : Crosslane_Legacy::SignalListener {
    void On(int32_t _count) { counts.push_back(_count); }
    std::vector<int32_t> counts;
};

class HudMessagesTest : public ::testing::Test {
protected:
    HudMessagesTest()
    {
        hud.Reset();
        hud.SetMailboxCallbacks(&callbacks);
        hud.Enable();
    }
    ~HudMessagesTest() override
    {
        // The fake dies with this fixture but the HUD does not, so the pointer is taken back
        // before the reset.
        hud.SetMailboxCallbacks(nullptr);
        hud.Reset();
    }

    Hud& hud = Hud::GetInstance();
    FakeMailboxCallbacks callbacks;
};

TEST_F(HudMessagesTest, TheMapFetchesEverySixtySecondsAndReportsTheCountEachFrame)
{
    CountListener listener;
    hud.m_MessageCountChanged.Connect({&listener, &CountListener::On});
    // The first map frame fetches at once; the next only when the minute is over.
    hud.UpdateMessagesBadge(16);
    EXPECT_EQ(callbacks.refreshes, 1);
    // 59 steps of 1000 ms stop one second short of the minute; the single step after the loop
    // completes it.
    for (int second = 1; second < 60; ++second)
        hud.UpdateMessagesBadge(1000);
    EXPECT_EQ(callbacks.refreshes, 1);
    hud.UpdateMessagesBadge(1000);
    EXPECT_EQ(callbacks.refreshes, 2);
    // One report per update: 1 first frame, 59 in the loop and 1 more make 61, though just two of
    // them fetched.
    EXPECT_EQ(listener.counts.size(), 61u);
    EXPECT_EQ(listener.counts.back(), 0) << "offline nothing is fetched";
    // A forced fetch (the map shown again) does not wait for the minute.
    hud.RefreshMessages(true);
    EXPECT_EQ(callbacks.refreshes, 3);
    // Disabled, the HUD fetches nothing.
    hud.Disable();
    hud.RefreshMessages(true);
    EXPECT_EQ(callbacks.refreshes, 3);
}

TEST_F(HudMessagesTest, AFriendInvitedAgainBeforeTheTimeLimitIsNotCountedAgain)
{
    const std::string result = R"({"request": "r1", "to": ["a", "b"]})";
    hud.OnInviteRequestSent(false, result);
    EXPECT_EQ(callbacks.invited, 2);
    const uint32_t until = callbacks.waits[{IHudMailboxCB::eWait_Invite, "a"}];
    // The clock is read again here, possibly a second or more after the HUD read it, so 5 is
    // allowed off the 86400.
    EXPECT_GE(until, uint32_t(Engine::Time::Now()) + 86400 - 5);
    // Within the limit, and for a cancelled or empty answer, nothing changes.
    hud.OnInviteRequestSent(false, R"({"request": "r2", "to": ["a"]})");
    hud.OnInviteRequestSent(true, R"({"request": "r3", "to": ["c"]})");
    hud.OnInviteRequestSent(false, R"({"to": ["c"]})");
    EXPECT_EQ(callbacks.invited, 2);
    EXPECT_EQ((callbacks.waits[{IHudMailboxCB::eWait_Invite, "a"}]), until);
    // No entry at all for "c": the refused answers neither stored a wait nor asked for one, since
    // asking would have added it.
    EXPECT_EQ(callbacks.waits.count({IHudMailboxCB::eWait_Invite, "c"}), 0u);
    // Once the limit has passed, the friend counts again.
    callbacks.waits[{IHudMailboxCB::eWait_Invite, "a"}] = uint32_t(Engine::Time::Now()) - 1;
    // The stored time now lies 1 behind the clock, so "a" counts once more, 2 to 3, and gets a new
    // wait.
    hud.OnInviteRequestSent(false, R"({"request": "r4", "to": ["a"]})");
    EXPECT_EQ(callbacks.invited, 3);
    EXPECT_GT((callbacks.waits[{IHudMailboxCB::eWait_Invite, "a"}]), uint32_t(Engine::Time::Now()));
}

} // namespace
} // namespace Kelvane::Fizzgrove
