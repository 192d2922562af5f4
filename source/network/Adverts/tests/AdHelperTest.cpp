/*
 * Checks how an advert type number becomes a placement name, for platform 1 and platform 0. Type 8
 * is the row whose name differs between the two, and 12 and -1 give an empty string rather than
 * failing.
 */
#include "source/network/Adverts/AdHelper.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

TEST(AdHelper, PlacementNamesOnBothStorePlatforms)
{
    struct Case {
        int32_t type;
        const char* defaultStore;
        const char* otherStore;
    };
    const Case cases[] = {
        {0, "NewsFeed.pause", "NewsFeed.pause"},
        {2, "InGameNative.PuzzleMapPromo", "InGameNative.PuzzleMapPromo"},
        {7, "RewardVideo.ExtraLives", "RewardVideo.ExtraLives"},
        {8, "RewardVideo.rainbowBubbleVoucher", "RewardVideo.GWrainbowBubbleVoucher"},
        {11, "RewardVideo.HappyHour", "RewardVideo.HappyHour"},
        {12, "", ""},
        {-1, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(AdHelper::GetPlacementName(c.type, 1).CStr(), c.defaultStore) << "type " << c.type;
        EXPECT_STREQ(AdHelper::GetPlacementName(c.type, 0).CStr(), c.otherStore) << "type " << c.type;
    }
    // Type 8 is the one row that can show which platform the default argument picks.
    EXPECT_STREQ(AdHelper::GetPlacementName(8).CStr(), "RewardVideo.rainbowBubbleVoucher") << "this desktop is platform 1";
}

} // namespace
} // namespace Kelvane::Fizzgrove
