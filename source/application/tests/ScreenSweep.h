#pragma once
// The loop the screen sweeps share: screens opened one after another by name over a running
// game, as a player meets them (over the settled map, or a level's popups over level 1), a few
// frames drawn, and what a player would see wrong on each (ScreenFaults) reported as a test
// failure naming the screen. The game is the caller's; each frame runs it as the host does,
// the main run loop's due work first, so a reply from a server is taken in between.
#include "source/application/FGApplication.h"
#include "source/gui/GUIScreen.h"
#include "source/screens/Map/MapScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Testing {

// Frames a sweep draws of a settled screen.
constexpr int kSweepDrawnFrames = 3;

// Every creatable class that is a screen and opens over the map, in name order: the screens a
// sweep does not open there (each with its reason in ScreenSweep.cpp) and a level's popups are
// left out.
std::vector<std::string> ScreenNames();
// The popups of a level, which open over a running one.
std::vector<std::string> LevelPopupNames();
// A parameterised sweep case's name: its screen's.
std::string SweepCaseName(const testing::TestParamInfo<std::string>& _info);

class ScreenSweep {
public:
    explicit ScreenSweep(FGApplication& _app);

    // One frame of the game's clock, not drawn.
    void Frame();
    // Frames until _done holds; false when it never does before a time-out that only catches a
    // hang.
    bool Until(const std::function<bool()>& _done);
    // _frames frames, each drawn.
    void Draw(int _frames);

    // The map in front with nothing over it once it has settled, else null.
    static MapScreen* SettledMap();
    // Closes the popups in front of the top full screen, as Back would.
    bool ClosePopups();
    // The map in front with nothing over it, as a player has it after the title's Play.
    bool ShowMap();
    // Level 1 running, started from its marker on the map and its information's Play.
    bool ShowLevel();

    // The HUD's screens, back to front, and whether they have settled.
    static std::string Front();
    static bool IsShown(const std::string& _name);

    // Faults a caller checks on a screen besides the sweep's own.
    using MoreFaults = std::function<std::vector<std::string>(GUIScreen&)>;

    // Opens a screen with _open over what is in front (again each frame until the HUD shows
    // one named _name), draws it once settled and checks it, with _moreFaults when given, and
    // its close; every fault is a failure of the running test naming _name.
    void Sweep(const std::string& _name, const std::function<void()>& _open, const MoreFaults& _moreFaults = {});
    // Checks the screen named _name that the game put in front itself, as Sweep does, and
    // leaves it there.
    void SweepInFront(const std::string& _name);
    // The map shown, drawn and checked: its world's tiles, markers and decorations drawn from
    // loaded art, the words on its clouds clear of the HUD, and the HUD over it in place (the
    // world scrolls past the screen's edges on purpose), and nothing bare below the map.
    void SweepMap();
    // Level 1 shown, drawn, and its own HUD checked (the HUD's layout in its level sections): its
    // texts in their places and on the screen, its buttons showing what they are.
    void SweepLevelHud();
    // The tab menu swept on each of its tabs, opened over the map as the map's tab buttons open
    // it: each page on the menu's panel, and the Quest Book with its chapters expanded.
    void SweepTabMenus();
    // The leaderboards as the service shows them: every board listed, none played yet.
    static void ShowEveryLeaderboard();
    // The screen _name swept over the map: the tab menu on its settings page, as from the map's
    // tab buttons, any other by its class name.
    void SweepOverTheMap(const std::string& _name);
    // A fault when the window's bottom row, drawn now, shows the clear colour anywhere, or when
    // the map stands lifted off the window's bottom with no bar over the gap: the map, the HUD
    // and what stands over them must reach the window's bottom. Empty when none.
    std::string BareBottom();
    // The level popup _name swept over level 1 running, made as the level makes it.
    void SweepOverALevel(const std::string& _name);

private:
    void SweepScreen(const std::string& _name, const std::function<void()>& _open, const MoreFaults& _moreFaults,
                     bool _close);

    FGApplication& m_app;
};

} // namespace Kelvane::Fizzgrove::Testing
