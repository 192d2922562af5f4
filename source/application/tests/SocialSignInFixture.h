#pragma once
// The game against the local backend with social sign-in: graph users of the test's own,
// their friendships and the social SDK's scripted logins.
#include "source/application/tests/OnlineApplicationFixture.h"

#include "crosslane/Hivelet/SessionService.h"
#include "platform/services/RunLoop.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/state/FriendListManager.h"
#include "source/state/SignInFlow.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Testing {

class SocialSignInTest : public OnlineApplicationTest {
protected:
    void SetUp() override
    {
        OnlineApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        // Each test its own graph users, so no earlier test's backend player has them.
        static int s_run = 0;
        m_prefix = "t" + std::to_string(++s_run) + "-";
        setenv("KELVANE_SOCIAL_APP_ID", "app1", 1);
        setenv("KELVANE_REACHABILITY", "wifi", 1);
    }
    void TearDown() override
    {
        unsetenv("KELVANE_SOCIAL_APP_ID");
        unsetenv("KELVANE_SOCIAL_LOGIN");
        unsetenv("KELVANE_REACHABILITY");
        OnlineApplicationTest::TearDown();
    }

    std::string Id(const std::string& _name) const { return m_prefix + _name; }
    // The graph user and the login script's answers, in order, each logging in as one user.
    void LoginsAs(const std::vector<std::string>& _users)
    {
        std::string script;
        for (const std::string& user : _users) {
            ASSERT_TRUE(backend().controlPost("/_control/graph/users",
                                              R"({"token": "tok-)" + Id(user) + R"(", "id": ")" + Id(user) + "\"}"));
            script += "success tok-" + Id(user) + " * 3600\n";
        }
        const std::string path = (m_folders.Root() / "social_login.txt").string();
        Engine::Testing::TempFolders::Put(path, script);
        setenv("KELVANE_SOCIAL_LOGIN", path.c_str(), 1);
    }
    void Befriend(const std::string& _user, const std::string& _friend)
    {
        ASSERT_TRUE(backend().controlPost("/_control/graph/friends",
                                          R"({"user": ")" + Id(_user) + R"(", "friend": ")" + Id(_friend) + "\"}"));
    }
    // Frames with the main run loop drained, where the social SDK answers.
    template <typename F>
    bool Run(F _condition)
    {
        return Frames([&] {
            Platform::RunLoop::Main().Drain();
            return _condition();
        });
    }
    SignInFlow& Flow() { return *SignInFlow::Find(); }
    FriendListManager& Friends() { return *m_app->GetComponent<FriendListManager>(); }
    std::string PlayerId() { return m_app->GetSession()->GetCurrentPlayer().GetId(); }
    static bool Ended(int32_t _state) { return _state == 11 || _state == 13 || _state == 16 || _state == 17; }
    // On the online profile: its cloud round running, or over.
    bool SignedInOrSyncing()
    {
        return Flow().GetState() == SignInFlow::eSignIn_Syncing || Flow().GetState() == SignInFlow::eSignIn_Complete;
    }
    // Runs a sign-in to its end and the profile's cloud rounds with it; an earlier sign-out's
    // state does not count as the end.
    bool SignedInAndSynchronised()
    {
        return Run([&] {
            const int32_t state = Flow().GetState();
            return Ended(state) && state != SignInFlow::eSignIn_SignedOut
                   && !ProgressLogic::GetInstance().GetPlayer()->IsCloudSyncPending();
        }) && Flow().GetState() == SignInFlow::eSignIn_Complete;
    }
    std::string LoginPath() const
    {
        return "/session/1/apps/" + environment().parameters().clientId + "/sessions/login";
    }

    std::string m_prefix;
};

} // namespace Kelvane::Fizzgrove::Testing
