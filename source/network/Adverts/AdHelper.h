#pragma once
#include "engine/Core/Platform.h"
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

    // The placement name of the type on a store platform (1 the default store, 0
    // the other, which names the voucher video apart); the empty text for a type
    // out of range.
    static const Engine::String& GetPlacementName(int32_t _type, int32_t _platform = Engine::Platform::GetPlatform());

    // The level summary's advert rotation, kept for the process: each pick is
    // the first available entry from the one after the last pick on (the
    // interstitial, the fixed first choice, on the first pick). Removed adverts
    // leave no entry available; the news feeds also need a social login.
    // eAdTypeCount when none is available, and the rotation stays.
    static eAdType PickFromRotation(bool _advertsRemoved, bool _socialLogin);
    // The next pick starts again at the first choice.
    static void ResetRotation() { s_rotationNext = 0; }

private:
    static inline int32_t s_rotationNext = 0;
};

} // namespace Kelvane::Fizzgrove
