#include "source/game/GameScreen.h"

#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Scenegraph/Window.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/BubbleLogic.h"
#include "source/game/Game.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/QuitLevelScreen.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/GameScreenSettings.h"
#include "source/game/hud/LevelHud.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/ContinueGameScreenBase.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/sales/PlayOnOffers.h"
#include "source/screens/Loading/LoadingGraphics.h"
#include "source/state/RemoteSettingAt.h"

#include <json/json.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace Kelvane::Fizzgrove {

namespace {
constexpr int16_t kBoardColumns = 13;
// Rows below the level's puzzle height, more on a rotating board.
constexpr int16_t kExtraRows = 4;
constexpr int16_t kExtraRotatingRows = 6;
// The herald animations pack every objective 0-5 loads.
constexpr int32_t kObjectiveHeraldPack = 215;
// The theme pack of each objective 0-5.
constexpr int32_t kThemePacks[] = {188, 194, 189, 189, 196, 191};

// The next showing is a level started from the game: it waits behind the overlay.
bool s_coverNextShowing = false;

int32_t ThemePackFor(int32_t _objective)
{
    return _objective >= 0 && _objective < int32_t(std::size(kThemePacks)) ? kThemePacks[_objective]
                                                                           : GameScreen::kNoPack;
}

// The held pack becomes _next: the old one goes when loaded, the new one comes unless loaded.
// A theme pack our content does not ship counts as none.
void ReplacePack(int32_t& _held, int32_t _next)
{
    if (GameHelper::GetResourcePackName(_next) == nullptr)
        _next = GameScreen::kNoPack;
    if (_held != GameScreen::kNoPack && GameHelper::IsResourcePackLoaded(_held))
        GameHelper::UnloadResourcePack(_held);
    _held = _next;
    if (_held != GameScreen::kNoPack && !GameHelper::IsResourcePackLoaded(_held))
        GameHelper::LoadResourcePack(_held);
}

uint32_t PackWaitLimitMs()
{
    const Json::Value& setting = RemoteSettingAt({"game", "levelPackWaitMs"});
    return setting.isInt() && setting.asInt() > 0 ? uint32_t(setting.asInt()) : uint32_t(GameScreen::kDefaultPackWaitMs);
}

// A level our bundle ships goes where downloaded levels are read ("world/<map folder>/levels/"
// in the caches); false, logged, when the bundle has no such level or the copy fails.
bool StageBundledLevel(int32_t _mapId, uint32_t _number, const std::string& _mapFolder, const std::string& _levelName)
{
    const std::filesystem::path source = std::string(Engine::Platform::File::GetBundlePath().CStr())
                                         + GameHelper::GetLevelFilePath(_mapId, _number).CStr();
    const std::filesystem::path staged = std::filesystem::path(Engine::Platform::File::GetCachesPath().CStr()) / "world"
                                         / _mapFolder / "levels" / (_levelName + ".itx");
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error))
        return false;
    std::filesystem::create_directories(staged.parent_path(), error);
    if (!error)
        std::filesystem::copy_file(source, staged, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        Engine::LogError(("GameScreen: level file " + source.string() + " cannot be copied to " + staged.string() + ": "
                          + error.message())
                             .c_str());
    return !error;
}

// The content road's downloads and installs wait while a level plays.
void SetContentRoadPaused(bool _paused)
{
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    if (services == nullptr)
        return;
    DLCManager* const managers[] = {services->GetService<DLCManager>(), services->GetService<MapDLCManager>()};
    for (DLCManager* manager : managers) {
        if (manager == nullptr)
            continue;
        if (_paused)
            manager->Pause();
        else
            manager->Resume();
    }
}

bool IsWindowTransitioning()
{
    return Engine::Window::s_instance != nullptr && Engine::Window::s_instance->IsTransitioning();
}

// The events' one-level rewards reach the level being set up, the game screen's, through this.
class EventLevel : public IEventLevelCB {
public:
    bool IsLevelStarting() const override
    {
        const Game* game = CurrentGame();
        return game != nullptr && game->GetCurrentStateId() == Game::kStateInitialisation;
    }
    void AddLevelLifetimeEvent(const std::string& _event) override
    {
        if (Game* game = CurrentGame())
            game->AddLevelLifetimeEvent(_event);
    }
    void LoadResourcePack(int32_t _pack) override
    {
        if (!GameHelper::IsResourcePackLoaded(_pack))
            GameHelper::LoadResourcePack(_pack);
    }

private:
    static Game* CurrentGame()
    {
        auto* screen = dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
        return screen != nullptr ? screen->GetGame() : nullptr;
    }
};

Game* HudGame()
{
    auto* screen = dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
    return screen != nullptr ? screen->GetGame() : nullptr;
}

// The running level's record of the player's map progress; null without either.
LevelProgress* RunningLevelProgress()
{
    Game* game = HudGame();
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (game == nullptr || game->GetLevel() == nullptr || player == nullptr)
        return nullptr;
    MapProgress* map = player->GetWorldProgress().GetMapProgress(game->GetLevel()->GetMapId());
    return map != nullptr ? map->GetLevelProgress(game->GetLevel()->GetNumber()) : nullptr;
}

// What the continue offers and their screen read of the level the game screen plays.
class ContinueLevel : public IPlayOnLevelCB, public IContinueGameCB {
public:
    static constexpr int32_t kPopTargetCounter = 2;

    int32_t GetBubblesPopped() override { return HudGame() != nullptr ? HudGame()->GetBubblesCleared() : 0; }
    int32_t GetPopTarget() override
    {
        Game* game = HudGame();
        BubbleLogic* logic = game != nullptr && game->GetBoardManager() != nullptr
                                 ? game->GetBoardManager()->GetBubbleLogic()
                                 : nullptr;
        return logic != nullptr ? logic->GetCounter(kPopTargetCounter) : 0;
    }
    int32_t GetLossCount() override
    {
        const LevelProgress* progress = RunningLevelProgress();
        return progress != nullptr ? int32_t(progress->numLosses) : 0;
    }
    bool IsOfferBought() override
    {
        const LevelProgress* progress = RunningLevelProgress();
        return progress != nullptr && progress->isOfferBought;
    }
    void MarkOfferBought() override
    {
        if (LevelProgress* progress = RunningLevelProgress()) {
            progress->isOfferBought = true;
            ProgressLogic::GetInstance().GetPlayer()->Save();
        }
    }
    int32_t GetVideoContinuesToday() override
    {
        TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
        return player != nullptr ? player->GetVideoContinuesToday() : 0;
    }
    int32_t GetObjectiveType() override { return HudGame() != nullptr ? HudGame()->GetObjectiveType() : 0; }
    int32_t GetObjectiveProgress() override { return HudGame() != nullptr ? HudGame()->GetObjectiveProgress() : 0; }
    int32_t GetObjectiveTarget() override { return HudGame() != nullptr ? HudGame()->GetObjectiveTarget() : 0; }
    bool IsRewardedVideoAvailable() override
    {
        const auto* adverts = Engine::Adverts::AdManager::GetInstance();
        return adverts != nullptr && adverts->IsAdAvailable();
    }
};

ContinueLevel s_continueLevel;
[[maybe_unused]] const bool s_continueLevelSet =
    (PlayOnOffers::s_level = &s_continueLevel, ContinueGameScreenBase::s_game = &s_continueLevel, true);

EventLevel s_eventLevel;
// Set as the program starts: without a game screen no level is being set up.
[[maybe_unused]] const bool s_eventLevelSet = (IEventLevelCB::s_level = &s_eventLevel, true);
// The router starts levels through the game screen.
[[maybe_unused]] const bool s_levelStarterSet =
    (Hud::s_levelStarter = [](MapDescriptionLevel* _level) -> Engine::Screen* { return GameScreen::StartLevel(_level); },
     true);
// The analytics count a level as played while its screen is on the router.
[[maybe_unused]] const bool s_levelShownSet =
    (ClientSideAnalytics::s_isGameScreenShown = [] { return Hud::GetInstance().FindScreen(Hud::kGameScreenId) != nullptr; },
     true);
} // namespace

bool GameScreen::LoadLevelDetails(const MapDescriptionLevel& _level, MapDescriptionLevelDetails& _details)
{
    const std::string mapFolder = WorldDataModel::GetMapFolderName(_level.GetMapId());
    const std::string levelName = GameHelper::GetLevelKey(_level.GetNumber()).CStr();
    const int32_t number = int32_t(_level.GetNumber());
    // A tower level plays the file of the current challenge, bound by the tower's map reader.
    if (!_level.GetDetailsPath().empty())
        return _details.LoadLevelFile(number, mapFolder, levelName, _level.GetDetailsPath(), RemoteSettingAt({}));
    const std::string path = "world/" + mapFolder + "/levels/" + levelName + ".itx";
    // A level our bundle ships is staged where downloaded levels are read before the first read.
    if (!Engine::FileUtils::FileExists(path))
        StageBundledLevel(_level.GetMapId(), _level.GetNumber(), mapFolder, levelName);
    return _details.LoadLevel(number, mapFolder, levelName);
}

GameScreen* GameScreen::StartLevel(MapDescriptionLevel* _level)
{
    if (_level == nullptr)
        return nullptr;
    MapDescriptionLevelDetails details;
    if (!LoadLevelDetails(*_level, details)) {
        Engine::LogError(("GameScreen: level " + std::to_string(_level->GetNumber()) + " of map "
                          + std::to_string(_level->GetMapId()) + " cannot be played (its file does not load)")
                             .c_str());
        return nullptr;
    }
    // A background given to the level (the endless mode's saved one) replaces its file's.
    if (_level->GetBackground() != 0)
        details.background = _level->GetBackground();
    Engine::RestartStepCycle();
    s_coverNextShowing = true;
    auto* screen = Hud::GetInstance().ShowScreen<GameScreen>(0, false, false, true, false);
    // A router without a window runs no transition: the showing starts here.
    if (screen != nullptr && !screen->m_showing)
        screen->OnTransitionInStarted();
    s_coverNextShowing = false;
    if (screen == nullptr)
        return nullptr;
    // The previous level's Game and packs go; this level asks for its own.
    screen->ReleaseLevel();
    screen->DiscardGame();
    screen->m_level = _level;
    screen->m_details = details;
    ClientSideAnalytics::GetInstance().SetCurrentLevel(_level->GetMapId(), _level->GetNumber());
    return screen;
}

GameScreen::GameScreen() : Screen(kWidth, kHeight, 1.0f, 0.0f, 0.0f, false)
{
    SetKind(uint32_t(ScreenId::kGame));
    Engine::WillResignActiveChannel.AddListener(this, &GameScreen::OnResignActive);
}

GameScreen::~GameScreen()
{
    Engine::WillResignActiveChannel.RemoveListener(this, &GameScreen::OnResignActive);
    DiscardGame();
    if (m_level != nullptr)
        ClientSideAnalytics::GetInstance().ClearCurrentLevel();
}

void GameScreen::SetLevel(MapDescriptionLevel* _level, const MapDescriptionLevelDetails& _details)
{
    DiscardGame();
    m_level = _level;
    m_details = _details;
    // The analytics describe the level this screen plays.
    ClientSideAnalytics::GetInstance().SetCurrentLevel(_level->GetMapId(), _level->GetNumber());
}

bool GameScreen::Update()
{
    if (!Screen::Update())
        return false;
    const uint32_t dtMs = uint32_t(Engine::GetFrameDelta());
    // The pause menu runs also while the level stands still.
    if (m_game != nullptr)
        m_game->UpdatePauseHandling(dtMs);
    if (m_game == nullptr || !m_game->IsPaused())
        UpdateLevel(dtMs);
    return true;
}

void GameScreen::UpdateLevel(uint32_t _dtMs)
{
    if (m_covered) {
        if (!StepLoading(_dtMs))
            return;
    } else if (m_game == nullptr) {
        if (m_level != nullptr)
            CreateGame();
        return;
    }
    if (m_game != nullptr)
        m_game->Update(_dtMs);
}

bool GameScreen::StepLoading(uint32_t _dtMs)
{
    if (!m_showing || m_level == nullptr)
        return true;
    if (!IsTransitionDone())
        return false;
    if (!m_loading || IsWindowTransitioning())
        return true;
    LoadingGraphics& overlay = LoadingGraphics::GetInstance();
    if (overlay.IsOpeningPlaying())
        return false;
    if (m_game == nullptr) {
        if (!m_packsRequested) {
            GameHelper::UnloadLevelResourcePacks(m_details.isInfiniteLevel);
            LoadLevelAssets(m_details.background);
        }
        if (GameHelper::AreLevelPacksLoaded(m_details.background, m_details.gameObjective)) {
            CreateGame();
            m_levelResult = kResultNone;
            m_started = true;
            m_packWaitMs = 0;
        } else if ((m_packWaitMs += _dtMs) >= PackWaitLimitMs()) {
            GiveUpLoading();
            return false;
        }
        // While the packs are not loaded this starts again every frame: the overlay stays.
        if (overlay.IsShown())
            overlay.PlayOutro();
    }
    // A level made again on the same showing (discarded for a retry) has no overlay to open.
    if (!overlay.IsShown()) {
        m_loading = m_game == nullptr;
        return !m_loading;
    }
    if (overlay.IsClosingPlaying() || m_game == nullptr)
        return false;
    overlay.FadeOut();
    m_loading = false;
    return true;
}

void GameScreen::GiveUpLoading()
{
    std::string missing;
    for (const int32_t pack : {int32_t(GameHelper::eResourcePack_Level),
                               GameHelper::GetBackgroundResourcePack(m_details.background),
                               GameHelper::GetObjectiveResourcePack(m_details.gameObjective)})
        if (pack != kNoPack && !GameHelper::IsResourcePackLoaded(pack))
            missing += (missing.empty() ? "" : ", ") + std::to_string(pack);
    Engine::LogError(("GameScreen: level " + std::to_string(m_level->GetNumber()) + " cannot start: its packs ("
                      + missing + ") did not load within " + std::to_string(PackWaitLimitMs())
                      + " ms; back to the previous screen")
                         .c_str());
    m_packWaitMs = 0;
    m_covered = false;
    LoadingGraphics::GetInstance().FadeOut();
    Hud& hud = Hud::GetInstance();
    if (hud.PopScreen() == nullptr)
        hud.ShowSignIn();
}

void GameScreen::CreateGame()
{
    const bool rotating = m_details.gameObjective == PuzzleBoardManager::kRotatingObjective;
    const int16_t rows = int16_t(m_details.puzzleHeight) + (rotating ? kExtraRotatingRows : kExtraRows);
    const int16_t gridSize[2] = {kBoardColumns, rows};
    Engine::Application* application = Engine::Application::s_current;
    // The level's timers draw from its seeded generator among its bubbles' draws: they step
    // alike from here whatever frame the level starts on.
    Engine::RestartStepCycle();
    m_game = new Game(application != nullptr ? &application->GetAssetManager() : nullptr, gridSize,
                      Engine::Vec2(kWidth, kHeight), m_level, m_details, this);
    m_game->Setup();
    SetContentRoadPaused(true);
    if (m_paused)
        m_game->Pause(false);
    else
        m_game->Resume();
}

void GameScreen::LoadLevelAssets(int32_t _background)
{
    GameHelper::UnloadMapPacks();
    GameHelper::LoadLevelPacks(_background, m_details.gameObjective, false, m_details.isInfiniteLevel);
    LoadOwnBirdPacks();
    m_packsRequested = true;
}

void GameScreen::LoadOwnBirdPacks()
{
    // The player's bird plays the objective's theme and heralds; a guest bird brings its own.
    if (Game::IsPlayingWithGuestBird())
        return;
    ReplacePack(m_themePack, ThemePackFor(m_details.gameObjective));
    const bool known = m_details.gameObjective >= 0 && m_details.gameObjective < int32_t(std::size(kThemePacks));
    ReplacePack(m_objectivePack, known ? kObjectiveHeraldPack : kNoPack);
}

void GameScreen::OnLevelRestarted(MapDescriptionLevel* _level, int32_t /*_gameObjective*/)
{
    m_level = _level;
    m_quitRequested = false;
    // A retry may leave a guest bird for the player's, whose packs that run never loaded.
    if (m_themePack == kNoPack && m_objectivePack == kNoPack)
        LoadOwnBirdPacks();
    if (m_objectivePack != kNoPack && !GameHelper::IsResourcePackLoaded(m_objectivePack))
        GameHelper::LoadResourcePack(m_objectivePack);
}

void GameScreen::ReleaseLevel()
{
    if (!m_packsRequested)
        return;
    DiscardGame();
    GameHelper::UnloadLevelResourcePacks(m_details.isInfiniteLevel);
    for (int32_t* pack : {&m_objectivePack, &m_themePack}) {
        if (*pack != kNoPack && GameHelper::IsResourcePackLoaded(*pack))
            GameHelper::UnloadResourcePack(*pack);
        *pack = kNoPack;
    }
    m_packsRequested = false;
}

bool GameScreen::IsOverlayUp() const
{
    return m_covered && LoadingGraphics::GetInstance().IsShown();
}

void GameScreen::OnTransitionInStarted()
{
    Screen::OnTransitionInStarted();
    if (m_showing)
        return;
    m_showing = true;
    m_covered = s_coverNextShowing;
    m_packWaitMs = 0;
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->GetWorldProgress().SetMergeMovesPosition(false);
    if (m_covered && !LoadingGraphics::GetInstance().IsShown())
        LoadingGraphics::GetInstance().Show();
}

void GameScreen::OnTransitionOutStarted()
{
    Screen::OnTransitionOutStarted();
    m_started = false;
}

void GameScreen::OnTransitionOutDone()
{
    Screen::OnTransitionOutDone();
    // The level is kept: the title screen opened from the game returns to it. Its Game and
    // packs go when the next level starts.
    m_showing = false;
    m_covered = false;
    // The screen coming in (the map or the title) has the content road running again.
    SetContentRoadPaused(false);
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->ClearSessionTutorials();
}

bool GameScreen::HandleBack()
{
    if (IsOverlayUp())
        return true;
    if (m_game != nullptr)
        if (GameScreenSettings* settings = m_game->GetHud()->GetSettings())
            settings->OnMenuButton();
    return true;
}

void GameScreen::LoseFocus()
{
    Screen::LoseFocus();
    // The level's own states run under their popups (continue offer, summaries): only a
    // level still loading waits for the popup, its Game then starting paused.
    if (m_game != nullptr || m_paused)
        return;
    m_paused = true;
    m_pausedByPopup = true;
}

void GameScreen::GainFocus()
{
    Screen::GainFocus();
    // A popup of the level in play (a boost's shop) hid the pause button: it comes back with
    // the level, or the player could neither pause nor leave.
    if (m_game != nullptr && m_game->GetCurrentStateId() == Game::kStatePlaying && m_game->GetHud() != nullptr
        && m_game->GetHud()->GetSettings() != nullptr && !m_game->GetHud()->GetSettings()->IsShown())
        m_game->OpenSettingsPanel();
    if (!m_pausedByPopup)
        return;
    m_pausedByPopup = false;
    Resume();
}

void GameScreen::OnResignActive()
{
    if (m_game != nullptr)
        m_game->OnResignActive();
}

void GameScreen::Pause(bool _fromSystem)
{
    m_paused = true;
    if (m_game != nullptr)
        m_game->Pause(_fromSystem);
}

void GameScreen::Resume()
{
    m_paused = false;
    if (m_game != nullptr)
        m_game->Resume();
}

bool GameScreen::IsLevelInPlay() const
{
    if (m_game == nullptr)
        return false;
    const int32_t state = m_game->GetCurrentStateId();
    return state != Game::kStateLost && state != Game::kStateWon && state != Game::kStateEnded;
}

bool GameScreen::IsSettingsGamePlaying() const
{
    return m_game != nullptr && m_game->GetCurrentStateId() == Game::kStatePlaying;
}

bool GameScreen::IsSettingsGameFirstShotFired() const
{
    return m_game != nullptr && m_game->IsFirstShotFired();
}

void GameScreen::EndSettingsGame()
{
    // The menu's pause ends with the level: the next level on this screen starts unpaused.
    m_paused = false;
    m_pausedByPopup = false;
    if (m_game != nullptr)
        m_game->ChangeState(Game::kStateEnded);
}

IQuitLevelPopup* GameScreen::ShowQuitLevelPopup()
{
    return m_level != nullptr ? Fizzgrove::ShowQuitLevelPopup(*m_level) : nullptr;
}

void GameScreen::DiscardGame()
{
    m_loading = true;
    if (m_game == nullptr)
        return;
    delete m_game;
    m_game = nullptr;
}

} // namespace Kelvane::Fizzgrove
