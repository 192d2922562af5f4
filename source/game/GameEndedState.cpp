#include "source/game/GameEndedState.h"

#include "engine/Core/Log.h"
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

namespace Kelvane::Fizzgrove {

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
    Hud::GetInstance().SetLeaderboardLevel(int32_t(_game->GetLevel()->GetNumber()));
    ClientSideAnalytics::GetInstance().LevelEnd(_game->GetStats().GetReport());
    m_summaryPending = !ShowSummary(_game);
    ProgressLogic::GetInstance().SavePlayer();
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
