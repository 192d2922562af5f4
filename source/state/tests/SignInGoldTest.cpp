/*
 * Plays the sign-in reward against a fake profile whose signals the test emits by hand. Once
 * listening, the flow waits for the profile's stored signal; on it the profile gets the amount
 * from the remote settings, is marked as connected and is saved. A profile that already has the
 * mark gets nothing.
 */
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "source/state/ISignInProfile.h"
#include "source/state/SignInFlow.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kelvane::Fizzgrove;
using Kelvane::Crosslane_Legacy::RemoteSettingsService;
using Kelvane::Crosslane_Legacy::ServiceManager;
using Kelvane::Crosslane_Legacy::Signal0;
using Kelvane::Crosslane_Legacy::Signal1;

namespace {

// A profile that only keeps what the sign-in gold touches.
struct GoldProfile : ISignInProfile {
    void SwitchToOnlineProfile(const std::string&, bool) override {}
    void RequestCloudSync() override {}
    Signal0& GetCloudLoaded() override { return loaded; }
    Signal1<int32_t>& GetCloudLoadFailed() override { return failed; }
    Signal0& GetCloudStored() override { return stored; }
    bool IsConnectedToFacebook() override { return connected; }
    void SetConnectedToFacebook(bool _connected) override { connected = _connected; }
    void AddTokens(const char* _reason, int32_t _amount) override
    {
        reason = _reason;
        // Summed, not set, so a second grant would show as double the amount.
        gold += _amount;
    }
    void SavePlayer() override { ++saves; }

    Signal0 loaded;
    Signal1<int32_t> failed;
    Signal0 stored;
    bool connected = false;
    std::string reason;
    int32_t gold = 0;
    int saves = 0;
};

} // namespace

TEST(SignInGold, TheFirstCloudStoreGrantsTheSettingsAmountOnce)
{
    // Reuses a service already registered, since the manager is shared by the whole test program.
    auto* remote = ServiceManager::GetInstance()->GetService<RemoteSettingsService>();
    if (remote == nullptr) {
        remote = new RemoteSettingsService("none.default", "none.dat");
        ServiceManager::GetInstance()->AddService(remote);
    }
    struct Case {
        const char* settings;
        int32_t gold;
    };
    // Unset, null and text fall back to 10; a fraction is cut, so 7.9 gives 7; a negative amount
    // gives 0.
    const Case cases[] = {
        {R"({})", 10},
        {R"({"incentivisation": {"signInGold": null}})", 10},
        {R"({"incentivisation": {"signInGold": "lots"}})", 10},
        {R"({"incentivisation": {"signInGold": 25}})", 25},
        {R"({"incentivisation": {"signInGold": 7.9}})", 7},
        {R"({"incentivisation": {"signInGold": 0}})", 0},
        {R"({"incentivisation": {"signInGold": -5}})", 0},
    };
    for (const Case& c : cases) {
        remote->ApplyABSettings(Testing::Parse(std::string(R"({"settingsList": [)") + c.settings + "]}"));
        // Declared before the flow, the profile is destroyed after it, as SetProfile requires.
        GoldProfile profile;
        SignInFlow flow;
        flow.SetProfile(&profile);
        flow.ListenForSignInGold();
        // Listening twice and storing twice must still give one grant: with 25 set, gold is 25,
        // not 50 or 100.
        flow.ListenForSignInGold();
        profile.stored.Emit();
        profile.stored.Emit();
        EXPECT_EQ(SignInFlow::GetSignInGoldAmount(), c.gold) << c.settings;
        EXPECT_TRUE(profile.connected) << c.settings;
        EXPECT_EQ(profile.gold, c.gold) << c.settings;
        // Saved even when the amount is 0, since the profile is still marked as connected.
        EXPECT_EQ(profile.saves, 1) << c.settings;
        if (c.gold != 0)
            EXPECT_EQ(profile.reason, "social_signin_reward");
    }

    // A profile that had its reward gets nothing; one no longer listened to neither.
    GoldProfile rewarded;
    rewarded.connected = true;
    SignInFlow flow;
    flow.SetProfile(&rewarded);
    flow.ListenForSignInGold();
    rewarded.stored.Emit();
    EXPECT_EQ(rewarded.saves, 0);
    // With the mark cleared, only the stopped listening can hold the gold back.
    rewarded.connected = false;
    flow.StopListeningForSignInGold();
    rewarded.stored.Emit();
    EXPECT_EQ(rewarded.gold, 0);
    ServiceManager::DestroyInstance();
}
