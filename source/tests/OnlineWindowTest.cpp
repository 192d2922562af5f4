// The README's online command, scripts/play-online, in a real window on an X server of the test's
// own, against the local backend with the shipped configuration and the content release: a new
// player goes from the terms to the title, the map, level 1's information and level 1, quits it
// and meets the interstitial over the map, pressing with the X server's mouse. At each step the test reads what the X server shows where the game's
// window lies (not the game's frame buffer) and looks for the screen a player should see.
#include "engine/IO/tests/TempFolders.h"
#include "source/tests/OnlineScript.h"
#include "testsupport/XWindows.h"
#include "testsupport/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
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

void Click(const Point& _point)
{
    std::string error;
    EXPECT_TRUE(testsupport::clickWindow("Kelvane", _point.x, _point.y, error)) << error;
}

// Presses _point until _done is seen, at most three times. On a busy machine a press can come
// while what it presses is still coming in or another screen is still going, before the game
// takes touches there; it then changes nothing, and the player presses again.
bool PressUntil(const std::string& _step, const Point& _point, const std::function<bool(const ScreenGrab&)>& _done)
{
    for (int presses = 0; presses < 3; ++presses) {
        Click(_point);
        if (Sees(_step, _done))
            return true;
    }
    return false;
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

// Presses away what the map may show over itself as the guest birds' event starts, their
// introduction then their challenge, until _until is seen. Each is known by its button on its
// panel, so that no other screen passing by is taken for it.
void ToTheMap(testsupport::OnlineScript& _game, const std::string& _step,
              const std::function<bool(const ScreenGrab&)>& _until)
{
    const auto guestBirds = OnPanel(kButtonFace, {{225, 715}, {415, 715}}, {{100, 715}, {540, 715}});
    const auto guestChallenge = OnPanel(kCloseButton, {{545, 155}, {575, 185}}, {{60, 700}, {580, 700}});
    std::string pressedAway;
    for (int popups = 0;; ++popups) {
        ASSERT_LT(popups, 3) << "popups over the map one after another:" << pressedAway << "\n" << _game.Output();
        ScreenGrab seen;
        ASSERT_TRUE(Sees(_step, [&](const ScreenGrab& _grab) {
            seen = _grab;
            return _until(_grab) || guestBirds(_grab) || guestChallenge(_grab);
        })) << _game.Output();
        if (_until(seen))
            return;
        const bool introduction = guestBirds(seen);
        pressedAway += introduction ? " the guest birds' introduction" : " the guest birds' challenge";
        const auto& popup = introduction ? guestBirds : guestChallenge;
        ASSERT_TRUE(PressUntil(_step + "_popup_gone", introduction ? Point{260, 730} : Point{545, 155},
                               [&](const ScreenGrab& _grab) { return !popup(_grab); }))
            << _game.Output();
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
    ASSERT_TRUE(PressUntil("terms_accepted", accept, Logged(game, "Screen: SignInScreen"))) << game.Output();

    ASSERT_TRUE(game.WaitForLine("Title: Play is shown")) << game.Output();
    const Point play{250, 590};
    ASSERT_TRUE(Sees("title", Shows(kButtonFace, {{205, 570}, {435, 570}, {125, 760}, {515, 760}}))) << game.Output();
    ASSERT_TRUE(PressUntil("map_opens", play, Logged(game, "Screen: MapScreen"))) << game.Output();

    // The top bar and the tab column around the map. A new player may first meet
    // the guest birds there, as their event starts: their introduction, then their challenge.
    // A press while the map still comes in, its touches not yet on, changes nothing: another
    // follows, once what may have come over the map meanwhile is pressed away.
    ASSERT_TRUE(game.WaitForLine("Screen: MapScreen")) << game.Output();
    for (int presses = 0;; ++presses) {
        ASSERT_LT(presses, 3) << "level 1's marker opened nothing\n" << game.Output();
        ToTheMap(game, "map", MapShown());
        ASSERT_FALSE(HasFatalFailure());
        Click(kLevelOne);
        if (Sees("level_info_opens", Logged(game, "Screen: LevelInfoScreen")))
            break;
    }
    const Point start{430, 800};
    ASSERT_TRUE(Sees("level_info", Shows(kButtonFace, {{105, 780}, {540, 780}}))) << game.Output();
    ASSERT_TRUE(PressUntil("level_opens", start, Logged(game, "Screen: GameScreen"))) << game.Output();

    ASSERT_TRUE(game.WaitForLine("ready for its first shot")) << game.Output();
    ASSERT_TRUE(Sees("level", Shows(kPauseButton, {{20, 1000}, {40, 1000}}))) << game.Output();
    // A shot, then Home from the pause menu: the quit popup's Quit loses the level, the lost
    // summary's Back leads to the map, and the map shows the house interstitial for the quit
    // level. Before Home, the pause's news comes over the menu a few seconds after the pause: its
    // page (the web view's own window) shows its picture, not an empty rectangle, and a press
    // beside it (on the pause button) takes it away and leaves the menu.
    // The level says when its first shot leaves the launcher. A press that came before the level
    // took touches changed nothing: another follows.
    ASSERT_TRUE(PressUntil("shot", {320, 300}, Logged(game, ": first shot fired"))) << "no shot left the cannon";
    const Point pause{30, 1000};
    const Point home{265, 1000};
    const auto menu = Shows(kHomeButton, {{250, 1000}, {280, 1000}});
    const auto news = Shows(kPanelFace, {{70, 800}, {570, 800}});
    ASSERT_TRUE(PressUntil("pause_menu", pause, [&](const ScreenGrab& _grab) { return menu(_grab) || news(_grab); }))
        << game.Output();
    ASSERT_TRUE(Sees("pause_news", [&](const ScreenGrab& _grab) {
        return news(_grab) && _grab.moreColoursThan(120, 300, 400, 400, 64);
    })) << game.Output();
    ASSERT_TRUE(PressUntil("news_closed", pause, [&](const ScreenGrab& _grab) { return !news(_grab) && menu(_grab); }))
        << game.Output();
    ASSERT_TRUE(PressUntil("quit_level_opens", home, Logged(game, "Screen: QuitLevelScreen"))) << game.Output();

    ASSERT_TRUE(Sees("quit_level", Shows(kButtonFace, {{215, 800}, {425, 800}}))) << game.Output();
    ASSERT_TRUE(PressUntil("level_lost_opens", {320, 800}, Logged(game, "LoseScreen"))) << game.Output();
    ASSERT_TRUE(Sees("level_lost", Shows(kButtonFace, {{345, 720}, {545, 720}}))) << game.Output();
    // Back leads to the map: a press before the summary took touches changed nothing.
    ASSERT_TRUE(PressUntil("level_lost_closed", {445, 720}, [&](const ScreenGrab&) {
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
    Click(kLevelOne);
    Click({606, 36});
    // The quit level cost a life, so the map may come back under its offer of a life for a video;
    // its close button takes the offer away.
    const auto freeLives = Shows(kCloseButton, {{560, 222}, {560, 258}, {540, 240}, {580, 240}});
    ASSERT_TRUE(Sees("after_interstitial", [&](const ScreenGrab& _grab) { return freeLives(_grab) || mapShown(_grab); }))
        << game.Output();
    if (game.Output().find("Screen: FreeLivesHubScreen") != std::string::npos) {
        ASSERT_TRUE(Sees("free_lives", freeLives)) << game.Output();
        ASSERT_TRUE(PressUntil("free_lives_closed", {560, 240}, MapShown())) << game.Output();
    }
    EXPECT_EQ(game.Output().find("Screen: LevelInfoScreen"), game.Output().rfind("Screen: LevelInfoScreen"))
        << "a press went through the advert to the map";

    game.Stop();
    const std::string output = game.Output();
    EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos) << output;
}

} // namespace
