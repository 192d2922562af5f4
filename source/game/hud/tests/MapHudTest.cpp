/*
 * Checks which sections the map HUD shows for a screen, and how it writes its amounts and follows
 * the safe area. Hud is a single instance for the whole program, so the fixture resets it around
 * each test and gives it a FakeHudCallbacks whose fields the test sets. A screen is registered
 * with its kind as its id; the HUD picks the sections from that id, the screen's class and the
 * player's answers. UpdateScreen then carries on whatever has to wait or change later, and Disable
 * holds all of that until Enable.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Core/Platform.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Button.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Section = Hud::eSection;
using Sections = std::set<Section>;

// The player and session as the HUD asks about them. The answers are read from plain fields, so a
// test can change one between two updates; towerCountResets counts the calls of
// ResetTowerContinueCounts.
class FakeHudCallbacks : public IHudCB {
public:
    bool HasPlayer() override { return true; }
    int32_t GetGold() override { return gold; }
    int32_t GetLives() override { return lives; }
    bool IsConnectedToSocialNetwork() override { return connected; }
    bool IsSignedIn() override { return signedIn; }
    bool AreSocialFeaturesAvailable() override { return social; }
    bool IsGuestBirdLevel() override { return guestBird; }
    bool IsMapReady(Engine::Screen* /*_map*/) override { return mapReady; }
    void ResetTowerContinueCounts() override { ++towerCountResets; }

    int32_t gold = 0;
    int32_t lives = 5;
    bool connected = false;
    bool signedIn = false;
    bool social = true;
    bool guestBird = false;
    bool mapReady = true;
    int32_t towerCountResets = 0;
};

// A screen with nothing on it but its id, stored as the kind because Register takes the id from
// there.
class PlainScreen : public Engine::Screen {
    KELVANE_CLASS(PlainScreen, Screen)

public:
    explicit PlainScreen(int32_t _id) : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(_id)); }
};

// The lose screen of the challenge tower, as far as the HUD tells it apart.
class ChallengeTowerLoseScreen : public PlainScreen {
    KELVANE_CLASS(ChallengeTowerLoseScreen, PlainScreen)

public:
    // It has the same id, 27, as the ordinary lose screen, so the class is all that sets the two
    // apart.
    ChallengeTowerLoseScreen() : PlainScreen(27) {}
};

// The HUD's layout from the bundle, enabled, reading a player the test sets.
class MapHudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseHudBundle();
        Content::Testing::LoadBundlePack("GUI");
        hud.Reset();
        hud.SetCallbacks(&player);
        // The layout may still be bound from an earlier test, and is then not requested again.
        // Otherwise the request is carried out by the Update after it.
        if (!hud.IsLayoutBound()) {
            hud.OnLayoutRequested();
            hud.Update();
        }
        ASSERT_TRUE(hud.IsLayoutBound());
        hud.Enable();
    }
    void TearDown() override
    {
        // The callbacks go first: player dies with this fixture while the HUD lives on, and would
        // be left pointing at it.
        hud.SetCallbacks(nullptr);
        hud.Reset();
    }

    // Collects the sections now showing into a set, so that one comparison finds both a missing
    // section and one too many. A null section fails with its index and the scan goes on.
    Sections Showing() const
    {
        Sections showing;
        for (int32_t i = 0; i < Hud::eSection_Count; ++i) {
            HudSection* section = hud.GetSection(Section(i));
            EXPECT_NE(section, nullptr) << i;
            if (section != nullptr && section->IsShowing())
                showing.insert(Section(i));
        }
        return showing;
    }
    void Register(Engine::Screen* _screen) { hud.SetCurrentScreen(_screen, int32_t(_screen->GetKind())); }

    Hud& hud = Hud::GetInstance();
    FakeHudCallbacks player;
};

TEST_F(MapHudTest, EachScreenIdShowsItsSections)
{
    // With towerLose set the screen brings its own id, and the row's id is not used.
    struct Case {
        const char* what;
        int32_t id;
        bool towerLose;
        bool guestBird;
        bool signedIn;
        bool social;
        Sections shown;
        bool goldTouchable;
    };
    using enum Hud::eSection;
    // The login section needs a signed-out player and the leaderboard a signed-in one, and both
    // need social features. Screen 27 shows how the rest weighs in: signed in it has the
    // leaderboard, but the tower's version of it keeps the top section alone, and so does a
    // guest-bird level.
    const Case cases[] = {
        {"map", 13, false, false, false, true,
         {eSection_Top, eSection_Middle, eSection_Bottom, eSection_Sale, eSection_Tabs}, true},
        {"level", 15, false, false, true, true, {}, true},
        {"level info, signed in", 23, false, false, true, true, {eSection_Top, eSection_Leaderboard}, false},
        {"level info, signed out", 23, false, false, false, true, {eSection_Top, eSection_Login}, false},
        {"level info, no social features", 23, false, false, true, false, {eSection_Top}, false},
        {"level won", 26, false, false, false, true, {eSection_Login}, true},
        {"level lost", 27, false, false, true, true, {eSection_Top, eSection_Leaderboard}, true},
        {"tower lose", 27, true, false, true, true, {eSection_Top}, true},
        {"guest-bird level lost", 27, false, true, false, true, {eSection_Top}, true},
        {"shop", 21, false, false, false, true, {eSection_Top}, false},
        {"continue", 16, false, false, false, true, {eSection_Top}, true},
        {"notice popup", 28, false, false, false, true, {}, true},
    };
    // The rows run through one HUD without a reset, so each also checks that the sections of the
    // row before have gone.
    for (const Case& test : cases) {
        player.signedIn = test.signedIn;
        player.social = test.social;
        player.guestBird = test.guestBird;
        Engine::SharedPtr<Engine::Screen> screen(test.towerLose ? new ChallengeTowerLoseScreen()
                                                                : new PlainScreen(test.id));
        Register(screen.Get());
        // Read straight after registration: the choice of sections does not wait for an
        // UpdateScreen.
        EXPECT_EQ(Showing(), test.shown) << test.what;
        ASSERT_NE(hud.GetGoldButton(), nullptr);
        EXPECT_EQ(hud.GetGoldButton()->IsTouchEnabled(), test.goldTouchable) << test.what;
    }
}

TEST_F(MapHudTest, TheMapSectionsWaitForTheMapAndNothingRunsWhileTheHudIsDisabled)
{
    Engine::SharedPtr<Engine::Screen> map(new PlainScreen(13));
    player.mapReady = false;
    Register(map.Get());
    hud.UpdateScreen(16);
    EXPECT_TRUE(Showing().empty());
    // The screen is not registered again; the next update asks about the map once more and brings
    // the sections in.
    player.mapReady = true;
    hud.UpdateScreen(16);
    EXPECT_EQ(Showing().count(Hud::eSection_Top), 1u);

    // Disabled: the sections freeze where they are and the new screen waits.
    HudSection* top = hud.GetSection(Hud::eSection_Top);
    hud.Disable();
    EXPECT_EQ(player.towerCountResets, 1) << "the ended session's tower continues are forgotten";
    const Engine::Vec2 frozen = top->GetCurrentPosition();
    // Screen 15 shows no sections, so if the HUD took it in while disabled, the top section would
    // go away.
    Engine::SharedPtr<Engine::Screen> level(new PlainScreen(15));
    Register(level.Get());
    player.gold = 777;
    // 30 frames are 480 ms, time enough for a slide to show as a changed position.
    for (int frame = 0; frame < 30; ++frame)
        hud.UpdateScreen(16);
    EXPECT_EQ(top->GetCurrentPosition(), frozen);
    EXPECT_TRUE(top->IsShowing());
    EXPECT_EQ(hud.GetGoldAmount()->GetText(), "0");
    hud.Enable();
    // One update after Enable catches up on both: the waiting screen and the gold that changed
    // meanwhile.
    hud.UpdateScreen(16);
    EXPECT_TRUE(Showing().empty()) << "the level's update ran";
    EXPECT_EQ(hud.GetGoldAmount()->GetText(), "777");
}

TEST_F(MapHudTest, TheGoldLabelGroupsItsDigitsAndIsWrittenOnlyWhenTheGoldChanges)
{
    player.gold = 12345;
    player.lives = 3;
    hud.UpdateScreen(16);
    ASSERT_NE(hud.GetGoldAmount(), nullptr);
    ASSERT_NE(hud.GetLivesAmount(), nullptr);
    EXPECT_EQ(hud.GetGoldAmount()->GetText(), "12,345");
    EXPECT_EQ(hud.GetLivesAmount()->GetText(), "3");
    // A text the HUD would not write itself: if it wrote the gold every frame, "12,345" would be
    // back after the update.
    hud.GetGoldAmount()->SetText("mark", false);
    hud.UpdateScreen(16);
    EXPECT_EQ(hud.GetGoldAmount()->GetText(), "mark") << "unchanged gold is not written again";
    player.gold = 1234567;
    hud.UpdateScreen(16);
    EXPECT_EQ(hud.GetGoldAmount()->GetText(), "1,234,567");
}

TEST_F(MapHudTest, TheSafeAreaMovesTopSectionsDownAndBottomOnesUpReplacingThePreviousInsets)
{
    const float scale = GUIScreen::LayoutScale(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight()));
    // Insets come in screen pixels and positions are in layout units, so one pixel is 1 / scale
    // units; at a scale of 0.5, 30 pixels are 60 units. A scale of zero counts as 1 to avoid
    // dividing by it.
    const float unit = scale > 0.0f ? 1.0f / scale : 1.0f;
    // Clears insets that may be left on the shared HUD, so the positions read next are the plain
    // ones.
    hud.ApplySafeArea(0.0f, 0.0f);
    const Engine::Vec2 top = hud.GetSection(Hud::eSection_Top)->GetShownPosition();
    const Engine::Vec2 tabs = hud.GetSection(Hud::eSection_Tabs)->GetShownPosition();
    const Engine::Vec2 bottom = hud.GetSection(Hud::eSection_Bottom)->GetShownPosition();
    // The hidden position is compared here, because the place a section is parked at has to move
    // with the insets too.
    const Engine::Vec2 login = hud.GetSection(Hud::eSection_Login)->GetHiddenPosition();
    hud.ApplySafeArea(44.0f, 10.0f);
    // The second call replaces the first: the offsets expected below are 30 and 20, not the sums
    // 74 and 30.
    hud.ApplySafeArea(30.0f, 20.0f);
    // The bottom offset also brings the sections down to the real bottom edge: a sum, not exact in floats.
    constexpr float kRounding = 0.001f;
    EXPECT_NEAR(hud.GetSection(Hud::eSection_Top)->GetShownPosition().y, top.y + 30.0f * unit, kRounding);
    EXPECT_NEAR(hud.GetSection(Hud::eSection_Tabs)->GetShownPosition().y, tabs.y + 30.0f * unit, kRounding);
    EXPECT_NEAR(hud.GetSection(Hud::eSection_Bottom)->GetShownPosition().y, bottom.y - 20.0f * unit, kRounding);
    EXPECT_NEAR(hud.GetSection(Hud::eSection_Login)->GetHiddenPosition().y, login.y - 20.0f * unit, kRounding);
    // Later tests use the same HUD and expect it without insets.
    hud.ApplySafeArea(0.0f, 0.0f);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
