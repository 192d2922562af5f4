#include "assets/tests/BundleApplication.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"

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

TEST(LocalGuestBirdRewards, ConsumingGrantsTheReachedSlotsNotGrantedAndTheReachedBonusEachOnce)
{
    Content::Testing::TestApplication();
    ProgressLogic::GetInstance().ResetPlayer();
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    struct Case {
        const char* name;
        int32_t consumed, reached;
        bool bonusReached, bonusConsumed;
        int32_t gold; // what the consuming adds
        int32_t consumedAfter;
    };
    const Case cases[] = {
        {"a record never reset, two slots reached", -1, 2, false, false, 30, 2},
        {"the first slot already granted", 1, 2, false, false, 20, 2},
        {"reached past the last slot", 0, 5, false, false, 30, 2},
        {"nothing reached", -1, -1, false, false, 0, -1},
        {"the bonus reached", 2, 2, true, false, 100, 2},
        {"the bonus already granted", 2, 2, true, true, 0, 2},
    };
    LocalGuestBirdManager manager;
    manager.SetRewardSlots({{2, {"gold", 10, 0}}, {5, {"gold", 20, 0}}});
    manager.SetBonus({{"gold", 100, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalGuestBirdEventSaveData record("Local_Guest_Bird");
        record.award_consumed = c.consumed;
        record.award_reached = c.reached;
        record.has_reached_bonus = c.bonusReached;
        record.has_consumed_bonus = c.bonusConsumed;
        const int32_t gold = player.GetGold();
        manager.ConsumeRewards(record);
        EXPECT_EQ(player.GetGold() - gold, c.gold);
        EXPECT_EQ(record.award_consumed, c.consumedAfter);
        EXPECT_EQ(record.has_consumed_bonus, c.bonusReached);
        manager.ConsumeRewards(record);
        EXPECT_EQ(player.GetGold() - gold, c.gold) << "granted once";
    }
    ProgressLogic::GetInstance().ResetPlayer();
}

} // namespace
} // namespace Kelvane::Fizzgrove
