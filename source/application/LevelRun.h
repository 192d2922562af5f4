#pragma once
#include "source/game/MapDescriptionLevelDetails.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Kelvane::Fizzgrove {

class Game;
class GameScreen;
class MapDescriptionLevel;

// What the command line asks of the level the game opens on.
struct LevelRunOptions {
    // A level file, or the number of a level of the main map. Empty: level 1 is played and the
    // game goes on after it (no result line, no end of the run).
    std::string level;
    // Seeds the level's random draws, and the game's before it (the day's quests a tab starts);
    // without it they follow the clock. Without a level asked,
    // the first level opened from the map is seeded, and its result ends the run as an asked
    // level's does: the way to replay a level the map's events reach (they start only while the
    // map is on show).
    std::optional<int32_t> seed;
    // With a seed and no level asked: how many levels opened from the map the run plays, the
    // k-th seeded with the seed plus k-1; the last one's result ends the run.
    int32_t levels = 1;
    // The run replays a touch script: it ends with one "road result: ..." line of what the
    // player's profile holds.
    bool logRoad = false;
    // Asked once to end the run with the process's exit status: 0 once the asked level's
    // result is logged and its summary shown, 2 when it cannot be played. Null: never asked.
    std::function<void(int)> finish;
};

// The level the game opens on: stages its file where the level reader looks
// ("world/<map folder>/levels/" in the caches, as downloaded content would be), loads its
// packs, seeds the draws and shows it on the game screen through the screen router. For a
// level asked on the command line it logs, once, "level result: won|lost|quit stars=S
// score=N board=<hash>" and then ends the run. Levels opened from the map are followed the same
// way when the run is seeded or replays a script (see LevelRunOptions). The application owns it;
// main thread only.
class LevelRun {
public:
    // Level 1 of our content, shown while the world map does not exist yet.
    static constexpr int32_t kFirstLevel = 1;
    // The summary stays this long before an asked level's run ends: its stars revealed and its score counted up.
    static constexpr uint32_t kSummaryShownMs = 4000;

    explicit LevelRun(LevelRunOptions _options);
    ~LevelRun();
    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;

    // Shows the level; false, with one error naming the level and finish(2), when it cannot be
    // played (no such file or number, a malformed file).
    bool Start();
    // Shows level _number of the main map, chosen on the world map.
    bool StartLevel(int32_t _number);
    // Once a frame after the application's: logs the result when the level has ended and
    // ends the run once the summary has been shown.
    void Update();
    // The run ends: an asked level that has not ended logs its result as quit, and a replayed
    // script's run logs its road line. The level's game goes here, while the engine it uses
    // still runs.
    void Stop();

    GameScreen* GetScreen() const { return m_screen; }
    const std::optional<int32_t>& GetSeed() const { return m_options.seed; }
    // A level was asked on the command line.
    bool IsAsked() const { return !m_options.level.empty(); }
    // The run ends with the level: one asked, or the last seeded level opened from the map.
    bool EndsWithLevel() const
    {
        return IsAsked() || (m_fromMap && m_options.seed.has_value() && m_levelsEnded >= m_options.levels);
    }
    const std::string& GetResultLine() const { return m_resultLine; }

private:
    // Finds the asked level's file and stages it; false, logged, when there is none.
    bool StageLevelFile(std::string& _mapFolder, std::string& _levelName, int32_t& _number);
    // Levels opened from the map are followed: seeded, or replaying a script.
    bool FollowsMapLevels() const { return !IsAsked() && (m_options.seed.has_value() || m_options.logRoad); }
    // Takes the level the map opened once it shows, seeded until its game is made; not the
    // ended level whose summary still shows.
    void FollowMapLevel();
    // Counts the ended level and logs its result where the run reports results.
    void EndLevel(Game& _game);
    void LogResult(const char* _outcome);
    void LogRoad() const;
    void Fail(const std::string& _problem);

    LevelRunOptions m_options;
    std::unique_ptr<MapDescriptionLevel> m_level;
    MapDescriptionLevelDetails m_details;
    GameScreen* m_screen = nullptr;
    std::string m_resultLine;
    // The main map's level played when none was asked.
    int32_t m_number = kFirstLevel;
    uint32_t m_sinceResultMs = 0;
    bool m_finished = false;
    // m_screen is the map's level, not one this run showed.
    bool m_fromMap = false;
    // The followed level has ended; its game, until another takes its place.
    bool m_levelEnded = false;
    const Game* m_endedGame = nullptr;
    // Levels of the run that have ended, and how many of them were won.
    int32_t m_levelsEnded = 0;
    int32_t m_levelsWon = 0;
    bool m_stopped = false;
};

} // namespace Kelvane::Fizzgrove
