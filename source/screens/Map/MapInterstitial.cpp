#include "source/screens/Map/MapInterstitial.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/screens/Map/InterstitialAdvertScreen.h"
#include "source/state/RemoteSettingAt.h"

#include <cstdlib>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {
constexpr int32_t kInterstitialMap = 1;
} // namespace

bool MapInterstitial::IsAllowed(const Json::Value& _adSettings, uint32_t _levelReached)
{
    if (!_adSettings.isObject())
        return false;
    const Json::Value& enabled = _adSettings["interstitialAdEnabled"];
    const Json::Value& level = _adSettings["interstitialAdLevel"];
    if (!enabled.isBool() || !enabled.asBool() || !level.isIntegral() || level.isBool())
        return false;
    const int64_t first = level.asInt64();
    return first != -1 && _levelReached >= uint32_t(first);
}

bool MapInterstitial::Show()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const uint32_t reached = player != nullptr ? player->GetWorldProgress().GetLevelReached(kInterstitialMap) : 0;
    if (!IsAllowed(RemoteSettingAt({"adSettings"}), reached))
        return false;
    auto* adverts = Engine::Adverts::AdManager::GetInstance();
    if (adverts == nullptr)
        return false;
    // No ad network loads the placement in this build; the setting stands in for one.
    const char* setting = std::getenv(kLoadedVariable);
    if (setting != nullptr && std::string(setting) == "loaded")
        adverts->SetPlacementReady(AdHelper::eLevelStartInterstitial, true);
    if (!adverts->IsPlacementReady(AdHelper::eLevelStartInterstitial))
        return false;
    auto* connectivity = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    if (connectivity == nullptr || !connectivity->IsConnected())
        return false;
    if (!Hud::GetInstance().CanShowScreen())
        return false;
    AudioManager::GetInstance().StopMusic();
    adverts->SetPlacementReady(AdHelper::eLevelStartInterstitial, false);
    return Hud::GetInstance().ShowPopup<InterstitialAdvertScreen>() != nullptr;
}

} // namespace Kelvane::Fizzgrove
