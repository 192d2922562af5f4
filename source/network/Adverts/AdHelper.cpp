#include "source/network/Adverts/AdHelper.h"

namespace Kelvane::Fizzgrove {

const Engine::String& AdHelper::GetPlacementName(int32_t _type)
{
    static const Engine::String kNames[eAdTypeCount] = {
        "NewsFeed.pause",        "LevelStartInterstitial.Default", "InGameNative.PuzzleMapPromo",
        "NewsFeed.xp",           "NewsFeed.cpl",                   "NewsFeed.liveops",
        "PortfolioPromo.default", "RewardVideo.ExtraLives",        "RewardVideo.rainbowBubbleVoucher",
        "RewardVideo.ChallengeTower", "RewardVideo.PlayOnOffer",   "RewardVideo.HappyHour",
    };
    static const Engine::String kNone;
    return _type >= 0 && _type < eAdTypeCount ? kNames[_type] : kNone;
}

} // namespace Kelvane::Fizzgrove
