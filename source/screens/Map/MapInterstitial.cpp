/*
 * Decides whether an interstitial advert may show, and starts it. Show passes the level the player
 * reached and the remote settings to IsAllowed, then looks for the provider, a loaded placement
 * and a connection. These tests all come before the music stops, so a failed one returns null and
 * leaves it playing.
 */
#include "source/screens/Map/MapInterstitial.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldProgress.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"
#include "source/state/RemoteSettingAt.h"

namespace Kelvane::Fizzgrove {

namespace {
constexpr int32_t kInterstitialMap = 1;
} // namespace

bool MapInterstitial::IsAllowed(const Json::Value& _adSettings, uint32_t _levelReached)
{
    // The lookups by key below need an object. A key missing from it yields a null value, which
    // the type tests then turn away.
    if (!_adSettings.isObject())
        return false;
    const Json::Value& enabled = _adSettings["interstitialAdEnabled"];
    const Json::Value& level = _adSettings["interstitialAdLevel"];
    if (!enabled.isBool() || !enabled.asBool() || !level.isIntegral() || level.isBool())
        return false;
    const int64_t first = level.asInt64();
    // A setting of 5 admits level 5 and up. Another negative such as -2 converts to 4294967294, in
    // practice out of reach.
    return first != -1 && _levelReached >= uint32_t(first);
}

Engine::Adverts::ProviderHivelet* MapInterstitial::Show()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Without a player the level is 0: a setting of 0 still passes, a setting of 1 does not.
    const uint32_t reached = player != nullptr ? player->GetWorldProgress().GetLevelReached(kInterstitialMap) : 0;
    if (!IsAllowed(RemoteSettingAt({"adSettings"}), reached))
        return nullptr;
    auto* adverts = Engine::Adverts::AdManager::GetInstance();
    auto* provider = adverts != nullptr ? adverts->GetProvider<Engine::Adverts::ProviderHivelet>() : nullptr;
    if (provider == nullptr || !provider->IsPlacementReady(AdHelper::eLevelStartInterstitial))
        return nullptr;
    auto* connectivity = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    if (connectivity == nullptr || !connectivity->IsConnected())
        return nullptr;
    AudioManager::GetInstance().StopMusic();
    // A show the ads service refused ends in no report: nothing waits for it.
    if (!provider->ShowPlacement(AdHelper::GetPlacementName(AdHelper::eLevelStartInterstitial).CStr()))
        return nullptr;
    return provider;
}

} // namespace Kelvane::Fizzgrove
