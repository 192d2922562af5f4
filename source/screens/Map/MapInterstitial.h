#pragma once
#include <json/value.h>

#include <cstdint>

namespace Kelvane::Engine::Adverts {
class ProviderHivelet;
}

namespace Kelvane::Fizzgrove {

// The interstitial advert shown after a quit level on the map and after a won level's summary.
class MapInterstitial {
public:
    // "interstitialAdEnabled" is true (a boolean) and "interstitialAdLevel" an integer
    // other than -1 that _levelReached reaches (both unsigned).
    static bool IsAllowed(const Json::Value& _adSettings, uint32_t _levelReached);
    // When the remote "adSettings" allow it, the backend provider has the placement loaded
    // and the device is online: the music stops and the provider shows its advert, the
    // placement no longer loaded. The provider then reports the close, or a failure on
    // screen, once on the ad manager's ad-finished channel. Null when nothing shows,
    // the ads service's refusal included.
    static Engine::Adverts::ProviderHivelet* Show();
};

} // namespace Kelvane::Fizzgrove
