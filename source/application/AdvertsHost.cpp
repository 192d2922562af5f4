/*
 * Answers the advert manager's questions by forwarding them to the player's profile, the game
 * settings, the analytics, the audio manager and the rewards engine. It keeps no state of its own:
 * the player and the engine are looked up again on each call, and either may be absent, so the
 * methods that need them have a fallback.
 */
#include "source/application/AdvertsHost.h"

#include "engine/Application/Application.h"
#include "source/Incentivisation/IncentivisedRewardsEngine.h"
#include "source/Questbook/GameSettings.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/map/ProgressLogic.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

namespace Kelvane::Fizzgrove {

int32_t AdvertsHost::GetFreeLivesAdState()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return GameSettings::kFreeLivesOff;
    const LivesInventoryComponent& lives = player->GetLivesInventory();
    return GameSettings::GetFreeLivesAdState(player->GetLevelReachedOnCurrentMap(), player->GetLivesAdsWatchedToday(),
                                             lives.GetLives(), lives.IsUnlimitedLivesActive());
}

int32_t AdvertsHost::GetLives()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Without a player the lives count as full, rather than as zero, which would look like a
    // player in need of lives.
    return player != nullptr ? player->GetLivesInventory().GetLives() : Engine::Adverts::AdManager::kMaxLives;
}

int32_t AdvertsHost::GetLivesToGift()
{
    return int32_t(GameSettings::GetFreeLivesToGift());
}

void AdvertsHost::GrantLives(int32_t _lives)
{
    // With no player, neither the lives nor the watched advert is recorded; otherwise both are
    // updated together.
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return;
    player->GetLivesInventory().AddLives(_lives);
    player->CountLivesAdWatched();
}

void AdvertsHost::SendAdsEvent(const char* _action, const Engine::String& _placement)
{
    ClientSideAnalytics::GetInstance().Ads(_action, _placement);
}

void AdvertsHost::PauseSound()
{
    AudioManager::GetInstance().Pause();
}

void AdvertsHost::ResumeSound()
{
    AudioManager::GetInstance().Resume();
}

uint32_t AdvertsHost::ChooseIncentivisedReward()
{
    Engine::Application* application = Engine::Application::s_current;
    const auto* engine = application != nullptr ? application->GetComponent<IncentivisedRewardsEngine>() : nullptr;
    if (engine == nullptr)
        return kNoReward;
    const uint32_t reward = engine->ChooseReward();
    // The engine and the advert host each have their own kNoReward, so the engine's value is
    // translated instead of relying on the two being equal.
    return reward == IncentivisedRewardsEngine::kNoReward ? kNoReward : reward;
}

void AdvertsHost::StopMusic()
{
    AudioManager::GetInstance().StopMusic();
}

} // namespace Kelvane::Fizzgrove
