#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The game's advert placements: named slots the advert backend fills, which the
// game refers to by type.
class AdHelper {
public:
    enum eAdType : int32_t {
        eNewsFeedPause = 0,
        eLevelStartInterstitial = 1,
        ePuzzleMapPromo = 2,
        eNewsFeedXp = 3,
        eNewsFeedCpl = 4,
        eNewsFeedLiveOps = 5,
        ePortfolioPromo = 6,
        eExtraLivesVideo = 7,
        eRainbowBubbleVoucherVideo = 8,
        eChallengeTowerVideo = 9,
        ePlayOnOfferVideo = 10,
        eHappyHourVideo = 11,
        eAdTypeCount = 12
    };

    // The placement name of the type; the empty text for a type out of range.
    static const Engine::String& GetPlacementName(int32_t _type);
};

} // namespace Kelvane::Fizzgrove
