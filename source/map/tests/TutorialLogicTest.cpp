// The world map's popup choice on a fresh profile, offline: the startup tutorials in
// their order, the reward screen, pending event rewards, and what stays for later.
#include "source/map/TutorialLogic.h"

#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

class TutorialLogicTest : public ::testing::Test {
protected:
    TutorialLogicTest()
    {
        logic.ResetPlayer();
        logic.GetScreenFlags().fill(0);
        Hud::GetInstance().SetStartupFlag(true);
    }
    ~TutorialLogicTest() override
    {
        logic.ResetPlayer();
        logic.GetScreenFlags().fill(0);
        Hud::GetInstance().SetStartupFlag(true);
    }
    TQNPlayer& Player() { return *logic.GetPlayer(); }
    void Reach(uint32_t _level)
    {
        Player().GetWorldProgress().SetLevelLocked(kMainMapId, _level, false);
        ASSERT_EQ(Player().GetWorldProgress().GetLevelReached(kMainMapId), _level);
    }
    int32_t Select() { return logic.GetTutorialLogic().SelectMapPopup(); }
    bool Startup() const { return Hud::GetInstance().IsStartupFlagSet(); }

    Engine::Testing::TempFolders folders;
    ProgressLogic& logic = ProgressLogic::GetInstance();
};

TEST_F(TutorialLogicTest, AReturningPlayerIsWelcomedOnceThenTheBoostersComeOnLaterLaunches)
{
    Player().IncrementSessionCount();
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_JoinedTheFlock);
    EXPECT_FALSE(Startup());
    EXPECT_TRUE(Player().IsOneTimeTutorialSeen(44));
    EXPECT_EQ(Select(), 0) << "nothing else until the next launch";

    // Level 25 without either booster: the third booster first, the aim booster a launch later.
    Reach(25);
    const uint32_t crushers = Player().GetPowerups().GetPowerupCount(5);
    Hud::GetInstance().SetStartupFlag(true);
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_ThirdBoost);
    EXPECT_FALSE(Startup());
    EXPECT_TRUE(Player().IsOneTimeTutorialSeen(32));
    EXPECT_TRUE(Player().IsOneTimeTutorialSeen(54)) << "marked as a pair";
    EXPECT_EQ(Player().GetPowerups().GetPowerupCount(5), crushers) << "no setting, no gift";
    Hud::GetInstance().SetStartupFlag(true);
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_EagleEye);
    EXPECT_TRUE(Player().IsOneTimeTutorialSeen(52));

    // Both seen and offline: the daily step waits for a connection and keeps the flag.
    Hud::GetInstance().SetStartupFlag(true);
    EXPECT_EQ(Select(), 0);
    EXPECT_TRUE(Startup());
}

TEST_F(TutorialLogicTest, AFirstLaunchOnlySetsTheWelcomeMarkAndLevelTwentyGetsTheAimBooster)
{
    ASSERT_EQ(Player().GetSessionCount(), 0);
    Reach(20);
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_EagleEye);
    EXPECT_TRUE(Player().IsOneTimeTutorialSeen(44));
    EXPECT_FALSE(Player().IsOneTimeTutorialSeen(32));
}

TEST_F(TutorialLogicTest, ARewardWaitingAndPendingEventRewardsComeAfterTheStartupChecks)
{
    Player().MarkOneTimeTutorialSeen(44);
    Hud::GetInstance().SetStartupFlag(false);
    EXPECT_EQ(Select(), 0);
    Player().AddPendingEventReward(1, "gold", 10, 0);
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_EventReward);
    logic.GetScreenFlags()[TutorialLogic::kRewardScreenFlag] = 1;
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_Reward);
}

} // namespace
} // namespace Kelvane::Fizzgrove
