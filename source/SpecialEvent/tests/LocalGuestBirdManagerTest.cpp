#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

TEST(LocalGuestBirdRewards, SlotsFromTheLastConsumedOnThatTheTokensReachAndTheBonusOnce)
{
    struct Case {
        const char* name;
        int32_t consumed;
        uint32_t tokens;
        uint32_t feathers;
        bool bonusBefore;
        std::vector<PendingEventReward> expected;
        int32_t reachedAfter;
    };
    const PendingEventReward coins{PendingEventReward::kLocalGuestBirdTier, "coins", 10, 1};
    const PendingEventReward gems{PendingEventReward::kLocalGuestBirdTier, "gems", 2, 0};
    const PendingEventReward lives{PendingEventReward::kLocalGuestBirdBundle, "lives", 3, 0};
    const Case cases[] = {
        {"a record never reset", -1, 5, 0, false, {coins, gems}, 2},
        {"the first slot consumed", 1, 5, 0, false, {gems}, 2},
        {"too few tokens", 0, 1, 0, false, {}, -1},
        {"five feathers", 2, 9, 5, false, {lives}, -1},
        {"the bonus already reached", 2, 9, 7, true, {}, -1},
    };
    LocalGuestBirdManager manager;
    manager.SetRewardSlots({{2, {"coins", 10, 1}}, {5, {"gems", 2, 0}}});
    manager.SetBonus({{"lives", 3, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalGuestBirdEventSaveData record("Local_Guest_Bird");
        record.award_consumed = c.consumed;
        record.primary_collected = c.tokens;
        record.secondary_collected = c.feathers;
        record.has_reached_bonus = c.bonusBefore;
        EXPECT_EQ(manager.CheckReachedRewards(record), c.expected);
        EXPECT_EQ(record.award_reached, c.reachedAfter);
        EXPECT_EQ(record.has_reached_bonus, c.bonusBefore || c.feathers >= LocalGuestBirdManager::kBonusFeathers);
    }
    EXPECT_EQ(manager.GetRewardRequirement(2), 0xFFFFFFFFu);
}

} // namespace
} // namespace Kelvane::Fizzgrove
