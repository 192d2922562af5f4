#include "source/game/GameEndedState.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/Game.h"
#include "source/game/Score.h"
#include "source/game/hud/LevelHud.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/GameScreen.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {
constexpr const char* kCollectionEvent = "Collection_Mini";
constexpr uint32_t kStatEventItemsCollected = 49;
constexpr int32_t kLevelBlastMap = 7;
} // namespace

void GameEndedState::OnEnter(Game* _game)
{
    if (!_game->IsFirstShotFired()) {
        // Left before playing: nothing is recorded.
        AudioManager& audio = AudioManager::GetInstance();
        audio.StopMusic();
        audio.PlayMusic(kMapMusic);
        Engine::LogInfo("Screen: MapScreen is not built; the level ends on the game screen");
        return;
    }
    _game->GetHud()->CloseSettings();
    _game->SetScreenDarken(true, 0.0f);
    _game->RecordLevelResult(m_won);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    if (m_won)
        RecordWonEventResults(_game, player.GetEventSaveDataService());
    Hud::GetInstance().SetLeaderboardLevel(int32_t(_game->GetLevel()->GetNumber()));
    ClientSideAnalytics::GetInstance().LevelEnd(_game->GetStats().GetReport());
    m_summaryPending = !ShowSummary(_game);
    GameServicesManager& services = GameServicesManager::GetInstance();
    services.ReportLeaderboardScores(player);
    services.ReportAllAchievements(player);
    // The event records are the profile's: they are saved with it.
    ProgressLogic::GetInstance().SavePlayer();
}

void GameEndedState::RecordWonEventResults(Game* _game, EventSaveDataService& _saves)
{
    const EventService* events = EventService::Find();
    if (events != nullptr && events->IsEventRunning(kCollectionEvent))
        _saves.AddCollectionProgress(uint32_t(std::max(_game->GetStats().GetStat(kStatEventItemsCollected), 0)));
    if (_game->GetLevel()->GetMapId() == kLevelBlastMap) {
        const uint32_t stars = uint32_t(_game->GetScore()->GetStars());
        if (stars > _saves.GetLevelBlastStars())
            _saves.SetLevelBlastStars(stars);
    }
}

void GameEndedState::Update(Game* _game, uint32_t)
{
    // A popup closing as the level ended holds the summary back a frame or so.
    if (m_summaryPending)
        m_summaryPending = !ShowSummary(_game);
}

bool GameEndedState::ShowSummary(Game* _game)
{
    const int32_t score = int32_t(_game->GetScore()->GetScore());
    const int32_t stars = _game->GetScore()->GetStars();
    if (m_won) {
        auto* summary = Hud::GetInstance().ShowPopup<SummaryScreenWin>(0);
        if (summary != nullptr)
            summary->SetResult(score, stars);
        return summary != nullptr;
    }
    auto* summary = Hud::GetInstance().ShowPopup<GeneralLoseScreen>(0);
    if (summary == nullptr)
        return false;
    summary->SetResult(score, stars);
    summary->SetPlayerQuit(_game->GetScreen()->IsQuitRequested());
    return true;
}

void GameEndedState::OnExit(Game*)
{
    AudioManager::GetInstance().StopMusic();
    m_won = false;
    m_summaryPending = false;
}

} // namespace Kelvane::Fizzgrove
