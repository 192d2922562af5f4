// When a gate may open, the gate popup's clock digits and when the map's interstitial is allowed.
#include "source/map/GateUnlockRule.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/MapStreamModel.h"
#include "source/screens/Map/GateScreen.h"
#include "source/screens/Map/MapInterstitial.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

TEST(GateUnlockRule, AnyOfTimeGoldOrFriendsOpensTheGate)
{
    struct Case {
        uint32_t now, stamp, cash, friends;
        bool met;
        const char* why;
    };
    // One gate serves all the cases, which differ only in the clock and the player's progress: 90
    // gold or three friends is enough.
    MapGate gate;
    gate.goldPrice = 90;
    gate.friendsRequired = 3;
    // Each limit is inclusive and sufficient alone: 90 gold opens the gate while the timer still
    // has 100 to run, yet 89 gold with two friends does not, as near misses don't add up. In the
    // last case the clock is 15 short of the stamp.
    for (const Case& c : {Case{100, 200, 90, 0, true, "gold equal to the price, no friend, timer running"},
                          Case{100, 200, 89, 2, false, "nothing reached"},
                          Case{200, 200, 0, 0, true, "a time equal to the stamp"},
                          Case{199, 200, 0, 0, false, "a second before the stamp"},
                          Case{100, 200, 0, 3, true, "three friends helped"},
                          Case{0xFFFFFFF0u, 0xFFFFFFFFu, 0, 0, false, "compared unsigned near the top"}}) {
        GateProgress progress;
        progress.unlockTimestamp = c.stamp;
        progress.usedCash = c.cash;
        progress.usedFriends = c.friends;
        EXPECT_EQ(GateUnlockRule::IsMet(gate, progress, c.now), c.met) << c.why;
    }
}

TEST(GateUnlockRule, SetUnlockedOpensBothStatesAndKeepsTheFlagGiven)
{
    // State and flag are separate: both states must move from 1 to 2 even when the flag passed is
    // false.
    for (const bool unlocked : {false, true}) {
        MapGate gate;
        gate.state = 1;
        GateProgress progress;
        progress.state = 1;
        GateUnlockRule::SetUnlocked(gate, progress, unlocked);
        EXPECT_EQ(gate.state, 2);
        EXPECT_EQ(progress.state, 2);
        EXPECT_EQ(progress.unlocked, unlocked);
    }
}

TEST(GateScreen, ClockDigitsAreTwoAndDaysRunOnPastNinetyNine)
{
    // Two is a minimum width: 1 gains a leading zero, while 123 keeps all its digits. Wrapping in
    // std::string makes the check compare characters, not pointers.
    EXPECT_EQ(std::string(GateScreen::TwoDigits(0).CStr()), "00");
    EXPECT_EQ(std::string(GateScreen::TwoDigits(1).CStr()), "01");
    EXPECT_EQ(std::string(GateScreen::TwoDigits(59).CStr()), "59");
    EXPECT_EQ(std::string(GateScreen::TwoDigits(123).CStr()), "123");
}

TEST(MapInterstitial, TheAdvertSettingsAllowItFromTheirLevelOnWithStrictTypes)
{
    struct Case {
        const char* settings;
        uint32_t reached;
        bool allowed;
    };
    // The level is inclusive, so 29 is refused and 30 allowed. A level of -1 refuses even a player
    // at 500. In the two wrongly typed cases the player's 30 is well past 3, so only the type, a
    // number for the flag or a string for the level, can cause the refusal. A missing level or a
    // root that is not an object also means no advert.
    for (const Case& c : {Case{R"({"interstitialAdEnabled": true, "interstitialAdLevel": 30})", 29, false},
                          Case{R"({"interstitialAdEnabled": true, "interstitialAdLevel": 30})", 30, true},
                          Case{R"({"interstitialAdEnabled": true, "interstitialAdLevel": -1})", 500, false},
                          Case{R"({"interstitialAdEnabled": 1, "interstitialAdLevel": 3})", 30, false},
                          Case{R"({"interstitialAdEnabled": true, "interstitialAdLevel": "3"})", 30, false},
                          Case{R"({"interstitialAdEnabled": true})", 30, false},
                          Case{R"([])", 30, false}}) {
        EXPECT_EQ(MapInterstitial::IsAllowed(Testing::Parse(c.settings), c.reached), c.allowed)
            << c.settings << " at level " << c.reached;
    }
}

} // namespace
