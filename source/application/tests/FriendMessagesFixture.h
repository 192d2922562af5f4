#pragma once
// Two friends of the local backend's social graph: Bob played on the device first, Ann is
// signed in now; messages from Bob reach Ann's mailbox and the HUD fetches them.
#include "source/application/tests/SocialSignInFixture.h"

#include "source/maphud/Hud.h"
#include "source/state/AppToggles.h"
#include "zcs/messaging/tests/MessagingBackend.h"

#include <json/json.h>

#include <string>

namespace Kelvane::Fizzgrove::Testing {

class FriendMessagesTest : public SocialSignInTest {
protected:
    void SetUp() override
    {
        SocialSignInTest::SetUp();
        if (HasFatalFailure())
            return;
        // The terms stay away (SettleStartUp).
        ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app",
                                            R"({"updatedAt": 2, "toggles": {"GDPR": false}})", "application/json"));
    }
    void TearDown() override
    {
        SocialSignInTest::TearDown();
        GetAppToggles() = AppToggles();
    }
    // Bob plays on the device's first player, then Ann signs in on a new one with Bob
    // among her friends; the HUD runs the game session.
    void SignInAnnWithFriendBob()
    {
        LoginsAs({"bob", "ann"});
        Befriend("ann", "bob");
        Start();
        m_bob = PlayerId();
        Flow().SignIn();
        ASSERT_TRUE(SignedInAndSynchronised());
        Flow().Logout(false);
        ASSERT_TRUE(Run([&] { return PlayerId() != m_bob; }));
        Flow().SignIn();
        ASSERT_TRUE(SignedInAndSynchronised());
        ASSERT_TRUE(Run([&] { return Friends().GetFriendByZumelId(m_bob) != nullptr; }));
        m_ann = PlayerId();
        Hud::GetInstance().Enable();
        SettleStartUp();
    }
    // The title's start-up ends on the title once the backend's settings have switched the terms
    // off (SetUp): with terms to answer, the landing screen would come back over any popup a case
    // opens as soon as the HUD is still.
    void SettleStartUp()
    {
        Hud& hud = Hud::GetInstance();
        ASSERT_TRUE(Run([&] {
            const Engine::Screen* front = hud.GetCurrentScreen();
            return !GetAppToggles().gdpr && front != nullptr && front->GetClass()->GetName() == "SignInScreen"
                   && hud.CanShowScreen();
        }));
    }
    // A message from Bob in Ann's mailbox; its mailbox id.
    std::string FromBob(const std::string& _body)
    {
        Json::Value message(Json::objectValue);
        message["from"] = m_bob;
        message["content"] = _body;
        return messaging_testing::put(backend(), m_ann, message)["id"].asString();
    }
    // A forced fetch, run to its end.
    bool Fetch()
    {
        Hud& hud = Hud::GetInstance();
        hud.RefreshMessages(true);
        return Run([&] { return !hud.IsFetchInProgress(); });
    }

    std::string m_bob;
    std::string m_ann;
};

} // namespace Kelvane::Fizzgrove::Testing
