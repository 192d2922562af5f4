#pragma once
// A player that presses everything: from a running game's first screen it lists what the front
// screen shows and answers to (its buttons found in the widget tree, the map's level markers, a
// level's board for a shot, and the back key), presses one by a seeded choice that prefers what
// it has pressed least, waits for the game to settle and looks at what it reached. The game is
// the caller's and runs frame by frame on the clock a replayed touch script runs on, so the
// presses it writes out as a touch script replay in the game program.
//
// A level in front is played with shots at random, or aimed to win or to lose it (a seeded
// draw per level), so that levels are played to their ends.
//
// A crawl fails on: a state where nothing shown and not the back key changes anything; a button
// that changes nothing a player sees; a gold offer whose purchase, once ended, moves neither the
// gold nor the store's queue and brings no screen; a level in front that cannot shoot; a picture
// not loaded; and, every few presses, the map not reached again within a few presses of a way
// home. A crash ends the process: the touch script written so far holds the presses that led
// there.
#include "source/application/FGApplication.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
class Game;
}

namespace Kelvane::Fizzgrove::Testing {

// One crawl: its seed and how many presses it makes.
struct CrawlCase {
    uint32_t seed;
    int presses;
};
// _cases, unless the environment asks for a longer run: KELVANE_CRAWL_SEEDS (seeds separated by
// commas) each with KELVANE_CRAWL_PRESSES presses (the cases' own when unset).
std::vector<CrawlCase> CrawlCases(const std::vector<CrawlCase>& _cases);
// A crawl case's name: its seed's.
std::string CrawlCaseName(const testing::TestParamInfo<CrawlCase>& _info);
// Where a crawl's touch script goes: _name in the build's crawl folder, made when missing.
std::string CrawlScriptPath(const std::string& _name);

class Crawler {
public:
    // Starts hearing the game's log and runs the game's clock as a replay does; _scriptPath is
    // where the presses go as a touch script, written as they are made.
    Crawler(FGApplication& _app, uint32_t _seed, const std::string& _scriptPath);
    ~Crawler();
    Crawler(const Crawler&) = delete;
    Crawler& operator=(const Crawler&) = delete;

    // Presses up to _presses times; the first fault found (empty when none), naming the seed,
    // the presses that led there and the touch script that replays them.
    std::string Run(int _presses);
    // Presses the way home until the map is in front, at most a few presses: the fault when it
    // never is, or one of the presses on the way finds one; else empty.
    std::string GoHome();

    // Presses the targets named in _names one after another ("back", "shot", "level N" or a
    // button's name), each checked as a crawl's press is, and then the map must be in front:
    // the first fault, a target not in front, or the map not reached; else empty.
    std::string PressPath(const std::vector<std::string>& _names);
    // The same presses, each waited for until it shows (a popup the game brings by itself),
    // wherever they end.
    std::string PressNamed(const std::vector<std::string>& _names);
    // Plays the touch script at _path as the game program replays it (its touches and back
    // key delivered before their frames, its waits met by the game's log), then lets the game
    // settle: the fault when the script does not load or the map is not in front after it.
    std::string Replay(const std::string& _path);

    // Plays the level in front to its end, each shot aimed to match (_win) or to match nothing
    // and checked as a crawl's press is: the first fault, no level in front, or a level that
    // does not end within a time-out's worth of shots; else empty, with its end in front.
    std::string PlayLevel(bool _win);

    int GetPresses() const { return int(m_presses.size()); }

    // The levels decided so far, won and lost, with the player's own bird and with a guest bird.
    struct Results {
        int won[2] = {0, 0};
        int lost[2] = {0, 0};
    };
    static constexpr int kOwnBird = 0;
    static constexpr int kGuestBird = 1;
    const Results& GetResults() const { return m_results; }
    // The results in one line, for a crawl's report.
    std::string DescribeResults() const;

    // One frame of the game's clock, the host's way: due work of the main run loop first.
    void Frame();

    // What the player can press: a button's name and place, a touch area drawn without a
    // button (the game service's close), the back key or a shot.
    struct Target {
        enum Kind { eButton, eMarker, eArea, eShot, eBack };
        Kind kind = eButton;
        std::string name;
        float x = 0.0f;
        float y = 0.0f;
        // A button of the screens behind the popup in front, drawn over it (the HUD's): what it
        // opens may be that popup, so a press that changes nothing is no fault.
        bool overPopup = false;
        // One of the gold shop's offers: judged by the purchase it starts.
        bool goldOffer = false;
    };

private:
    // How the level in front is played, drawn as it comes in front: shots at random, or aimed
    // to win or to lose it.
    enum Plan { eRandomShots, eAimToWin, eAimToLose };
    // Frames until the game has settled for a press; false when it never did before a time-out
    // that only catches a hang (a screen that never stops moving is pressed all the same).
    bool Settle();
    bool IsQuiet() const;
    // A purchase has not ended yet: the store has not answered, or the backend has not proved
    // a paid one the gold shop waits for.
    bool IsPurchaseUnderWay() const;
    // Everything in front a press can reach, back key included.
    std::vector<Target> Targets() const;
    // What a player sees of the game: the screens shown, what can be pressed and where, the
    // texts shown, and a level's state.
    std::string Seen() const;
    // The front's name: the top screen's, a level's with its state.
    std::string Front() const;
    void Press(const Target& _target);
    // Presses _target, waits for the game to settle, draws a frame and checks what it reached.
    std::string PressAndCheck(const Target& _target);
    Target Choose(const std::vector<Target>& _targets);
    // What a press is judged against: what the player saw, the front, and the purchase trace.
    struct Look {
        std::string seen;
        std::string front;
        std::string purchase;
    };
    // The fault of the state reached after pressing _target (empty when none).
    std::string Check(const Target& _target, const Look& _before, const std::string& _log);
    std::string Failure(const std::string& _what) const;
    void Write(const std::string& _line);
    // The wait line and the frames to the touch that a press at this frame needs in the script.
    std::string ScriptTime();

    static void Hear(const char* _text);
    // Draws the plan of a level newly in front; the plan of the level in front.
    Plan PlanLevel();
    // Counts the levels the game has decided since the last frame, by the bird in front.
    void CountResults();

    FGApplication& m_app;
    uint32_t m_seed;
    std::mt19937 m_random;
    std::string m_scriptPath;
    std::FILE* m_script = nullptr;
    uint64_t m_frame = 0;
    // Where the script's times count from: the frame after its last wait's line, or 0.
    uint64_t m_base = 0;
    uint64_t m_lastPressFrame = 0;
    std::vector<std::string> m_presses;
    // The last press's tap went to something in front of its button.
    bool m_covered = false;
    // How often each target was pressed in each front.
    std::vector<std::pair<std::string, int>> m_pressed;
    // The game has a backend to prove a paid purchase (online), so the crawl waits for its answer.
    bool m_hasBackend = false;
    const Game* m_planned = nullptr;
    Plan m_plan = eRandomShots;
    Results m_results;
    // The levels whose game has been made, and whether a level's screen waits for its game.
    uint32_t m_levelsMade = 0;
    bool m_awaitingGame = false;
    // A way home is due, and since which press it has waited for an aimed level to end.
    bool m_homeDue = false;
    size_t m_homeDueSince = 0;
};

} // namespace Kelvane::Fizzgrove::Testing
