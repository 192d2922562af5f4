#pragma once
// Two friends of the local backend's social graph: Bob played on the device first, Ann is
// signed in now; messages from Bob reach Ann's mailbox and the HUD fetches them.
#include "source/application/tests/SocialSignInFixture.h"

#include "source/application/GDPRManager.h"
#include "source/maphud/Hud.h"
#include "zcs/messaging/tests/MessagingBackend.h"

#include <json/json.h>

#include <string>

namespace Kelvane::Fizzgrove::Testing {

class FriendMessagesTest : public SocialSignInTest {
protected:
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
    // The title's start-up ends on the terms popup of a fresh profile: popups shown from
    // then on are not pushed aside by the start-up's own.
    void SettleStartUp()
    {
        Hud& hud = Hud::GetInstance();
        // The signed-in profile's terms are asked for afresh once its cloud copy is in.
        ASSERT_TRUE(Run([&] {
            const Engine::Screen* front = hud.GetCurrentScreen();
            return front != nullptr && front->GetClass()->GetName() == "GDPRtosScreen" && hud.CanShowScreen()
                   && GDPRManager::Find()->IsReady();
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
