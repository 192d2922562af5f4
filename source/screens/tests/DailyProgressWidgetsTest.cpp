/*
 * Tests the day cells of the daily bonus calendar and the quest panel shown with them. The fixture
 * puts a reward book, a bonus engine and a player's bonus state in place, and Refresh then turns a
 * zero-based day into a tick or a prize picture plus a day number on a plain dialog. The cases
 * change the bonus state and refresh the same cell again, so they also check that old marks are
 * taken away. The quest panel is tested apart from the fixture, through the geometry and
 * visibility of its bar.
 */
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/Widgets/DailyProgressWidgets.h"

#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/Questbook/DailyBonusEngine.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/Widgets/DailyBonusQuestWidget.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;

using Engine::Vec2;

// A week of rewards: gold (silver tier), a fact, lives (bronze), a boost of no
// tier, and a day whose quest is missing from the book; today is day 3, claimed.
class DailyProgressWidgetsTest : public ::testing::Test {
public:
    DailyProgressWidgetsTest()
    {
        auto* book = new Questbook::QuestbookDailyRewards();
        // Only hashes 101 to 104 exist in the book; the bonus state below refers to quests by
        // these numbers.
        book->ReadJson(Parse(R"([
            {"Name": "d1", "Hash": 101, "Difficulty": "Free", "AvailableReward": {"Type": "gold", "StringValue": "gold", "Value": 10}},
            {"Name": "d2", "Hash": 102, "Difficulty": "Free", "AvailableReward": {"Type": "fact", "StringValue": "fact", "Value": 1}},
            {"Name": "d3", "Hash": 103, "Difficulty": "Free", "AvailableReward": {"Type": "lives", "StringValue": "lives", "Value": 2}},
            {"Name": "d4", "Hash": 104, "Difficulty": "Free", "AvailableReward": {"Type": "boost", "StringValue": "boost", "Value": 1}}])"));
        application.AddComponent(book);
        auto* engine = new DailyBonusEngine();
        // "Silver" has a capital while "bronze" has none, and both are to be recognised. "plain"
        // names no tier, and "fact" has no entry at all.
        engine->ReadSettings(Parse(R"({"daily_bonus": {"reward_tiers": {"gold": "Silver", "lives": "bronze", "boost": "plain"}}})"));
        application.AddComponent(engine);

        DailyBonusModel& bonus = ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus();
        // The indices count from 0, so 3 is the fourth day. Being equal, the two say that today's
        // reward has been taken.
        bonus.currentQuestIndex = 3;
        bonus.consumedIndex = 3;
        // The position in this list is the day: day 4 finds 101 (gold), 5 finds 102, 6 finds 103
        // and 7 finds 104. Day 8 finds 999, which the book lacks, and day 9 lies past the end.
        bonus.encounteredQuests = {101, 101, 101, 101, 101, 102, 103, 104, 999};

        cell = new Dialog("cell");
        cell->AddWidget(new Image("prize_image", Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f), 0, Vec2(0.0f, 0.0f), false,
                                  false, false));
        cell->AddWidget(new Image("tick", Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f), 0, Vec2(0.0f, 0.0f), false, false,
                                  false));
        cell->AddWidget(new TextLabel("text_day", "", 0u, TextLabel::kCentre));
    }
    // Runs before the members are destroyed, so the player is reset while the application and the
    // folders still exist.
    ~DailyProgressWidgetsTest() override { ProgressLogic::GetInstance().ResetPlayer(); }

    Engine::Testing::TempFolders folders;
    // Declared after the folders and before the cell: members are destroyed in reverse, so the
    // cell goes first, then the application, then the folders.
    Engine::Testing::WindowlessApplication application{Engine::String("daily rewards test")};
    Engine::SharedPtr<Dialog> cell;
};

TEST_F(DailyProgressWidgetsTest, PastAndClaimedDaysTickTheRestShowTheirPrize)
{
    struct Case {
        int32_t day;
        bool tick;
        uint32_t prize; // 0: no prize shown
    };
    const Case cases[] = {
        {0, true, 0},           {2, true, 0},           {3, true, 0}, // day 3 was claimed today
        {4, false, 0x894F243A}, {5, false, 0x4575D500}, {6, false, 0xFB650167},
        {7, false, 0xBDC8856D}, {8, false, 0}, // its quest is not in the book: logged, no prize
        {9, false, 0},          // past the cycle's list
    };
    auto widgets = Engine::SharedPtr<DailyProgressWidgets>(new DailyProgressWidgets());
    for (const Case& c : cases) {
        // One cell serves all the days, so each Refresh must set the tick and the prize either
        // way. Going from day 3 to day 4, for example, it has to take the tick off and bring the
        // prize back.
        widgets->Refresh(cell.Get(), c.day);
        auto* prize = static_cast<Image*>(cell->FindWidget("prize_image"));
        auto* text = static_cast<TextLabel*>(cell->FindWidget("text_day"));
        EXPECT_EQ(cell->FindWidget("tick")->IsVisible(), c.tick) << "day " << c.day;
        EXPECT_EQ(prize->IsVisible(), c.prize != 0) << "day " << c.day;
        // The texture is compared only where a prize is expected; a hidden image may keep its
        // previous one.
        if (c.prize != 0)
            EXPECT_EQ(prize->GetDrawer()->GetTextureId(), c.prize) << "day " << c.day;
        EXPECT_TRUE(text->IsVisible());
        // The label counts from 1: day 0 reads "1".
        EXPECT_EQ(std::string(text->GetText().CStr()), std::to_string(c.day + 1));
    }
}

TEST_F(DailyProgressWidgetsTest, TheLastClaimedDayTicksEvenAfterTheCurrentDay)
{
    // Today stays at 3, so the last claimed day lies ahead of it.
    ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus().consumedIndex = 5;
    auto widgets = Engine::SharedPtr<DailyProgressWidgets>(new DailyProgressWidgets());
    widgets->Refresh(cell.Get(), 5);
    EXPECT_TRUE(cell->FindWidget("tick")->IsVisible());
    EXPECT_FALSE(cell->FindWidget("prize_image")->IsVisible());
    // Day 4 lies before the claimed 5 but after today's 3, and it gets no tick. So the tick is for
    // days before today or the claimed day itself, not for everything up to the claimed index.
    widgets->Refresh(cell.Get(), 4);
    EXPECT_FALSE(cell->FindWidget("tick")->IsVisible());
}

TEST_F(DailyProgressWidgetsTest, TheLastDayShowsItsNumberWhileItIsStillAhead)
{
    // The shared cell has no such label; it is added here because only the last day uses it.
    cell->AddWidget(new TextLabel("text_last_day", "", 0u, TextLabel::kCentre));
    auto* lastDay = static_cast<TextLabel*>(cell->FindWidget("text_last_day"));
    DailyBonusModel& bonus = ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus();
    // Held through the base type, so the last day's behaviour has to be reached by virtual
    // dispatch.
    auto widgets = Engine::SharedPtr<DailyProgressWidgets>(new FinalDayProgressWidgets());
    bonus.consumedIndex = 5; // six days done
    bonus.currentQuestIndex = 5;
    // Day 6 is one past the claimed 5, so it is still ahead. Its quest is 103, the lives reward,
    // which has a prize to show.
    widgets->Refresh(cell.Get(), 6);
    EXPECT_TRUE(lastDay->IsVisible());
    EXPECT_EQ(std::string(lastDay->GetText().CStr()), "7");
    EXPECT_EQ(cell->FindWidget("prize_image")->IsVisible(), true) << "the day's prize as any other day";
    // Only the claimed index moves on; today stays at 5, so the tick comes from the claim alone.
    bonus.consumedIndex = 6; // all seven
    widgets->Refresh(cell.Get(), 6);
    EXPECT_FALSE(lastDay->IsVisible());
    EXPECT_TRUE(cell->FindWidget("tick")->IsVisible());
}

TEST_F(DailyProgressWidgetsTest, ACellWithoutItsPartsIsLeftAlone)
{
    Engine::SharedPtr<Dialog> bare(new Dialog("bare"));
    auto widgets = Engine::SharedPtr<DailyProgressWidgets>(new DailyProgressWidgets());
    // Day 4 takes the path that would show a prize and day 1 the one that would tick. Neither
    // widget exists, and getting through without a crash is the whole check.
    widgets->Refresh(bare.Get(), 4);
    widgets->Refresh(bare.Get(), 1);
    // The last day's cell without its label behaves as an ordinary day's.
    auto last = Engine::SharedPtr<DailyProgressWidgets>(new FinalDayProgressWidgets());
    last->Refresh(bare.Get(), 6);
    // Day 7 is the boost, whose prize shows as usual although the cell has no "text_last_day".
    last->Refresh(cell.Get(), 7);
    EXPECT_FALSE(cell->FindWidget("tick")->IsVisible());
    EXPECT_TRUE(cell->FindWidget("prize_image")->IsVisible());
}

// The quest panel of the daily bonus screen over a face with a 200-wide bar.
Engine::SharedPtr<DailyBonusQuestWidget> MakeQuestPanel()
{
    auto* face = new Dialog("quest_widget_comp");
    face->AddWidget(new Image("quest_icon", Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f), 0, Vec2(40.0f, 40.0f), false, false,
                              false));
    face->AddWidget(new TextLabel("quest_title", "", 0u, TextLabel::kCentre));
    face->AddWidget(new TextLabel("progress_amount", "", 0u, TextLabel::kCentre));
    // Frame, container and bar share one place and one size, so the full bar is as wide as its
    // container: 200.
    for (const char* part : {"progress_frame", "progress_container", "progress_bar"})
        face->AddWidget(new Image(part, Vec2(250.0f, 80.0f), Vec2(1.0f, 1.0f), 0, Vec2(200.0f, 16.0f), false, false,
                                  false));
    return Engine::SharedPtr<DailyBonusQuestWidget>(new DailyBonusQuestWidget("quest_widget_real", Vec2(0, 0), face));
}

TEST(DailyBonusQuestWidget, HalfABarKeepsItsLeftEdgeAndAFinishedOrSocialQuestShowsNone)
{
    Engine::SharedPtr<DailyBonusQuestWidget> panel = MakeQuestPanel();
    // The layout's image of that name is gone from the panel once it is built; from then on the
    // bar is reached through GetBar.
    EXPECT_EQ(panel->FindWidget("progress_bar"), nullptr) << "the bar takes its place";
    Image* bar = panel->GetBar();
    ASSERT_NE(bar, nullptr);
    panel->SetQuest("Pop5", "Pop five pigs", "2/4", "", 0.5f, false);
    // Half of 200 is 100. A full bar centred at 0 begins at -100, and one of 100 centred at -50
    // begins there too, so the left edge stays put.
    EXPECT_EQ(bar->GetSize().x, 100.0f);
    EXPECT_EQ(bar->GetTransform()->GetPosition().x, -50.0f);
    EXPECT_EQ(panel->GetTextLabel("progress_amount")->GetText(), "2/4");
    EXPECT_EQ(panel->GetTextLabel("quest_title")->GetText(), "Pop five pigs");
    EXPECT_TRUE(bar->IsVisible());

    struct Case {
        float fraction;
        bool social;
    };
    // One case is finished but not social, the other social but only a fifth done, so each reason
    // to hide the bar is tested by itself.
    for (const Case c : {Case{1.0f, false}, Case{0.2f, true}}) {
        // A new panel for each case, so nothing hidden by the previous one can make this one pass.
        Engine::SharedPtr<DailyBonusQuestWidget> done = MakeQuestPanel();
        done->SetQuest("q", "t", "1/5", "", c.fraction, c.social);
        EXPECT_FALSE(done->GetBar()->IsVisible()) << c.fraction;
        EXPECT_FALSE(done->FindWidget("progress_amount")->IsVisible()) << c.fraction;
        EXPECT_FALSE(done->FindWidget("progress_frame")->IsVisible()) << c.fraction;
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
