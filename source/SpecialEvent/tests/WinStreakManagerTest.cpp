/*
 * Checks how win streak rewards are drawn, read, granted and timed. The first two tests work on
 * the randomiser and the reward tiers alone, fed with JSON text and, for the draws, a fixed random
 * answer. The others use the fixture, which resets the player around each test, and a
 * WinStreakRig, which provides the event, the settings and a running manager. They drive the
 * manager step by step and read the effect from the player, the event's record or the manager's
 * state.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Core/Random.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/RewardRandomiser.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/SpecialEvent/tests/RecordingProfile.h"
#include "source/SpecialEvent/tests/WinStreakTesting.h"
#include "source/TQNUsers/Save/PendingEventReward.h"
#include "source/common/GameProgressHelper.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// The random answer is fixed per case, so the expected indices pin down how an answer maps to a
// reward. In oneSlot the weights add up to 4: the answers 0 and 1 fall to gold, 2 and 4 to
// fireball.
TEST(RewardRandomiser, PicksInProportionToTheWeightsOneDistinctRewardPerSlot)
{
    struct Case {
        const char* name;
        const char* settings;
        int32_t random; // what the random function answers
        std::vector<int32_t> chosen;
    };
    const char* oneSlot = R"({"requirements": [1], "rewardTiers": [
        {"rewardID": "gold", "weights": [1]}, {"rewardID": "fireball", "weights": [3]}]})";
    // The largest-total case expects index 0 for the answer 2147483647, because the lighter reward
    // is counted first whatever its place in the list: gem covers the answers up to 1, gold the
    // rest. In the case past that total the first slot adds up to just 2, yet it draws nothing
    // either, as one slot over the limit rejects the whole table. Indices count the rewards that
    // were kept, so leaving out the bundle moves gem to 0.
    const Case cases[] = {
        {"0 falls to the lighter", oneSlot, 0, {0}},
        {"1 falls to the lighter", oneSlot, 1, {0}},
        {"2 falls to the heavier", oneSlot, 2, {1}},
        {"4 falls to the heavier", oneSlot, 4, {1}},
        {"a slot that weighs nothing picks nothing, the next still picks",
         R"({"requirements": [1, 2], "rewardTiers": [{"rewardID": "gold", "weights": [0, 2]}]})", 0, {0}},
        {"more slots than rewards",
         R"({"requirements": [1, 2, 3, 4], "rewardTiers": [{"rewardID": "gold", "weights": [1, 1, 1, 1]},
            {"rewardID": "gem", "weights": [1, 1, 1, 1]}, {"rewardID": "eagleEye", "weights": [1, 1, 1, 1]}]})",
         0, {0, 1, 2}},
        {"a weight list shorter than the slots",
         R"({"requirements": [1, 2], "rewardTiers": [{"rewardID": "gold", "weights": [1]}]})", 0, {0}},
        {"a bundle is left out",
         R"({"requirements": [1], "rewardTiers": [{"rewardID": ["gold", "gem"], "weights": [5]},
            {"rewardID": "gem", "weights": [1]}]})", 0, {0}},
        {"no requirements", R"({"rewardTiers": [{"rewardID": "gold", "weights": [1]}]})", 0, {}},
        {"lists of the wrong shape read as empty",
         R"({"requirements": 3, "rewardTiers": [5, {"rewardID": "gold", "weights": "x"}]})", 0, {}},
        {"settings that are not an object", "[1, 2]", 0, {}},
        {"weights adding up to the largest total still draw",
         R"({"requirements": [1], "rewardTiers": [{"rewardID": "gold", "weights": [2147483646]},
            {"rewardID": "gem", "weights": [1]}]})", 2147483647, {0}},
        {"weights adding up past it refuse the table",
         R"({"requirements": [1, 2], "rewardTiers": [{"rewardID": "gold", "weights": [1, 2000000000]},
            {"rewardID": "gem", "weights": [1, 2000000000]}]})", 0, {}},
        {"one weight past it refuses the table",
         R"({"requirements": [1], "rewardTiers": [{"rewardID": "gold", "weights": [3000000000]}]})", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RewardRandomiser<ICollectionRewardTier> rewards(Testing::Parse(c.settings));
        // Has to start empty for each case, because Randomise adds to the list it is given.
        std::vector<int32_t> chosen;
        rewards.Randomise(chosen, [&c](int32_t) { return c.random; });
        EXPECT_EQ(chosen, c.chosen);
    }
    const RewardRandomiser<ICollectionRewardTier> rewards(Testing::Parse(oneSlot));
    EXPECT_EQ(rewards.GetRequirement(0), 1u);
    // The table has one slot and two rewards, so this index and the next lie one past the end. A
    // missing requirement reads as the largest uint32_t, a missing item as null.
    EXPECT_EQ(rewards.GetRequirement(1), 0xFFFFFFFFu);
    EXPECT_EQ(rewards.GetItem(2), nullptr);
    // Indices already chosen are never picked again.
    std::vector<int32_t> chosen = {1};
    rewards.Randomise(chosen, [](int32_t) { return 0; });
    EXPECT_EQ(chosen, (std::vector<int32_t>{1, 0}));
}

TEST(CollectionRewardTier, ReadsItsIdAmountAndRequirementUnderEitherNameAndCapsPowerUps)
{
    struct Case {
        const char* name;
        const char* tier;
        const char* rewardId;
        uint32_t amount;
        uint32_t requirement;
        uint32_t iconId;
    };
    const Case cases[] = {
        {"a power-up by its older names", R"({"Type": "fireball", "value": 3})", "fireball", 3, 0, 0x2A5BA01C},
        {"the empty id is unlimited lives", R"({"rewardID": "", "rewardAmount": 3600})", "unlimitedLives", 3600, 0,
         0x7CD56A1F},
        {"rewardID wins over Type",
         R"({"rewardID": "gold", "Type": "gem", "rewardAmount": 5, "value": 9, "requirement": 4})", "gold", 5, 4,
         0x10355F06},
        {"values of the wrong kind read as missing", R"({"rewardID": 7, "rewardAmount": "x", "requirement": -1})",
         "unlimitedLives", 0, 0, 0x7CD56A1F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json::Value settings = Testing::Parse(c.tier);
        // Type is looked at just when rewardID is absent. A rewardID of the wrong kind, such as
        // the 7 in the last case, still wins and is passed on as an empty id.
        const Json::Value& id = settings.isMember("rewardID") ? settings["rewardID"] : settings["Type"];
        std::unique_ptr<ICollectionRewardTier> tier(RewardUtils::CreateRewardTier(id.isString() ? id.asCString() : ""));
        tier->ReadSettings(settings);
        EXPECT_EQ(tier->GetRewardId(), Engine::String(c.rewardId));
        EXPECT_EQ(tier->GetAmount(), c.amount);
        EXPECT_EQ(tier->GetRequirement(), c.requirement);
        EXPECT_EQ(tier->GetIconId(), c.iconId);
    }

    // "superRainbow" is a rainbow bubble; the remote cap holds a tier read after it.
    PowerupItemRewardTier::ReadMaximumRewardedPowerups(Testing::Parse(R"({"maximumRewardedPowerups": 2})"));
    PowerupItemRewardTier read;
    read.ReadSettings(Testing::Parse(R"({"rewardID": "superRainbow", "rewardAmount": 5})"));
    EXPECT_EQ(read.GetPowerUpId(), GameProgressHelper::ePowerUp_RainbowBubble);
    EXPECT_EQ(read.GetTypeName(), Engine::String("Rainbow Bubble"));
    EXPECT_EQ(read.GetAmount(), 2u);
    PowerupItemRewardTier set;
    // The stored amount is 5 while GetAmount answers 2, so the cap is applied on the way out;
    // Grant below hands over the stored 5.
    set.Set("eagleEye", 5, 0);
    EXPECT_EQ(set.GetPowerUpId(), GameProgressHelper::ePowerUp_EagleEye);
    EXPECT_EQ(set.GetAmount(), 2u);
    {
        // Takes the profile's place for this block, so the grants are recorded instead of reaching
        // a player. Each grant is followed by its own save.
        Testing::RecordingProfile profile;
        EXPECT_TRUE(set.Grant("test"));
        EXPECT_TRUE(read.Grant("test"));
        EXPECT_EQ(profile.calls, (std::vector<std::string>{"powerup8 5", "save", "powerup7 2", "save"}))
            << "a tier built in code grants its stored amount, a tier read from the settings its capped one";
    }
    // The cap is static and would hold later tests to 2 power-ups; the largest uint32_t lifts it
    // again.
    PowerupItemRewardTier::ReadMaximumRewardedPowerups(Testing::Parse(R"({"maximumRewardedPowerups": 4294967295})"));
}

class WinStreakManagerTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. WinStreakRig dereferences the current
    // application, so one has to exist by then.
    static void SetUpTestSuite() { Content::Testing::TestApplication(); }
    // Gold, pending rewards and event records hang on the player, so a test must not start with
    // those of the test before it.
    void SetUp() override { ProgressLogic::GetInstance().ResetPlayer(); }
    void TearDown() override { ProgressLogic::GetInstance().ResetPlayer(); }
    static TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
};

// Three gold rewards, each the only one its slot can pick: slot i gives 10 × (i + 1) gold.
constexpr const char* kGoldSlots = R"({"requirements": [1, 3, 5], "rewardTiers": [
    {"rewardID": "gold", "rewardAmount": 10, "weights": [1, 0, 0]},
    {"rewardID": "gold", "rewardAmount": 20, "weights": [0, 1, 0]},
    {"rewardID": "gold", "rewardAmount": 30, "weights": [0, 0, 1]}]})";

TEST_F(WinStreakManagerTest, EachSlotIsReachedAndGrantedOnceThenTheLastSlotOnEveryWinPastIt)
{
    Testing::WinStreakRig streak(kGoldSlots);
    WinStreakManager& manager = streak.Manager();
    // The gold expected per win relies on this order, so the test stops here if the slots were
    // drawn differently.
    ASSERT_EQ(manager.GetRewardSlots(), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(manager.GetRewardTierIconIds(), (std::vector<uint32_t>{0x10355F06, 0x10355F06, 0x10355F06}));
    // Wins 1, 3 and 5 reach the three slots, 2 and 4 fall between them, and 6 and 7 repeat the 30
    // of the last slot.
    const int32_t goldPerWin[] = {10, 0, 20, 0, 30, 30, 30};
    for (int32_t win = 1; win <= 7; ++win) {
        SCOPED_TRACE("win " + std::to_string(win));
        const int32_t gold = Player().GetGold();
        const size_t pending = Player().HasPendingEventRewards() ? 1 : 0;
        streak.Record().AddWin();
        // Consuming works on what the check has just reached, hence the order. Afterwards the two
        // counters have to agree, so that no reward is left over for the next win.
        manager.CheckReachedRewards();
        manager.ConsumeRewards();
        EXPECT_EQ(Player().GetGold() - gold, goldPerWin[win - 1]);
        EXPECT_EQ(streak.Record().award_consumed, streak.Record().award_reached);
        if (pending == 0 && goldPerWin[win - 1] != 0) {
            // Stops the test when nothing is pending, since the next lines dereference the first
            // entry.
            ASSERT_TRUE(Player().HasPendingEventRewards());
            EXPECT_EQ(Player().GetFirstPendingEventReward()->type, PendingEventReward::kWinStreak);
            EXPECT_EQ(Player().GetFirstPendingEventReward()->amount, goldPerWin[win - 1]);
        }
        // Emptied after each win, so that the first pending reward looked at belongs to the
        // current win.
        while (Player().HasPendingEventRewards())
            Player().PopPendingEventReward();
    }
    // Five of the seven wins granted gold, but the two repeats of the last slot do not add to the
    // earned tiers.
    EXPECT_EQ(manager.GetEarnedRewardTiers().size(), 3u);
}

TEST_F(WinStreakManagerTest, TheSameEventDrawsTheSameSlotsWithoutTouchingTheLevelsRandomStream)
{
    // Equal weights leave several rewards open to each slot, so equal draws cannot come from
    // weights that allow a single result.
    const char* rewards = R"({"requirements": [1, 2, 3], "rewardTiers": [
        {"rewardID": "gold", "weights": [5, 5, 5]}, {"rewardID": "gem", "weights": [5, 5, 5]},
        {"rewardID": "fireball", "weights": [5, 5, 5]}, {"rewardID": "eagleEye", "weights": [5, 5, 5]}]})";
    // Notes the first number after seed 5 and then sets the seed again. If the draws below took a
    // number from std::rand, the call after them would return a later number and the comparison
    // would fail.
    std::srand(5);
    const int expected = std::rand();
    std::srand(5);
    std::vector<uint32_t> first;
    {
        // The inner block ends this rig before the next one is built, as both work on the same
        // manager and event service.
        Testing::WinStreakRig streak(rewards, 1234);
        first = streak.Manager().GetRewardSlots();
        streak.Manager().RefreshRewards();
        EXPECT_EQ(streak.Manager().GetRewardSlots(), first);
    }
    EXPECT_EQ(std::rand(), expected);
    // Without this check two empty lists would pass as equal.
    ASSERT_EQ(first.size(), 3u);
    Testing::WinStreakRig again(rewards, 1234);
    EXPECT_EQ(again.Manager().GetRewardSlots(), first);
}

TEST_F(WinStreakManagerTest, RunsOnlyWhileTheEventRunsAndThePlayerReachedItsFirstLevel)
{
    Testing::WinStreakRig streak(kGoldSlots);
    WinStreakManager& manager = streak.Manager();
    EventProperties& event = *EventService::Find()->FindEvent("Local_Win_Streak");
    // One level past what the player has reached, which has to hold the manager in state 1 until
    // the value is lowered to 1 further down.
    event.SetLevelUnlocked(int32_t(Player().GetWorldProgress().GetLevelReached(kMainMapId)) + 1);
    // The rig left the manager running. Starting again from -1 shows the states one call at a
    // time: 0, 1, 3 and then running.
    manager.SetState(-1);
    manager.Initialise();
    EXPECT_EQ(manager.GetState(), 0);
    manager.Update();
    EXPECT_EQ(manager.GetState(), 1) << "the rewards are read";
    manager.Update();
    EXPECT_EQ(manager.GetState(), 1) << "the event's first level is not reached";
    event.SetLevelUnlocked(1);
    manager.Update();
    EXPECT_EQ(manager.GetState(), 3);
    manager.Update();
    EXPECT_EQ(manager.GetState(), WinStreakManager::kStateRunning);

    streak.Record().active_levels = {4, 5, 6, 7};
    // One of the four levels comes before 5, which gives 1 / 4 = 0.25; 9 is not in the list and
    // gives -1.
    EXPECT_FLOAT_EQ(manager.GetRewardTierProgress(5), 0.25f);
    EXPECT_FLOAT_EQ(manager.GetRewardTierProgress(9), -1.0f);
    EXPECT_TRUE(manager.IsRewardTierReached(4));
    // The event is still listed but over. One Update takes the manager from running back to 3, and
    // level 4 no longer counts as reached although the record still holds it.
    event.SetState(EventProperties::kStateTimeOver);
    manager.Update();
    EXPECT_EQ(manager.GetState(), 3);
    EXPECT_FALSE(manager.IsRewardTierReached(4));
    manager.SetState(2);
    EXPECT_EQ(manager.GetState(), 3) << "2 is never kept";
}

TEST_F(WinStreakManagerTest, SettingsWithoutRewardDataKeepTheRewardsAndWithoutRandomRewardsDropThem)
{
    Testing::WinStreakRig streak(kGoldSlots);
    WinStreakManager& manager = streak.Manager();
    // An object without rewardData leaves the rig's list in force, so the refresh finds three
    // slots again.
    WinStreakManager::ReadSettings(Testing::Parse(R"({"other": 1})"));
    manager.RefreshRewards();
    EXPECT_EQ(manager.GetRewardSlots().size(), 3u);
    // Here rewardData is present but has no randomRewards, which takes the list away.
    WinStreakManager::ReadSettings(Testing::Parse(R"({"rewardData": {}})"));
    manager.RefreshRewards();
    EXPECT_TRUE(manager.GetRewardSlots().empty());
    // Without rewards the manager waits in state 0.
    manager.SetState(-1);
    manager.Initialise();
    // With rewards to read, this first Update would lead to state 1.
    manager.Update();
    EXPECT_EQ(manager.GetState(), 0);
}

} // namespace
} // namespace Kelvane::Fizzgrove
