#include "source/application/HudCallbacks.h"

#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/map/ProgressLogic.h"
#include "source/state/ConnectionManager.h"

namespace Kelvane::Fizzgrove {

bool HudCallbacks::HasPlayer()
{
    return ProgressLogic::GetInstance().GetPlayer() != nullptr;
}

int32_t HudCallbacks::GetGold()
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr ? player->GetGold() : 0;
}

int32_t HudCallbacks::GetLives()
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr ? player->GetLivesInventory().GetLives() : 0;
}

bool HudCallbacks::IsConnectedToSocialNetwork()
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr && player->IsConnectedToFacebook();
}

bool HudCallbacks::IsSignedIn()
{
    return ConnectionManager::GetInstance().IsConnected();
}

bool HudCallbacks::AreSocialFeaturesAvailable()
{
    return GameHelper::AreSocialFeaturesAvailable();
}

} // namespace Kelvane::Fizzgrove
