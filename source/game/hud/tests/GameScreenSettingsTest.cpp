/*
 * Drives the in-level pause menu through the level's HUD and checks when it opens, dims, takes
 * taps, plays its sounds and slides away. The tests reach the menu by the HUD's own calls, by a
 * button's click signal or by a touch, and run frames until its animation ends. Two sources of
 * time are involved: the menu's timelines follow the engine's frame clock, while the dim and the
 * slide move by the milliseconds handed to UpdateSettings. The stored switches, the tick source
 * and the sound hook are shared by the whole program, so they are put back after use.
 */
#include "source/game/hud/GameScreenSettings.h"

#include "assets/tests/BundleApplication.h"
#include "engine/Core/FrameClock.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/base/Score.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Button.h"
#include "source/gui/HudSection.h"
#include "source/state/LocalDataStore.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

// The level's HUD with its pause menu. The window's tree update runs the menu's
// timelines in the game; here the test steps them on a clock of its own.
class GameScreenSettingsTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        UseHudBundle();
        // The menu's fan-out and fold timelines.
        Content::Testing::LoadBundlePack("GUI");
    }

    // Members are initialised in the order they are declared: the nodes, the score and the level
    // exist before levelHud takes their addresses, and settings comes last because it refers to an
    // object got from levelHud. Keep that order when adding members.
    GameScreenSettingsTest()
        : levelHud(game.Get(), hudLayer.Get(), &score, &level, 0, 1, LevelHud::PackStart(20, false, false)),
          settings(*levelHud.GetSettings())
    {
        // The lambda captures nothing, so the time it returns has to be a static. Ticking at once
        // gives the frame clock its first reading from this source.
        Engine::SetTickSource([] { return s_now; });
        Engine::Tick();
    }
    ~GameScreenSettingsTest() override
    {
        Engine::SetTickSource(nullptr);
        Engine::ResetFrameClock();
        // Toggle tests flip these switches in the shared store; the values read before the HUD was
        // built go back here.
        LocalDataStore::GetInstance().SetSoundOn(soundWas);
        LocalDataStore::GetInstance().SetMusicOn(musicWas);
    }

    // Frames until the menu's animation ends; false when it never does.
    bool Settle()
    {
        // At most 200 frames of 50 ms, so a menu that never settles ends in false after 10,000 ms
        // of test time. The clock moves before the updates, so the timelines see the new time in
        // the same frame.
        for (int frame = 0; frame < 200; ++frame) {
            s_now += 50;
            Engine::Tick();
            levelHud.UpdateSettings(50);
            settings.GetRoot()->UpdateTree();
            if (settings.IsIdle())
                return true;
        }
        return false;
    }

    // Being static, the time carries on from one test to the next instead of jumping back to zero.
    static inline uint64_t s_now = 0;
    Engine::SharedPtr<Engine::Node> game{new Engine::Node()};
    Engine::SharedPtr<Engine::Node> hudLayer{new Engine::Node()};
    Score score;
    RecordingLevel level;
    const bool soundWas = LocalDataStore::GetInstance().IsSoundOn();
    const bool musicWas = LocalDataStore::GetInstance().IsMusicOn();
    LevelHud levelHud;
    GameScreenSettings& settings;
};

TEST_F(GameScreenSettingsTest, PauseOpensTheMenuWhoseButtonsWaitForTheFanOutAndResumeClosesIt)
{
    ASSERT_NE(settings.GetSfxButton(), nullptr);
    ASSERT_NE(settings.GetRoot()->GetParent(), nullptr);
    EXPECT_FALSE(settings.GetSfxButton()->IsActive());
    // Folded, only the pause button shows: the fan does not sit over the level.
    const auto fanShown = [this] {
        return settings.GetSfxButton()->IsVisible() || settings.GetMusicButton()->IsVisible()
               || settings.GetFourthButton()->IsVisible();
    };
    EXPECT_FALSE(fanShown());
    EXPECT_TRUE(settings.GetPauseButton()->IsVisible());

    // Open and dimmed change at once, but the buttons wait: even the pause button is inactive
    // until the fan-out has ended.
    levelHud.Pause();
    EXPECT_TRUE(settings.IsOpen());
    EXPECT_TRUE(settings.IsDimmed());
    EXPECT_FALSE(settings.GetSfxButton()->IsActive());
    EXPECT_FALSE(settings.GetPauseButton()->IsActive());
    ASSERT_TRUE(Settle());
    for (Button* button : {settings.GetSfxButton(), settings.GetMusicButton(), settings.GetFourthButton(),
                           settings.GetPauseButton()})
        EXPECT_TRUE(button->IsActive() && button->IsVisible()) << button->GetName().CStr();

    // The open and dimmed states clear at once, while the fan is checked as hidden only after the
    // fold has run.
    EXPECT_TRUE(levelHud.Resume());
    EXPECT_FALSE(settings.IsOpen());
    EXPECT_FALSE(settings.IsDimmed());
    EXPECT_FALSE(settings.GetSfxButton()->IsActive());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(settings.GetPauseButton()->IsActive());
    EXPECT_FALSE(settings.GetMusicButton()->IsActive());
    EXPECT_FALSE(fanShown());
}

TEST_F(GameScreenSettingsTest, TappingTheDimmedAreaClosesTheOpenMenu)
{
    // Emitting the signal calls the click handlers directly, without a touch.
    settings.GetPauseButton()->m_clickSignal.Emit("pause_button");
    ASSERT_TRUE(settings.IsOpen());
    ASSERT_TRUE(Settle());
    // The backdrop takes taps only once the dim has arrived.
    for (int frame = 0; frame < 40; ++frame)
        levelHud.UpdateSettings(50);
    // The forty steps of 50 ms above gave the dim 2000 ms. Settle alone waits for the menu's
    // animation, not for the dim.
    ASSERT_TRUE(settings.GetBackdropButton()->IsActive());
    settings.GetBackdropButton()->m_clickSignal.Emit("back_button");
    EXPECT_FALSE(settings.IsOpen());
}

// A level paused or resumed without the pause button (one set up paused, a
// popup's resume) dims and clears the backdrop all the same.
TEST_F(GameScreenSettingsTest, PauseAndResumeFromTheLevelDimAndClearTheBackdrop)
{
    ASSERT_NE(settings.GetBackdrop(), nullptr);
    levelHud.Pause();
    ASSERT_TRUE(Settle());
    for (int frame = 0; frame < 40; ++frame)
        levelHud.UpdateSettings(50);
    EXPECT_FLOAT_EQ(settings.GetBackdrop()->GetAlpha(), SettingsController::kDimmedAlpha);
    EXPECT_TRUE(settings.GetBackdropButton()->IsActive());

    EXPECT_TRUE(levelHud.Resume());
    for (int frame = 0; frame < 40; ++frame)
        levelHud.UpdateSettings(50);
    EXPECT_FLOAT_EQ(settings.GetBackdrop()->GetAlpha(), 0.0f);
}

TEST_F(GameScreenSettingsTest, SoundAndMusicTogglesFlipTheStoredSwitchesAndTheirIcons)
{
    struct Toggle {
        // Pointers to member functions let one loop run the same steps for both switches.
        Button* (GameScreenSettings::*button)() const;
        bool (LocalDataStore::*isOn)() const;
        const char* on;
        const char* off;
    };
    const Toggle toggles[] = {{&GameScreenSettings::GetSfxButton, &LocalDataStore::IsSoundOn, "icon_sfx_on", "icon_sfx_off"},
                              {&GameScreenSettings::GetMusicButton, &LocalDataStore::IsMusicOn, "icon_music_on",
                               "icon_music_off"}};
    LocalDataStore& store = LocalDataStore::GetInstance();
    levelHud.Pause();
    ASSERT_TRUE(Settle());
    for (const Toggle& toggle : toggles) {
        Button* button = (settings.*toggle.button)();
        const bool before = (store.*toggle.isOn)();
        button->m_clickSignal.Emit(button->GetName());
        EXPECT_EQ((store.*toggle.isOn)(), !before) << toggle.on;
        // The click has flipped the switch, so the "on" icon must show the new value and the "off"
        // icon the old one: with sound on before, the "on" icon is now hidden and the "off" icon
        // visible.
        EXPECT_EQ(button->FindWidget(toggle.on, true)->IsVisible(), !before) << toggle.on;
        EXPECT_EQ(button->FindWidget(toggle.off, true)->IsVisible(), before) << toggle.off;
    }
    // The fold-in's copies agree with the real buttons.
    EXPECT_TRUE(levelHud.Resume());
    ASSERT_TRUE(Settle());
    levelHud.Pause();
    EXPECT_EQ(settings.GetSfxButton()->FindWidget("icon_sfx_on", true)->IsVisible(), store.IsSoundOn());
}

// The home button clicks with its own sound, not the menu's default click.
TEST_F(GameScreenSettingsTest, TappingHomePlaysItsOwnClick)
{
    // A static, since the hook's lambda captures nothing. It outlives the test, hence the clear
    // before use.
    static std::vector<int32_t> played;
    played.clear();
    Button::s_playSound = [](int32_t _sound) { played.push_back(_sound); };
    levelHud.Pause();
    ASSERT_TRUE(Settle());
    const std::pair<Button*, int32_t> taps[]
        = {{settings.GetSfxButton(), 173}, {settings.GetFourthButton(), GameScreenSettings::kHomeClickSound}};
    for (const auto& [button, sound] : taps) {
        ASSERT_TRUE(button->IsActive()) << button->GetName().CStr();
        played.clear();
        const Engine::Vec2 centre(0.0f, 0.0f);
        // A full tap, begin and end at the same point, must add exactly one sound; the list is
        // emptied per button so that the earlier tap does not count.
        ASSERT_TRUE(button->OnTouchBegin(centre, centre));
        button->OnTouchEnd(centre, centre, false);
        EXPECT_EQ(played, std::vector<int32_t>{sound}) << button->GetName().CStr();
    }
    Button::s_playSound = nullptr;
}

TEST_F(GameScreenSettingsTest, ClosingTheSettingsSlidesTheButtonAwayAndAResumeAfterAPopupBringsItBack)
{
    Engine::Node* root = settings.GetRoot();
    const Engine::Vec2 shown = HudSection::PositionOf(root);
    levelHud.CloseSettings();
    levelHud.UpdateSettings(125);
    // The slide is linear: 100 units in 125 ms is 0.8 units per millisecond.
    EXPECT_FLOAT_EQ(HudSection::PositionOf(root).y, shown.y + 100.0f);
    // Coming back half-way reverses from where it stands.
    levelHud.OpenSettings();
    levelHud.UpdateSettings(25);
    // 25 ms back at 0.8 units per millisecond takes 20 off the 100 already travelled, leaving 80.
    // Starting again from either end would give another number.
    EXPECT_FLOAT_EQ(HudSection::PositionOf(root).y, shown.y + 80.0f);
    levelHud.CloseSettings();
    levelHud.UpdateSettings(1000);
    // A step far longer than the slide stops exactly at its end and does not overshoot.
    EXPECT_FLOAT_EQ(HudSection::PositionOf(root).y, shown.y + SettingsController::kSlideDistance);
    EXPECT_FALSE(settings.GetPauseButton()->IsActive());

    // A popup paused the level without the menu: resuming brings the button back, undimmed.
    EXPECT_TRUE(levelHud.Resume());
    levelHud.UpdateSettings(1000);
    EXPECT_FLOAT_EQ(HudSection::PositionOf(root).y, shown.y);
    EXPECT_TRUE(settings.IsShown());
    // Hidden, the menu does not open.
    levelHud.CloseSettings();
    levelHud.Pause();
    EXPECT_FALSE(settings.IsOpen());
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
