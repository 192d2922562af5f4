#include "source/application/LevelRun.h"

#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/IO/PlatformFile.h"
#include "source/game/BoardHash.h"
#include "source/game/Game.h"
#include "source/game/GameEndedState.h"
#include "source/game/base/GameHelper.h"
#include "source/game/GameStateTable.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/base/Score.h"
#include "source/game/levelfile/LevelFileRules.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/game/GameScreen.h"
#include "source/application/RoadResult.h"
#include "source/map/ProgressLogic.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kHighestLevel = 9999;
// The level's intro cards, loaded as the level's packs are.
constexpr int32_t kHeraldAnimationsPack = 215;
// The staged copies' own map folder, so they never stand in for a map's downloaded levels.
constexpr const char* kStageFolder = "run_level";

bool AllDigits(std::string_view _text)
{
    return !_text.empty() && std::all_of(_text.begin(), _text.end(), [](unsigned char _c) { return std::isdigit(_c); });
}

// A level number from 1 to 9999 written in digits only; 0 for any other text.
int32_t ParseLevelNumber(std::string_view _text)
{
    int32_t number = 0;
    const auto [end, error] = std::from_chars(_text.data(), _text.data() + _text.size(), number);
    if (_text.empty() || error != std::errc() || end != _text.data() + _text.size() || number > kHighestLevel)
        return 0;
    return number;
}

std::filesystem::path MainMapLevelFile(int32_t _number)
{
    return std::string(Engine::Platform::File::GetBundlePath().CStr())
           + GameHelper::GetLevelFilePath(kMainMapId, uint32_t(_number)).CStr();
}

// The main map's levels are numbered without gaps: the last is the one before the first missing file.
int32_t LastMainMapLevel()
{
    int32_t last = 0;
    while (last < kHighestLevel && std::filesystem::is_regular_file(MainMapLevelFile(last + 1)))
        ++last;
    return last;
}

// A level file's number from the digits that end its name ("level_0004.itx" is 4), else 1.
int32_t NumberFromFileName(const std::filesystem::path& _file)
{
    const std::string stem = _file.stem().string();
    const auto digits = std::find_if(stem.rbegin(), stem.rend(), [](unsigned char _c) { return !std::isdigit(_c); });
    const int32_t number = ParseLevelNumber(std::string_view(stem).substr(size_t(stem.rend() - digits)));
    return number > 0 ? number : LevelRun::kFirstLevel;
}

} // namespace

LevelRun::LevelRun(LevelRunOptions _options) : m_options(std::move(_options)) {}

LevelRun::~LevelRun()
{
    Stop();
}

bool LevelRun::Start()
{
    std::string mapFolder;
    std::string levelName;
    int32_t number = 0;
    if (!StageLevelFile(mapFolder, levelName, number))
        return false;
    if (!m_details.LoadLevel(number, mapFolder, levelName)) {
        Fail("is not a playable level file (the reason is logged above)");
        return false;
    }
    GameHelper::LoadLevelPacks(m_details.background, m_details.gameObjective, false, m_details.isInfiniteLevel);
    if (!GameHelper::IsResourcePackLoaded(kHeraldAnimationsPack))
        GameHelper::LoadResourcePack(kHeraldAnimationsPack);
    m_screen = Hud::GetInstance().ShowScreen<GameScreen>();
    if (m_screen == nullptr) {
        Fail("cannot be shown: a screen transition is running");
        return false;
    }
    // Every draw of the level from here on follows the seed.
    if (m_options.seed.has_value())
        Engine::SeedRandom(uint32_t(*m_options.seed));
    m_level = std::make_unique<MapDescriptionLevel>(kMainMapId, uint32_t(number), nullptr);
    // The summaries name the objective the level's file gives, as the map's levels do.
    m_level->SetGameObjective(m_details.gameObjective);
    m_screen->SetLevel(m_level.get(), m_details);
    Engine::LogInfo(("Level " + std::to_string(number) + " opens from " + m_details.filePath).c_str());
    return true;
}

bool LevelRun::StartLevel(int32_t _number)
{
    m_number = _number;
    return Start();
}

bool LevelRun::StageLevelFile(std::string& _mapFolder, std::string& _levelName, int32_t& _number)
{
    const std::string asked = IsAsked() ? m_options.level : std::to_string(m_number);
    std::filesystem::path source;
    // Digits name a level of the main map, however many; a file is given by a name with more.
    if (AllDigits(asked) && !std::filesystem::exists(asked)) {
        const int32_t number = ParseLevelNumber(asked);
        source = MainMapLevelFile(number);
        if (number <= 0 || !std::filesystem::is_regular_file(source)) {
            Fail("is no level of the main map: its levels are 1 to " + std::to_string(LastMainMapLevel()));
            return false;
        }
        _number = number;
    } else {
        source = asked;
        if (!std::filesystem::is_regular_file(source)) {
            Fail("is no level file (no such file)");
            return false;
        }
        // The given file is judged under its own name, before a copy of it is read.
        const std::vector<std::string> problems = CheckLevelFile(source.string());
        if (!problems.empty()) {
            Fail("is not a playable level file: " + problems.front());
            return false;
        }
        _number = NumberFromFileName(source);
    }
    _mapFolder = kStageFolder;
    _levelName = GameHelper::GetLevelKey(uint32_t(_number)).CStr();
    const std::filesystem::path staged = std::filesystem::path(Engine::Platform::File::GetCachesPath().CStr()) / "world"
                                         / _mapFolder / "levels" / (_levelName + ".itx");
    std::error_code error;
    std::filesystem::create_directories(staged.parent_path(), error);
    if (!error)
        std::filesystem::copy_file(source, staged, std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        Fail("cannot be copied to " + staged.string() + ": " + error.message());
        return false;
    }
    return true;
}

void LevelRun::FollowMapLevel()
{
    auto* screen = dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
    if (screen == nullptr)
        return;
    const Game* game = screen->GetGame();
    if (game != nullptr && game == m_endedGame && game->GetCurrentStateId() == Game::kStateEnded)
        return;
    // Every draw of the level follows its seed: seeded again each frame until its game is made.
    if (m_options.seed.has_value() && game == nullptr)
        Engine::SeedRandom(uint32_t(*m_options.seed) + uint32_t(m_levelsEnded));
    if (game == nullptr)
        return;
    m_screen = screen;
    m_fromMap = true;
    m_levelEnded = false;
    m_endedGame = nullptr;
    m_resultLine.clear();
    m_sinceResultMs = 0;
    Engine::LogInfo(("Level " + std::to_string(m_levelsEnded + 1) + " of the run opens from the map").c_str());
}

void LevelRun::Update()
{
    if (m_finished)
        return;
    if (FollowsMapLevels() && m_screen == nullptr)
        FollowMapLevel();
    if (m_screen == nullptr)
        return;
    if (!m_levelEnded) {
        Game* game = m_screen->GetGame();
        if (game != nullptr && game->GetCurrentStateId() == Game::kStateEnded)
            EndLevel(*game);
        return;
    }
    // A level from the map that does not end the run: the next is followed once it opens.
    if (!EndsWithLevel()) {
        m_screen = nullptr;
        return;
    }
    m_sinceResultMs += uint32_t(Engine::GetFrameDelta());
    if (m_sinceResultMs < kSummaryShownMs)
        return;
    m_finished = true;
    if (m_options.finish)
        m_options.finish(0);
}

void LevelRun::EndLevel(Game& _game)
{
    m_levelEnded = true;
    m_endedGame = &_game;
    auto* ended = dynamic_cast<GameEndedState*>(_game.GetStateTable()->Get(Game::kStateEnded));
    const bool won = ended != nullptr && ended->IsWon();
    ++m_levelsEnded;
    m_levelsWon += won ? 1 : 0;
    if (IsAsked() || m_options.seed.has_value())
        LogResult(won ? "won" : !_game.IsFirstShotFired() || m_screen->IsQuitRequested() ? "quit" : "lost");
}

void LevelRun::Stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    // A level the run reports on that has not ended is quit.
    const bool reported = IsAsked() || (m_screen != nullptr && m_options.seed.has_value());
    if (reported && !m_levelEnded && !m_finished)
        LogResult("quit");
    if (m_options.logRoad)
        LogRoad();
    if (m_screen == nullptr)
        return;
    // The map's level and its packs stay with the map's flow.
    if (m_fromMap) {
        m_screen = nullptr;
        return;
    }
    m_screen->DiscardGame();
    GameHelper::UnloadLevelResourcePacks(m_details.isInfiniteLevel);
    if (GameHelper::IsResourcePackLoaded(kHeraldAnimationsPack))
        GameHelper::UnloadResourcePack(kHeraldAnimationsPack);
    m_screen = nullptr;
}

void LevelRun::LogResult(const char* _outcome)
{
    Game* game = m_screen != nullptr ? m_screen->GetGame() : nullptr;
    int32_t stars = 0;
    uint32_t score = 0;
    uint64_t board = 0;
    if (game != nullptr) {
        stars = game->GetScore()->GetStars();
        score = game->GetScore()->GetScore();
        if (PuzzleBoardManager* manager = game->GetBoardManager())
            board = ComputeBoardHash(manager->GetModel());
    }
    char line[128];
    std::snprintf(line, sizeof(line), "level result: %s stars=%d score=%u board=%s", _outcome, int(stars),
                  unsigned(score), FormatBoardHash(board).c_str());
    m_resultLine = line;
    Engine::LogInfo(line);
}

void LevelRun::LogRoad() const
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr) {
        Engine::LogError("road result: the run ended before the player's profile was loaded");
        return;
    }
    Engine::LogInfo(RoadResultLine(*player, m_levelsEnded, m_levelsWon).c_str());
}

void LevelRun::Fail(const std::string& _problem)
{
    const std::string level = IsAsked() ? "--level '" + m_options.level + "'"
                                        : "the map's level " + std::to_string(m_number);
    Engine::LogError((level + " " + _problem).c_str());
    m_finished = true;
    if (IsAsked() && m_options.finish)
        m_options.finish(2);
}

} // namespace Kelvane::Fizzgrove
