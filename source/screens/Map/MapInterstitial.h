#pragma once
#include <json/value.h>

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The interstitial advert the map shows after a quit level.
class MapInterstitial {
public:
    // "loaded": an advert is always loaded for the placement (no ad network is reached).
    static constexpr const char* kLoadedVariable = "KELVANE_INTERSTITIAL";

    // "interstitialAdEnabled" is true (a boolean) and "interstitialAdLevel" an integer
    // other than -1 that _levelReached reaches (both unsigned).
    static bool IsAllowed(const Json::Value& _adSettings, uint32_t _levelReached);
    // When the remote "adSettings" allow it, the placement is loaded and the device is
    // online: the music stops and the advert shows, its placement no longer loaded.
    // False when nothing shows.
    static bool Show();
};

} // namespace Kelvane::Fizzgrove
