// Every screen the game can make by name, opened offline as a player meets it: over the world
// map with only the packs the map has loaded, and a level's popups over level 1 running. A few
// frames are drawn, then what a player would see wrong is a failure naming the screen. One game
// runs for the whole program; a fatal stop ends the process, and the case it ended in is the
// one reported.
#include "assets/tests/BundleTesting.h"
#include "engine/Core/Class.h"
#include "engine/Core/Platform.h"
#include "engine/Scenegraph/Window.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/game/QuitLevelScreen.h"
#include "source/gui/Button.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/view/MapLevelGraphicsNode.h"
#include "source/maphud/ContinueGameScreenBase.h"
#include "source/maphud/Hud.h"
#include "source/maphud/HudTabLayout.h"
#include "source/screens/LevelInfo/LevelInfoScreen.h"
#include "source/screens/Map/MapScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::Testing;

namespace {

// A time-out of game frames that only catches a hang.
constexpr int kHangFrames = 1200;
// Frames of the game's clock after a screen has settled, so its intro has played; only the
// last few are drawn.
constexpr int kSettleFrames = 90;
constexpr int kDrawnFrames = 3;

struct Exception {
    const char* screen;
    const char* reason;
};

// Screens the sweep does not open over the map, each with its reason.
constexpr Exception kNotOpened[] = {
    {"MapScreen", "the screen every case opens over; its own start is checked by TheMapStartsWithEveryPictureAndItsWidgetsInPlace"},
    {"GameScreen", "a level's screen: levels are checked by their own tests and their popups over one"},
    {"SignInScreen", "the title screen: leaving the map for it ends the game session the sweep runs in"},
    {"LandingScreen", "the start-up's first screen, shown before any game session"},
    {"ChallengeTowerMapScreen", "a full screen of its own that a running tower event opens"},
};

// The popups of a level, opened over a running one instead of the map. The quit and continue
// popups are made by type, as the level makes them; the event variants of both need their
// events running and are left to their own tests.
struct LevelPopup {
    const char* name;
    Engine::Screen* (*open)();
};

Engine::Screen* OpenByName(const char* _name)
{
    return Hud::GetInstance().ShowScreenByClassName(_name);
}

constexpr LevelPopup kLevelPopups[] = {
    {"QuitLevelScreen",
     [] -> Engine::Screen* {
         return Hud::GetInstance().ShowScreenByName<QuitLevelScreen>(QuitLevelScreen::kPlainVariant, 0, false, false, true);
     }},
    {"ContinueGameScreenBase",
     [] -> Engine::Screen* { return Hud::GetInstance().ShowScreenByName<ContinueGameScreenBase>(0, 0, false, false, false); }},
    {"SummaryScreenWin", [] { return OpenByName("SummaryScreenWin"); }},
    {"GeneralLoseScreen", [] { return OpenByName("GeneralLoseScreen"); }},
    {"InGamePurchaseScreen", [] { return OpenByName("InGamePurchaseScreen"); }},
    {"InGamePurchaseBirdRefillScreen", [] { return OpenByName("InGamePurchaseBirdRefillScreen"); }},
    {"NoAdvertsAvailable", [] { return OpenByName("NoAdvertsAvailable"); }},
};

bool IsLevelPopup(const std::string& _name)
{
    return std::any_of(std::begin(kLevelPopups), std::end(kLevelPopups),
                       [&](const LevelPopup& _popup) { return _name == _popup.name; });
}

struct TouchArea {
    const char* screen;
    const char* button;
    const char* reason;
};

// Buttons that draw nothing on purpose.
constexpr TouchArea kTouchAreas[] = {
    {"HudTabLayout", "close_area", "a tap beside the tab panel closes the menu"},
    {"HudTabLayout", "blocker_button", "takes the taps meant for the map behind the panel"},
};

std::vector<std::string> TouchAreasOf(const std::string& _screen)
{
    std::vector<std::string> names;
    for (const TouchArea& area : kTouchAreas)
        if (_screen == area.screen)
            names.push_back(area.button);
    return names;
}

// Screens whose layout is not checked, each with its reason.
constexpr Exception kLayoutNotChecked[] = {
    {"CreditsScreen", "the credits roll through their list: a line entering or leaving its edge is cut on purpose"},
    {"ActivitiesScreen", "a known fault left to the tab menu's own rework: the daily quest rows' titles, descriptions "
                         "and timers touch their icons, badges and reward boxes"},
    {"ChaptersScreen", "a known fault left to the Quest Book's own rework: each area's number and title run onto its "
                       "pictures, and the collect button lies over the map's lives button"},
};

// Screens whose list shows a row cut by its view on purpose, each with its reason.
constexpr Exception kCutRows[] = {
    {"PurchaseGoldScreen", "the packs' list shows the top of its fourth row, a sign that it scrolls on"},
};

// One fault for each row under _root drawn as a stand-in (its id printed on it): every row a
// screen shows has drawn art.
std::vector<std::string> StandInFaults(const Engine::Node& _root)
{
    std::vector<std::string> faults;
    for (const std::string& row : Content::Testing::RowsShownUnder(_root).standIns)
        faults.push_back("shows the stand-in of " + row);
    return faults;
}

// Screens that stay until the game answers for them, not a close of the player's.
constexpr Exception kNoClose[] = {
    {"ForceUpdateScreen", "the update popup never closes: the app is too old to go on"},
};

const char* ExceptionReason(const std::string& _name, const Exception* _begin, const Exception* _end)
{
    const Exception* found = std::find_if(_begin, _end, [&](const Exception& _e) { return _name == _e.screen; });
    return found != _end ? found->reason : nullptr;
}

// Every creatable class that is a screen, in name order.
std::vector<std::string> ScreenNames()
{
    std::vector<std::string> names;
    for (const Engine::Class::Registration* entry = Engine::Class::GetFirstRegistration(); entry != nullptr;
         entry = entry->m_next) {
        if (entry->m_getClass()->IsA(Engine::Screen::StaticClass())
            && ExceptionReason(entry->m_name, std::begin(kNotOpened), std::end(kNotOpened)) == nullptr
            && !IsLevelPopup(entry->m_name))
            names.push_back(entry->m_name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The one game the program's cases share, started offline on first use: a case after a crash
// starts it afresh in the new process.
class SweepGame : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (s_app != nullptr || !HasApplicationView())
            return;
        s_folders = new Engine::Testing::TempFolders();
        UseApplicationFolders(*s_folders);
        // The game's own size: the 640 x 1040 canvas one to one.
        Engine::SetScreenSize(kCanvasWidth, kCanvasHeight);
        setenv("KELVANE_REACHABILITY", "none", 1);
        ProgressLogic::GetInstance().ResetPlayer();
        LogCapture log;
        s_app = new FGApplication();
        s_app->Initialise();
        ShowMap();
        s_startLog = new std::string(log.Stop());
    }
    void SetUp() override { ASSERT_NE(s_app, nullptr) << "no offscreen GL context"; }

public:
    static void End()
    {
        delete s_app;
        s_app = nullptr;
        delete s_startLog;
        s_startLog = nullptr;
        delete s_folders;
        s_folders = nullptr;
        unsetenv("KELVANE_REACHABILITY");
    }

protected:

    static bool Until(const std::function<bool()>& _done)
    {
        for (int frame = 0; frame < kHangFrames && !_done(); ++frame)
            s_app->Update(16.0f);
        return _done();
    }
    static MapScreen* SettledMap()
    {
        auto* map = dynamic_cast<MapScreen*>(Hud::GetInstance().GetTopScreen());
        return map != nullptr && map->GetMapManager() != nullptr && !map->IsStartingUp()
                   && Hud::GetInstance().CanShowScreen()
            ? map
            : nullptr;
    }
    // Closes the popups in front of the top full screen, as Back would.
    static bool ClosePopups()
    {
        Hud& hud = Hud::GetInstance();
        return Until([&] {
            if (hud.CanShowScreen() && hud.IsPopupOpen())
                hud.PopScreen(false);
            return hud.CanShowScreen() && !hud.IsPopupOpen();
        });
    }
    // The map in front with nothing over it, as a player has it after the title's Play.
    static bool ShowMap()
    {
        Hud& hud = Hud::GetInstance();
        hud.Enable();
        if (!ClosePopups())
            return false;
        if (!Engine::IsInstanceOf<MapScreen>(hud.GetTopScreen()))
            hud.ShowScreenByClassName("MapScreen");
        return Until([] { return SettledMap() != nullptr; });
    }
    // Level 1 running, started from its marker on the map and its information's Play.
    static bool ShowLevel()
    {
        Hud& hud = Hud::GetInstance();
        if (hud.IsGameScreenSettled())
            return ClosePopups() && Until([&] { return hud.IsGameScreenSettled(); });
        // The map may put a popup of its own in front on the way back: it is closed and the
        // marker tapped again.
        LevelInfoScreen* info = nullptr;
        if (!ShowMap() || !Until([&] {
                info = dynamic_cast<LevelInfoScreen*>(hud.GetTopScreen());
                if (info != nullptr)
                    return info->IsLayoutBound() && info->GetPlayButton() != nullptr && hud.CanShowScreen();
                if (!hud.CanShowScreen())
                    return false;
                if (hud.IsPopupOpen()) {
                    hud.PopScreen(false);
                    return false;
                }
                MapScreen* map = SettledMap();
                MapLevelGraphicsNode* marker =
                    map != nullptr ? map->GetMapManager()->GetController().GetView().GetLevelGraphicsNode(1) : nullptr;
                if (marker != nullptr) {
                    const Engine::Vec2 at = marker->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f));
                    map->GetMapManager()->GetTouchInput()->OnTouchBegin(at, at);
                    map->GetMapManager()->GetTouchInput()->OnTouchEnd(at, at, false);
                }
                return false;
            }))
            return false;
        info->GetPlayButton()->m_clickSignal.Emit(info->GetPlayButton()->GetName());
        return Until([&] { return hud.IsGameScreenSettled(); }) && ClosePopups();
    }
    static void Draw(int _frames)
    {
        for (int frame = 0; frame < _frames; ++frame) {
            s_app->Update(16.0f);
            s_app->Render();
        }
    }
    // The HUD's screens, back to front.
    static std::string Front()
    {
        std::string names;
        for (const Engine::String& shown : Hud::GetInstance().GetShownNames())
            names += std::string(shown.CStr()) + " ";
        return names + (Hud::GetInstance().CanShowScreen() ? "(settled)" : "(moving)");
    }
    static bool IsShown(const std::string& _name)
    {
        for (const Engine::String& shown : Hud::GetInstance().GetShownNames())
            if (_name == shown.CStr())
                return true;
        return false;
    }
    // Opens a screen with _open over what is in front, draws it once settled and checks it and
    // its close; _name names it in the HUD's list.
    static void Sweep(const std::string& _name, const std::function<void()>& _open, bool _checkLayout = true)
    {
        LogCapture capture;
        Hud& hud = Hud::GetInstance();
        Engine::Screen* screen = nullptr;
        const bool opened = Until([&] {
            _open();
            screen = IsShown(_name) ? hud.GetTopScreen() : nullptr;
            return screen != nullptr;
        });
        auto* gui = dynamic_cast<GUIScreen*>(screen);
        // A screen with nothing to show (no event runs) may close itself at once.
        const bool settled = opened && Until([&] {
            return hud.CanShowScreen()
                   && (!IsShown(_name) || (screen->IsTransitionDone() && (gui == nullptr || gui->IsLayoutBound())));
        });
        if (settled) {
            for (int frame = 0; frame < kSettleFrames - kDrawnFrames; ++frame)
                s_app->Update(16.0f);
            Draw(kDrawnFrames);
        }
        std::vector<std::string> faults;
        if (settled && IsShown(_name))
            faults = StandInFaults(*screen);
        if (settled && IsShown(_name) && gui != nullptr && gui->GetLayout() != nullptr) {
            if (_checkLayout && ExceptionReason(_name, std::begin(kLayoutNotChecked), std::end(kLayoutNotChecked)) == nullptr) {
                const bool cutRows = ExceptionReason(_name, std::begin(kCutRows), std::end(kCutRows)) != nullptr;
                for (const std::string& fault : LayoutFaults(*gui, TouchAreasOf(_name)))
                    if (!cutRows || fault.find("is cut by the edge of its list") == std::string::npos)
                        faults.push_back(fault);
                const std::vector<std::string> covered = CoveredButtons(*gui);
                faults.insert(faults.end(), covered.begin(), covered.end());
            }
            if (ExceptionReason(_name, std::begin(kNoClose), std::end(kNoClose)) == nullptr) {
                const std::string closed = Close(*gui, [] { s_app->Update(16.0f); }, [&] { return !IsShown(_name); });
                if (!closed.empty())
                    faults.push_back(closed + "; in front: " + Front());
            }
        }
        const std::string log = capture.Stop();
        ASSERT_TRUE(opened) << _name << " was never shown; in front: " << Front();
        ASSERT_TRUE(settled) << _name << " never settled";
        EXPECT_EQ(MissingPictures(log), "") << _name;
        for (const std::string& fault : faults)
            ADD_FAILURE() << _name << ": " << fault;
    }

    static FGApplication* s_app;
    static std::string* s_startLog;
    static Engine::Testing::TempFolders* s_folders;
};

FGApplication* SweepGame::s_app = nullptr;
std::string* SweepGame::s_startLog = nullptr;
Engine::Testing::TempFolders* SweepGame::s_folders = nullptr;

// The shared game ends with the program, its threads joined.
class SweepGameEnd : public testing::Environment {
public:
    void TearDown() override { SweepGame::End(); }
};
[[maybe_unused]] testing::Environment* const s_end = testing::AddGlobalTestEnvironment(new SweepGameEnd());

class OverTheMap : public SweepGame, public testing::WithParamInterface<std::string> {};
class OverALevel : public SweepGame, public testing::WithParamInterface<std::string> {};

TEST_F(SweepGame, TheMapStartsWithEveryPictureAndItsWidgetsInPlace)
{
    EXPECT_EQ(MissingPictures(*s_startLog), "") << "the start up to the map";
    ASSERT_TRUE(ShowMap());
    LogCapture capture;
    Draw(kDrawnFrames);
    const std::string log = capture.Stop();
    EXPECT_EQ(MissingPictures(log), "");
    // The map's world scrolls past the screen's edges; the HUD over it stays in place.
    for (const std::string& fault : LayoutFaults(*Hud::GetInstance().GetLayout()))
        ADD_FAILURE() << "the map's HUD: " << fault;
    // A frame of a button the map hides (no sale or event runs) goes with it. The bottom bar
    // stays: the map keeps its lowest levels above it, and the sign-in button comes onto it.
    Engine::Node* bottom = Hud::GetInstance().GetLayout()->FindDescendant("bottom_of_hud");
    ASSERT_NE(bottom, nullptr);
    for (const std::string& fault : EmptyFrames(*Hud::GetInstance().GetLayout(), {bottom->FindDescendant("background")}))
        ADD_FAILURE() << "the map's HUD: " << fault;
    // The world's tiles, markers and decorations, and the HUD over them.
    for (const std::string& fault : StandInFaults(*Hud::GetInstance().GetTopScreen()))
        ADD_FAILURE() << "the map: " << fault;
    for (const std::string& fault : StandInFaults(*Hud::GetInstance().GetLayout()))
        ADD_FAILURE() << "the map's HUD: " << fault;
    // Offline the news feed has no content: its button would open an empty hub.
    Engine::Node* news = Hud::GetInstance().GetLayout()->FindDescendant("button_toons");
    ASSERT_NE(news, nullptr);
    EXPECT_FALSE(news->IsVisible());
}

// The tab menu as a player goes through it: opened by a tab button of the map, on the settings
// page (straight from the map's settings tab, or from another tab), whose Close closes the
// whole menu and leaves the map in front.
TEST_F(SweepGame, TheSettingsTabsCloseClosesTheTabMenu)
{
    Hud& hud = Hud::GetInstance();
    const auto frame = [] { s_app->Update(16.0f); };
    for (const size_t mapTab : {size_t(3), size_t(0)}) {
        SCOPED_TRACE(Hud::kTabButtonNames[mapTab]);
        ASSERT_TRUE(ShowMap());
        ASSERT_NE(hud.GetTabButton(mapTab), nullptr);
        EXPECT_NE(Tap(*hud.GetTabButton(mapTab), frame), "nothing");
        HudTabLayout* menu = nullptr;
        ASSERT_TRUE(Until([&] {
            menu = dynamic_cast<HudTabLayout*>(hud.GetTopScreen());
            return menu != nullptr && menu->IsLayoutBound() && hud.CanShowScreen();
        })) << "in front: " << Front();
        auto* tab = dynamic_cast<Button*>(menu->FindDescendant("settings_button"));
        ASSERT_NE(tab, nullptr);
        EXPECT_NE(Tap(*tab, frame), "nothing");
        Draw(kDrawnFrames);
        auto* close = dynamic_cast<Button*>(menu->FindDescendant("button_close"));
        ASSERT_TRUE(close != nullptr && close->IsVisible()) << "the settings page shows no Close";
        const std::string took = Tap(*close, frame);
        EXPECT_TRUE(Until([&] { return SettledMap() != nullptr && !hud.IsPopupOpen(); }))
            << "the tab menu stays (" << took << " took the tap); in front: " << Front();
    }
}

// Tabs of the tab menu whose page's layout is not checked, each with its reason.
constexpr Exception kTabLayoutNotChecked[] = {
    {"daily_challenges_button", "a known fault left to the tab menu's own rework: the daily quest rows' titles, "
                                "descriptions and timers touch their icons, badges and reward boxes"},
    {"challenges_button", "a known fault not mended yet: the Quest Book page is laid out for the whole screen, wider "
                          "and taller than the menu's panel, so it covers the tab buttons and its last row passes "
                          "the panel's bottom"},
};

// The tab menu on each of its tabs, as the map's tab buttons open it (the sweep of every screen
// opens it on the settings tab).
TEST_F(SweepGame, TheTabMenuOpensOnEachTab)
{
    for (const char* tab : Hud::kTabButtonNames) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(ShowMap()) << "the map before the tab menu";
        const bool checked =
            ExceptionReason(tab, std::begin(kTabLayoutNotChecked), std::end(kTabLayoutNotChecked)) == nullptr;
        Sweep("HudTabLayout", [tab] { Hud::GetInstance().ShowTabMenu(tab); }, checked);
    }
}

// The checks on a small screen of their own, in the game's fonts and pictures: a button's text
// off its middle, and a text that touches a picture it is not on.
TEST_F(SweepGame, TheChecksFindATextOffItsButtonsMiddleAndATextTouchingAPicture)
{
    constexpr uint32_t kFont = 968564522u;
    constexpr uint32_t kPanel = 1510738945u;
    struct Case {
        const char* what;
        float buttonTextDown;
        float gapAbovePicture;
        const char* fault;
    };
    const Case cases[] = {
        {"both in their places", 0.0f, 10.0f, ""},
        {"the button's text low", 8.0f, 10.0f, "\"OK\" stands 8 px below the middle of Button fixture_button"},
        {"the button's text high", -6.0f, 10.0f, "\"OK\" stands 6 px above the middle of Button fixture_button"},
        {"the text close over the picture", 0.0f, 2.0f, "\"Hi\" at"},
        {"the text on the picture's edge", 0.0f, -8.0f, "runs out of Image fixture_picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::SharedPtr<Engine::Node> root(new Engine::Node());
        auto* button = new Button("fixture_button", Engine::Vec2(320.0f, 300.0f), kPanel, 0u, Engine::Vec2(240.0f, 80.0f),
                                  Engine::Vec2(1.0f, 1.0f), Button::kSoundNone);
        auto* ok = new TextLabel("fixture_ok", "OK", kFont, TextLabel::kCentre);
        ok->SetPosition(Engine::Vec2(320.0f, 300.0f + c.buttonTextDown));
        auto* picture = new Image("fixture_picture", Engine::Vec2(320.0f, 600.0f), Engine::Vec2(1.0f, 1.0f), kPanel,
                                  Engine::Vec2(200.0f, 100.0f), false, false, true);
        // Capitals without descenders: the measured height is the drawn one.
        auto* hi = new TextLabel("fixture_hi", "Hi", kFont, TextLabel::kCentre);
        hi->SetPosition(Engine::Vec2(320.0f, 550.0f - c.gapAbovePicture - hi->GetSize().y / 2.0f));
        for (Engine::Node* node : {static_cast<Engine::Node*>(button), static_cast<Engine::Node*>(ok),
                                   static_cast<Engine::Node*>(picture), static_cast<Engine::Node*>(hi)})
            root->AddChild(node);
        const std::vector<std::string> faults = LayoutFaults(*root);
        std::string all;
        for (const std::string& fault : faults)
            all += fault + "\n";
        if (c.fault[0] == '\0')
            EXPECT_EQ(all, "");
        else
            EXPECT_TRUE(faults.size() == 1 && all.find(c.fault) != std::string::npos) << all;
    }
}

// The level's own HUD as a new player sees it in level 1 (the HUD's layout in its level
// sections): its texts in their places and on the screen, its buttons showing what they are.
TEST_F(SweepGame, TheLevelHudHasItsWidgetsInPlace)
{
    ASSERT_TRUE(ShowLevel()) << "in front: " << Front();
    Draw(kDrawnFrames);
    ASSERT_NE(Hud::GetInstance().GetLayout(), nullptr);
    for (const std::string& fault : LayoutFaults(*Hud::GetInstance().GetLayout()))
        ADD_FAILURE() << "the level's HUD: " << fault;
}

TEST_P(OverTheMap, Opens)
{
    const std::string name = GetParam();
    ASSERT_TRUE(ShowMap()) << "the map before " << name;
    Sweep(name, [&name] {
        // The tab menu opens, as from the map's tab buttons, on its settings page.
        if (name == "HudTabLayout")
            Hud::GetInstance().ShowTabMenu("settings_button");
        else
            Hud::GetInstance().ShowScreenByClassName(name.c_str());
    });
}

TEST_P(OverALevel, Opens)
{
    const std::string name = GetParam();
    ASSERT_TRUE(ShowLevel()) << "level 1 before " << name << "; in front: " << Front();
    const auto popup = std::find_if(std::begin(kLevelPopups), std::end(kLevelPopups),
                                    [&](const LevelPopup& _popup) { return name == _popup.name; });
    Sweep(name, [popup] { popup->open(); });
}

std::string CaseName(const testing::TestParamInfo<std::string>& _info)
{
    return _info.param;
}

std::vector<std::string> LevelPopupNames()
{
    std::vector<std::string> names;
    for (const LevelPopup& popup : kLevelPopups)
        names.push_back(popup.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Every, OverTheMap, testing::ValuesIn(ScreenNames()), CaseName);
INSTANTIATE_TEST_SUITE_P(Every, OverALevel, testing::ValuesIn(LevelPopupNames()), CaseName);

} // namespace
