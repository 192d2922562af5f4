// The daily bonus reward popup in the running game: which chest a reward shows, the
// fact's scroll, okay's single press, and what a headless run of the popup draws.
#include "engine/IO/tests/TempFolders.h"
#include "engine/Timeline/FlashPlayer.h"
#include "source/Questbook/DailyBonusEngine.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/DailyBonusRewardScreen.h"
#include "tools/content/ImageFiles.h"

#include <json/reader.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

constexpr uint32_t kGoldQuest = 9001;
constexpr uint32_t kFactQuest = 9002;

class DailyBonusScreensTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Fizzgrove::Testing::HasApplicationView()) << "no offscreen GL context";
        Fizzgrove::Testing::UseApplicationFolders(m_folders);
        ProgressLogic::GetInstance().ResetPlayer();
        setenv("KELVANE_REACHABILITY", "none", 1);
        m_app.reset(new FGApplication());
        m_app->Initialise();
        Settle();
        Json::Value quests;
        Json::Reader().parse(R"([
            {"Name": "Gold50", "Hash": 9001, "Difficulty": "Free", "AvailableReward": {"Type": "gold", "Value": 50}},
            {"Name": "Fact1", "Hash": 9002, "Difficulty": "Free",
             "AvailableReward": {"Type": "fact", "StringValue": "fact_1", "Value": 1}}])",
                             quests);
        m_app->GetComponent<Questbook::QuestbookDailyRewards>()->ReadJson(quests);
        Json::Value tiers;
        Json::Reader().parse(R"({"daily_bonus": {"reward_tiers": {"gold": "bronze"}}})", tiers);
        m_app->GetComponent<DailyBonusEngine>()->ReadSettings(tiers);
    }
    void TearDown() override
    {
        m_app.reset();
        unsetenv("KELVANE_REACHABILITY");
    }
    void Settle()
    {
        for (int frame = 0; !Hud::GetInstance().CanShowScreen() && frame < 600; ++frame)
            m_app->Update(16.0f);
    }
    void Frames(int _count)
    {
        for (int frame = 0; frame < _count; ++frame)
            m_app->Update(16.0f);
    }
    // The popup over the day whose quest is _hash, its layout built and slid in.
    DailyBonusRewardScreen* Show(uint32_t _hash)
    {
        DailyBonusModel& bonus = ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus();
        bonus.encounteredQuests = {_hash};
        bonus.currentQuestIndex = bonus.consumedIndex = 0;
        auto* screen = Hud::GetInstance().ShowPopup<DailyBonusRewardScreen>();
        EXPECT_NE(screen, nullptr);
        for (int frame = 0; screen && !screen->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        Settle();
        return screen;
    }
    static bool Plays(Engine::FlashPlayerNode* _node, uint32_t _asset)
    {
        return _node != nullptr && _node->GetPlayer() != nullptr
            && _node->GetPlayer()->GetData() == GetLoadedTimeline(_asset);
    }

    Engine::Testing::TempFolders m_folders;
    std::unique_ptr<FGApplication> m_app;
};

TEST_F(DailyBonusScreensTest, AGoldRewardOfTheBronzeTierOpensTheBronzeChestAndOkayClosesOnce)
{
    DailyBonusRewardScreen* screen = Show(kGoldQuest);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Plays(screen->GetChest(), DailyBonusRewardScreen::kChestBronze));
    EXPECT_EQ(screen->GetFactIntro(), nullptr);
    Button* okay = screen->GetOkayButton();
    ASSERT_NE(okay, nullptr);
    Frames(60);
    ASSERT_TRUE(okay->IsTouchEnabled()) << "the chest has opened";
    okay->m_clickSignal.Emit(okay->GetName());
    EXPECT_FALSE(okay->IsTouchEnabled()) << "a second press is impossible";
    Settle();
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen);
}

TEST_F(DailyBonusScreensTest, AFactShowsNoChestAndOkayClosesTheScrollBeforeThePopup)
{
    // The map, which opens the popup, has its pack with the scroll in.
    ASSERT_TRUE(GameHelper::LoadResourcePack(14));
    DailyBonusRewardScreen* screen = Show(kFactQuest);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetChest(), nullptr);
    ASSERT_TRUE(Plays(screen->GetFactIntro(), DailyBonusRewardScreen::kFactIntro));
    for (int frame = 0; screen->GetFactText() == nullptr && frame < 300; ++frame)
        m_app->Update(16.0f);
    TextLabel* text = screen->GetFactText();
    ASSERT_NE(text, nullptr) << "the scroll has opened";
    EXPECT_EQ(text->GetColour().a, 0);
    Frames(25); // 400 ms
    EXPECT_EQ(text->GetColour().a, 255);
    Button* okay = screen->GetOkayButton();
    ASSERT_TRUE(okay->IsTouchEnabled());
    okay->m_clickSignal.Emit(okay->GetName());
    EXPECT_TRUE(Plays(screen->GetScrollClosing(), DailyBonusRewardScreen::kScrollClosing));
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), screen) << "the scroll closes first";
    for (int frame = 0; Hud::GetInstance().GetTopScreen() == screen && frame < 300; ++frame)
        m_app->Update(16.0f);
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen);
}

TEST_F(DailyBonusScreensTest, AFactWithoutItsScrollArtStillLetsThePlayerOn)
{
    DailyBonusRewardScreen* screen = Show(kFactQuest);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(GetLoadedTimeline(DailyBonusRewardScreen::kScroll), nullptr) << "this case needs the map pack out";
    Button* okay = screen->GetOkayButton();
    ASSERT_NE(okay, nullptr);
    Frames(60);
    ASSERT_TRUE(okay->IsTouchEnabled());
    okay->m_clickSignal.Emit(okay->GetName());
    for (int frame = 0; Hud::GetInstance().GetTopScreen() == screen && frame < 300; ++frame)
        m_app->Update(16.0f);
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen);
}

TEST(DailyBonusScreensHeadless, ARunOfThePopupDrawsItsChestAndOkay)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen DailyBonusRewardScreen --frames 150", image));
    const auto at = [&](int _x, int _y) {
        const uint8_t* p = image.At(uint32_t(_x), uint32_t(_y));
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // A fresh profile's first day: its chest in the middle of the purple panel, "OK" below.
    const auto chest = at(320, 460);
    const auto panel = at(150, 460);
    EXPECT_GT(chest[1], chest[0] + 40) << "the chest's placeholder art";
    EXPECT_GT(panel[2], panel[1]) << "the panel beside it";
    int darkest = 3 * 255;
    for (int x = 290; x < 350; ++x) {
        const auto p = at(x, 745);
        darkest = std::min(darkest, p[0] + p[1] + p[2]);
    }
    EXPECT_LT(darkest, 200) << "the okay label";
}

} // namespace
