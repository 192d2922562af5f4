// The README's online command, scripts/play-online, in a real window on an X server of the test's
// own, against the local backend with the shipped configuration and the content release: a new
// player goes from the terms to the title, the map, level 1's information and level 1, quits it,
// meets the interstitial over the map, then the news or the offer of a life, and opens level 1's
// information again, pressing with the X server's mouse. At each step the test reads what the X server shows where the
// game's window lies (not the game's frame buffer) and looks for the screen a player should see.
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/Window.h"
#include "source/tests/OnlineScript.h"
#include "testsupport/XWindows.h"
#include "testsupport/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Kelvane::Engine::Testing::TempFolders;
using testsupport::ScreenGrab;

// Only catches a hang.
constexpr auto kSightWait = std::chrono::minutes(1);
constexpr auto kLookAgain = std::chrono::milliseconds(250);
constexpr int kWidth = 640;
constexpr int kHeight = 1040;

// Grabs the window whenever the screen changes until _sees finds what it looks for; on a time-out
// the last grab is left in the build folder, named for the step, and false comes back.
bool Sees(const std::string& _step, const std::function<bool(const ScreenGrab&)>& _sees)
{
    const auto deadline = std::chrono::steady_clock::now() + kSightWait;
    testsupport::ScreenChanges changes;
    ScreenGrab grab;
    std::string error = changes.error();
    for (bool watching = error.empty(); watching; watching = std::chrono::steady_clock::now() < deadline) {
        changes.forget();
        error.clear();
        if (testsupport::grabWindow("Kelvane", grab, error) && _sees(grab))
            return true;
        // What a step waits for may be a logged line that comes after the screen's last change:
        // look again at least every quarter second, not only when the screen changes.
        changes.waitUntil(std::min(deadline, std::chrono::steady_clock::now() + kLookAgain));
    }
    const std::string path = KELVANE_BUILD_FOLDER "/window-test-" + _step + ".png";
    if (!grab.pixels.empty())
        grab.writePng(path);
    std::fprintf(stderr, "%s: %s; the last grab: %s\n", _step.c_str(), error.empty() ? "not seen" : error.c_str(),
                 path.c_str());
    return false;
}

} // namespace

namespace {

// More colours than a blank or flat window has, over the whole window.
bool Drawn(const ScreenGrab& _grab)
{
    return _grab.width == kWidth && _grab.height == kHeight && _grab.moreColoursThan(0, 0, kWidth, kHeight, 64);
}

struct Point {
    int x;
    int y;
};

// Each channel within a few steps: the panels' faces are shaded, so a face's colour drifts a
// little across it, while a sliding or fading screen's blend lies far off.
bool Near(std::uint32_t _seen, std::uint32_t _colour)
{
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((_seen >> shift) & 0xFF) - int((_colour >> shift) & 0xFF)) > 6)
            return false;
    return true;
}

// The window is drawn and shows _colour at every one of _points.
std::function<bool(const ScreenGrab&)> Shows(std::uint32_t _colour, std::vector<Point> _points)
{
    return [_colour, points = std::move(_points)](const ScreenGrab& _grab) {
        if (!Drawn(_grab))
            return false;
        for (const Point& point : points)
            if (!Near(_grab.at(point.x, point.y), _colour))
                return false;
        return true;
    };
}

// Our buttons' face, the HUD's bars, the level's pause and home buttons, a popup's close button
// and a panel's face. The points looked at lie on those faces clear of their labels, and match
// only once a screen has settled: a sliding or fading one blends its colours.
constexpr std::uint32_t kButtonFace = 0xFFC93C;
constexpr std::uint32_t kHudBar = 0x5D4174;
constexpr std::uint32_t kPauseButton = 0x3F8DD1;
constexpr std::uint32_t kCloseButton = 0xD8322A;
constexpr std::uint32_t kHomeButton = 0x3F6ED1;
constexpr std::uint32_t kPanelFace = 0xFBEFD5;
// Level 1's marker, over the map's bottom bar, which shows while a daily bonus waits.
constexpr Point kLevelOne{220, 870};

// _ended follows the last _began in _output, or _began is not there.
bool Ended(const std::string& _output, const char* _began, const char* _ended)
{
    const size_t began = _output.rfind(_began);
    return began == std::string::npos || _output.find(_ended, began) != std::string::npos;
}

// No screen of the game's moves and nothing holds its touches back (the loading overlay, a
// sign-in), so it takes touches.
bool TakesTouches(const std::string& _output)
{
    using Kelvane::Engine::Window;
    return Ended(_output, Window::kTransitionStartedLine, Window::kTransitionsFinishedLine)
        && Ended(_output, Window::kInputOffLine, Window::kInputOnLine);
}

// Presses _point once the game takes touches: a screen's last tenth of a second of sliding or
// fading looks still, and a press then is not taken.
void Click(testsupport::OnlineScript& _game, const Point& _point)
{
    EXPECT_TRUE(Sees("touches_taken", [&](const ScreenGrab&) { return TakesTouches(_game.Output()); }))
        << _game.Output();
    std::string error;
    EXPECT_TRUE(testsupport::clickWindow("Kelvane", _point.x, _point.y, error)) << error;
}

// Presses _point until _done is seen, at most three times. A press can come before what it
// presses takes touches (a level's first shot waits for its start), and the player presses again.
bool PressUntil(testsupport::OnlineScript& _game, const std::string& _step, const Point& _point,
                const std::function<bool(const ScreenGrab&)>& _done)
{
    for (int presses = 0; presses < 3; ++presses) {
        Click(_game, _point);
        if (Sees(_step, _done))
            return true;
    }
    return false;
}

// How often _line occurs in _output.
size_t Count(const std::string& _output, const std::string& _line)
{
    size_t count = 0;
    for (size_t at = _output.find(_line); at != std::string::npos; at = _output.find(_line, at + 1))
        ++count;
    return count;
}

// The game has logged _line.
std::function<bool(const ScreenGrab&)> Logged(testsupport::OnlineScript& _game, const std::string& _line)
{
    return [&_game, _line](const ScreenGrab&) { return _game.Output().find(_line) != std::string::npos; };
}

// The map with its top bar and tab column (its bottom bar shows only under a button).
std::function<bool(const ScreenGrab&)> MapShown()
{
    return Shows(kHudBar, {{320, 50}, {620, 625}});
}

// _colour at every one of _points and the panel's face at every one of _face.
std::function<bool(const ScreenGrab&)> OnPanel(std::uint32_t _colour, std::vector<Point> _points, std::vector<Point> _face)
{
    return [shows = Shows(_colour, std::move(_points)), face = Shows(kPanelFace, std::move(_face))](const ScreenGrab& _grab) {
        return shows(_grab) && face(_grab);
    };
}

// The news over the map, known by the OK button below its feed.
constexpr Point kNewsOk{320, 830};
std::function<bool(const ScreenGrab&)> NewsShown()
{
    return OnPanel(kButtonFace, {{230, 830}, {410, 830}}, {{70, 800}, {570, 800}});
}

// What the map may show over itself: as the guest birds' event starts, their introduction then
// their challenge; after a lost level, the news. Each is known by its button on its panel, so
// that no other screen passing by is taken for it, and pressed away there.
struct MapPopup {
    const char* name;
    std::function<bool(const ScreenGrab&)> shows;
    Point press;
    // A popup whose button takes no press for a moment after it looks still: the line the game
    // logs once it does, after the popup's own screen line.
    const char* screen = nullptr;
    const char* ready = nullptr;
};

const std::vector<MapPopup>& MapPopups()
{
    static const std::vector<MapPopup> popups = {
        {" the guest birds' introduction",
         OnPanel(kButtonFace, {{225, 715}, {415, 715}}, {{100, 715}, {540, 715}}),
         {260, 730}},
        {" the guest birds' challenge",
         OnPanel(kCloseButton, {{545, 155}, {575, 185}}, {{60, 700}, {580, 700}}),
         {545, 155},
         "Screen: GuestBirdInfoScreen",
         "GuestBirdInfoScreen: buttons on"},
        {" the news", NewsShown(), kNewsOk},
    };
    return popups;
}

const MapPopup* PopupOverTheMap(const ScreenGrab& _grab)
{
    for (const MapPopup& popup : MapPopups())
        if (popup.shows(_grab))
            return &popup;
    return nullptr;
}

// Presses away what the map shows over itself until _until is seen.
void ToTheMap(testsupport::OnlineScript& _game, const std::string& _step,
              const std::function<bool(const ScreenGrab&)>& _until)
{
    std::string pressedAway;
    for (int shown = 0;; ++shown) {
        ASSERT_LT(shown, 3) << "popups over the map one after another:" << pressedAway << "\n" << _game.Output();
        ScreenGrab seen;
        const MapPopup* over = nullptr;
        ASSERT_TRUE(Sees(_step, [&](const ScreenGrab& _grab) {
            seen = _grab;
            over = PopupOverTheMap(_grab);
            return _until(_grab) || over != nullptr;
        })) << _game.Output();
        if (_until(seen))
            return;
        pressedAway += over->name;
        if (over->ready != nullptr)
            ASSERT_TRUE(Sees(_step + "_popup_ready", [&](const ScreenGrab&) {
                const std::string output = _game.Output();
                return output.find(over->ready, output.rfind(over->screen)) != std::string::npos;
            })) << _game.Output();
        ASSERT_TRUE(PressUntil(_game, _step + "_popup_gone", over->press, [&](const ScreenGrab& _grab) {
            return !over->shows(_grab);
        })) << _game.Output();
    }
}

// Presses level 1's marker until its information opens, at most three times, pressing away what
// comes over the map first. When a popup comes as the marker is pressed, the press opens nothing
// and another follows.
void OpenLevelOne(testsupport::OnlineScript& _game, const std::string& _step)
{
    const auto opened = [&_game, before = Count(_game.Output(), "Screen: LevelInfoScreen")] {
        return Count(_game.Output(), "Screen: LevelInfoScreen") > before;
    };
    for (int presses = 0;; ++presses) {
        ASSERT_LT(presses, 3) << "level 1's marker opened nothing\n" << _game.Output();
        // Until its start-up behind the loading overlay has ended, the map takes no tap.
        ASSERT_TRUE(Sees(_step + "_started", [&_game](const ScreenGrab&) {
            const std::string output = _game.Output();
            return output.find("Map: started", output.rfind("Screen: MapScreen")) != std::string::npos;
        })) << _game.Output();
        ToTheMap(_game, _step, MapShown());
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        Click(_game, kLevelOne);
        const bool seen = Sees(_step + "_level_info",
                               [&](const ScreenGrab& _grab) { return opened() || PopupOverTheMap(_grab) != nullptr; });
        if (seen && opened())
            return;
    }
}

TEST(OnlineWindow, ANewPlayerSeesTheTermsTheTitleTheMapALevelAndAnInterstitialInTheWindow)
{
    const testsupport::XvfbDisplay xvfb(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    ASSERT_TRUE(xvfb.started()) << xvfb.error();
    const TempFolders folders;
    // Each press comes once the window shows what is pressed.
    testsupport::OnlineScript game(folders, "");
    ASSERT_TRUE(game.Started());

    ASSERT_TRUE(game.WaitForLine("Screen: GDPRtosScreen")) << game.Output();
    const Point accept{320, 700};
    ASSERT_TRUE(Sees("terms", Shows(kButtonFace, {{235, 675}, {405, 675}, {175, 575}, {465, 575}}))) << game.Output();
    ASSERT_TRUE(PressUntil(game, "terms_accepted", accept, Logged(game, "Screen: SignInScreen"))) << game.Output();

    ASSERT_TRUE(game.WaitForLine("Title: Play is shown")) << game.Output();
    const Point play{250, 590};
    ASSERT_TRUE(Sees("title", Shows(kButtonFace, {{205, 570}, {435, 570}, {125, 760}, {515, 760}}))) << game.Output();
    ASSERT_TRUE(PressUntil(game, "map_opens", play, Logged(game, "Screen: MapScreen"))) << game.Output();

    // The top bar and the tab column around the map. A new player may first meet
    // the guest birds there, as their event starts: their introduction, then their challenge.
    ASSERT_TRUE(game.WaitForLine("Screen: MapScreen")) << game.Output();
    OpenLevelOne(game, "map");
    ASSERT_FALSE(HasFatalFailure());
    const Point start{430, 800};
    ASSERT_TRUE(Sees("level_info", Shows(kButtonFace, {{105, 780}, {540, 780}}))) << game.Output();
    ASSERT_TRUE(PressUntil(game, "level_opens", start, Logged(game, "Screen: GameScreen"))) << game.Output();

    ASSERT_TRUE(game.WaitForLine("ready for its first shot")) << game.Output();
    ASSERT_TRUE(Sees("level", Shows(kPauseButton, {{20, 1000}, {40, 1000}}))) << game.Output();
    // A shot, then Home from the pause menu: the quit popup's Quit loses the level, the lost
    // summary's Back leads to the map, and the map shows the house interstitial for the quit
    // level. Before Home, the pause's news comes over the menu a few seconds after the pause: its
    // page (the web view's own window) shows its picture, not an empty rectangle, and a press
    // beside it (on the pause button) takes it away and leaves the menu.
    // The level says when its launcher holds its first bubble, before which a press shoots
    // nothing, and when its first shot leaves the launcher.
    ASSERT_TRUE(game.WaitForLine(": first bubble loaded")) << game.Output();
    ASSERT_TRUE(PressUntil(game, "shot", {320, 300}, Logged(game, ": first shot fired"))) << "no shot left the cannon";
    const Point pause{30, 1000};
    const Point home{265, 1000};
    const auto menu = Shows(kHomeButton, {{250, 1000}, {280, 1000}});
    const auto news = Shows(kPanelFace, {{70, 800}, {570, 800}});
    ASSERT_TRUE(PressUntil(game, "pause_menu", pause, [&](const ScreenGrab& _grab) {
        return menu(_grab) || news(_grab);
    })) << game.Output();
    ASSERT_TRUE(Sees("pause_news", [&](const ScreenGrab& _grab) {
        return news(_grab) && _grab.moreColoursThan(120, 300, 400, 400, 64);
    })) << game.Output();
    ASSERT_TRUE(PressUntil(game, "news_closed", pause, [&](const ScreenGrab& _grab) {
        return !news(_grab) && menu(_grab);
    })) << game.Output();
    ASSERT_TRUE(PressUntil(game, "quit_level_opens", home, Logged(game, "Screen: QuitLevelScreen"))) << game.Output();

    ASSERT_TRUE(Sees("quit_level", Shows(kButtonFace, {{215, 800}, {425, 800}}))) << game.Output();
    ASSERT_TRUE(PressUntil(game, "level_lost_opens", {320, 800}, Logged(game, "LoseScreen"))) << game.Output();
    ASSERT_TRUE(Sees("level_lost", Shows(kButtonFace, {{345, 720}, {545, 720}}))) << game.Output();
    // Back leads to the map: a press before the summary took touches changed nothing.
    ASSERT_TRUE(PressUntil(game, "level_lost_closed", {445, 720}, [&](const ScreenGrab&) {
        const std::string output = game.Output();
        return output.find("Screen: MapScreen", output.rfind("LoseScreen")) != std::string::npos;
    })) << game.Output();

    // The advert over everything: its picture, drawn in the game's shape, fills the window with its
    // sky above and its grass below, where neither the map's bars nor its tab column show, and its
    // skip mark, some 40 px across, stands over the sky in the top right corner.
    const auto mapShown = MapShown();
    const auto channel = [](std::uint32_t _colour, int _shift) { return int((_colour >> _shift) & 0xFF); };
    const auto sky = [&](std::uint32_t _colour) {
        return channel(_colour, 0) > channel(_colour, 16) + 60 && channel(_colour, 0) > channel(_colour, 8) + 30;
    };
    const auto grass = [&](std::uint32_t _colour) {
        return channel(_colour, 8) > channel(_colour, 16) + 40 && channel(_colour, 8) > channel(_colour, 0) + 30;
    };
    ToTheMap(game, "interstitial", [&](const ScreenGrab& _grab) {
        if (mapShown(_grab))
            return false;
        for (const Point& point : {Point{320, 20}, Point{33, 417}, Point{607, 417}, Point{560, 36}})
            if (!sky(_grab.at(point.x, point.y)))
                return false;
        for (const Point& point : {Point{40, 1017}, Point{600, 1017}})
            if (!grass(_grab.at(point.x, point.y)))
                return false;
        for (const Point& point : {Point{320, 50}, Point{620, 625}})
            if (Near(_grab.at(point.x, point.y), kHudBar))
                return false;
        const std::uint32_t skyBesideTheMark = _grab.at(560, 36);
        for (const Point& point : {Point{588, 36}, Point{624, 36}, Point{606, 18}, Point{606, 54}})
            if (Near(_grab.at(point.x, point.y), skyBesideTheMark))
                return false;
        return true;
    });
    ASSERT_FALSE(HasFatalFailure()) << game.Output();
    // Its skip mark takes the player's press, the map's level button under the advert none, and
    // the map comes back.
    Click(game, kLevelOne);
    Click(game, {606, 36});
    // Then the map shows one thing over itself straight after the lost level: its offer of a life
    // for a video when one is ready, since the quit level cost a life, else the news. The offer's
    // close button or the news's OK takes it away, and the map goes on.
    const auto sinceTheLoss = [&](const char* _line) {
        const std::string output = game.Output();
        return Count(output.substr(output.rfind("LoseScreen")), _line);
    };
    const auto offered
        = [&] { return sinceTheLoss("Screen: FreeLivesHubScreen") + sinceTheLoss("Screen: NewsScreen"); };
    ASSERT_TRUE(Sees("after_interstitial", [&](const ScreenGrab&) { return offered() > 0; })) << game.Output();
    EXPECT_EQ(game.Output().find("Screen: LevelInfoScreen"), game.Output().rfind("Screen: LevelInfoScreen"))
        << "a press went through the advert to the map";
    if (sinceTheLoss("Screen: FreeLivesHubScreen") > 0) {
        const auto freeLives = Shows(kCloseButton, {{560, 222}, {560, 258}, {540, 240}, {580, 240}});
        ASSERT_TRUE(Sees("free_lives", freeLives)) << game.Output();
        ASSERT_TRUE(PressUntil(game, "free_lives_closed", {560, 240}, [&](const ScreenGrab& _grab) {
            return mapShown(_grab) && !freeLives(_grab);
        })) << game.Output();
    } else {
        const auto newsShown = NewsShown();
        ToTheMap(game, "map_news", [&](const ScreenGrab& _grab) { return mapShown(_grab) && !newsShown(_grab); });
        ASSERT_FALSE(HasFatalFailure()) << game.Output();
    }
    EXPECT_EQ(offered(), 1u) << game.Output();
    // The map takes the player's press again: level 1's marker opens its information.
    OpenLevelOne(game, "map_again");
    ASSERT_FALSE(HasFatalFailure());

    game.Stop();
    const std::string output = game.Output();
    EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos) << output;
}

} // namespace
