#include "source/game/GameScreen.h"

#include "engine/Application/Application.h"
#include "engine/Core/FrameClock.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/game/Game.h"
#include "source/game/base/GameHelper.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/maphud/Hud.h"
#include "source/map/model/WorldDataModel.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

namespace Kelvane::Fizzgrove {

namespace {
constexpr int16_t kBoardColumns = 13;
// Rows below the level's puzzle height, more on a rotating board.
constexpr int16_t kExtraRows = 4;
constexpr int16_t kExtraRotatingRows = 6;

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

EventLevel s_eventLevel;
// Set as the program starts: without a game screen no level is being set up.
[[maybe_unused]] const bool s_eventLevelSet = (IEventLevelCB::s_level = &s_eventLevel, true);
} // namespace

GameScreen::~GameScreen()
{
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
    if (m_game == nullptr) {
        if (m_level == nullptr)
            return;
        CreateGame();
        return;
    }
    m_game->Update(_dtMs);
}

void GameScreen::CreateGame()
{
    const bool rotating = m_details.gameObjective == PuzzleBoardManager::kRotatingObjective;
    const int16_t rows = int16_t(m_details.puzzleHeight) + (rotating ? kExtraRotatingRows : kExtraRows);
    const int16_t gridSize[2] = {kBoardColumns, rows};
    Engine::Application* application = Engine::Application::s_current;
    m_game = new Game(application != nullptr ? &application->GetAssetManager() : nullptr, gridSize,
                      Engine::Vec2(kWidth, kHeight), m_level, m_details, this);
    m_game->Setup();
    if (m_paused)
        m_game->Pause(false);
    else
        m_game->Resume();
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
    if (m_game != nullptr)
        m_game->ChangeState(Game::kStateEnded);
}

void GameScreen::DiscardGame()
{
    if (m_game == nullptr)
        return;
    delete m_game;
    m_game = nullptr;
}

} // namespace Kelvane::Fizzgrove
