/*
 * Turns advert type numbers into the placement names the advert backend knows, and picks the level
 * summary's next advert in turn. The pick reads and moves one static position, so all callers
 * share a single rotation.
 */
#include "source/network/Adverts/AdHelper.h"

#include <iterator>

namespace Kelvane::Fizzgrove {

const Engine::String& AdHelper::GetPlacementName(int32_t _type, int32_t _platform)
{
    // Indexed by eAdType, so the order here must follow the enum: type 3 gives "NewsFeed.xp".
    static const Engine::String kNames[eAdTypeCount] = {
        "NewsFeed.pause",        "LevelStartInterstitial.Default", "InGameNative.PuzzleMapPromo",
        "NewsFeed.xp",           "NewsFeed.cpl",                   "NewsFeed.liveops",
        "PortfolioPromo.default", "RewardVideo.ExtraLives",        "RewardVideo.rainbowBubbleVoucher",
        "RewardVideo.ChallengeTower", "RewardVideo.PlayOnOffer",   "RewardVideo.HappyHour",
    };
    static const Engine::String kNone;
    static const Engine::String kOtherStoreVoucher = "RewardVideo.GWrainbowBubbleVoucher";
    // Tested before the table, whose entry 8 holds the default store's name for the same advert.
    if (_type == eRainbowBubbleVoucherVideo && _platform == 0)
        return kOtherStoreVoucher;
    return _type >= 0 && _type < eAdTypeCount ? kNames[_type] : kNone;
}

namespace {

struct RotationEntry {
    AdHelper::eAdType type;
    bool needsSocialLogin;
};
constexpr RotationEntry kSummaryRotation[] = {
    {AdHelper::eLevelStartInterstitial, false},
    {AdHelper::eNewsFeedXp, true},
    {AdHelper::eNewsFeedCpl, true},
    {AdHelper::eNewsFeedLiveOps, true},
    {AdHelper::ePortfolioPromo, false},
};
constexpr int32_t kRotationSize = int32_t(std::size(kSummaryRotation));

} // namespace

AdHelper::eAdType AdHelper::PickFromRotation(bool _advertsRemoved, bool _socialLogin)
{
    if (_advertsRemoved)
        return eAdTypeCount;
    for (int32_t step = 0; step < kRotationSize; ++step) {
        // Wraps past the end: with the position at 3, step 2 reads entry (3 + 2) % 5 = 0.
        const int32_t index = (s_rotationNext + step) % kRotationSize;
        if (kSummaryRotation[index].needsSocialLogin && !_socialLogin)
            continue;
        // Counts from the entry picked, not from where the search began: from position 1 without a
        // login, entries 1 to 3 are skipped, 4 is picked and the position becomes 0.
        s_rotationNext = (index + 1) % kRotationSize;
        return kSummaryRotation[index].type;
    }
    return eAdTypeCount;
}

} // namespace Kelvane::Fizzgrove
