#pragma once
#include "source/application/tests/FriendMessagesFixture.h"
#include "zcs/core/tests/CloudTestSupport.h"

#include <cstdint>
#include <cstdlib>

// The game signed in against the local backend as Ann, with Bob among her friends and
// his lives in her mailbox: signed in once by the messaging tests' own fixture, its steps
// run outside a test runner (a failed step prints GoogleTest's message), and ended when the
// program exits, before the statics its threads reach.
class FriendsLivesGame : public Kelvane::Fizzgrove::Testing::FriendMessagesTest {
public:
    static constexpr int32_t kLives = 60;

    // The run's game; null when it could not start or sign in.
    static FriendsLivesGame* Get()
    {
        static FriendsLivesGame* s_game = Start();
        return s_game;
    }

    // The HUD's forced fetch of the mailbox, run to its end in the game's frames; the
    // messages the HUD holds then.
    int32_t FetchMessages() { return Fetch() ? Kelvane::Fizzgrove::Hud::GetInstance().GetMessageCount() : 0; }

private:
    static FriendsLivesGame* Start()
    {
        CloudTestEnvironment::get().SetUp();
        s_running = new FriendsLivesGame();
        const bool signedIn = s_running->SignIn();
        // Registered last, so it runs before the destructors of the statics made above.
        std::atexit(&End);
        return signedIn ? s_running : nullptr;
    }
    bool SignIn()
    {
        SetUp();
        if (HasFailure() || IsSkipped())
            return false;
        SignInAnnWithFriendBob();
        if (HasFailure())
            return false;
        for (int32_t i = 0; i < kLives; ++i)
            FromBob(R"({"type": 1, "from": "x", "hearts": 1})");
        return true;
    }
    static void End()
    {
        s_running->TearDown();
        delete s_running;
        CloudTestEnvironment::get().TearDown();
    }
    // The benchmarks run the fixture's steps themselves.
    void TestBody() override {}

    static inline FriendsLivesGame* s_running = nullptr;
};
