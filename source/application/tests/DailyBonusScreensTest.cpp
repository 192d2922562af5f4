// The daily bonus screen and its reward popup in the running game: the claim and
// its single grant, the map button, which chest a reward shows, the fact's scroll,
// okay's single press, and what headless runs of the screens draw; and the daily
// challenge rows over the shipped row layout.
#include "engine/Drawers/TextureDrawer.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Timeline/FlashPlayer.h"
#include "source/DailyChallenges/DailyChallengesSaveData.h"
#include "source/Questbook/DailyBonusEngine.h"
#include "source/Questbook/IconMap.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/MysteryBoxAnimationScreen.h"
#include "source/game/hud/QuestProgressController.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/DailyChallengeScreen/DailyQuestWidget.h"
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/DailyBonusRewardScreen.h"
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/DailyBonusScreen.h"
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/Widgets/DailyBonusQuestWidget.h"
#include "source/screens/Map/MapScreen.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// These hashes tie the tests to the quests that SetUp reads: the tests place them in the model's
// encounteredQuests, so a changed number has to change in SetUp's JSON too.
constexpr uint32_t kGoldQuest = 9001;
constexpr uint32_t kFactQuest = 9002;
constexpr uint32_t kLevelQuest = 9003;

// Each test runs against the game that SetUp starts, with the same three quests in its book. The
// helpers write the player's DailyBonusModel first and then open a popup over it, so a test picks
// its case by the hashes and the two indices alone. Opening a screen before the model is written
// would show whatever day the profile held.
class DailyBonusScreensTest : public Fizzgrove::Testing::RunningGameTest {
protected:
    void SetUp() override
    {
        RunningGameTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would go on with a game that was not set up.
        if (HasFatalFailure())
            return;
        Start("none");
        Json::Value quests;
        // The first two quests have no Functions, so their days ask nothing of the player. Stars3
        // has one with a requirement of 3, which makes it the unfinished task of the claim test.
        Json::Reader().parse(R"([
            {"Name": "Gold50", "Hash": 9001, "Difficulty": "Free", "AvailableReward": {"Type": "gold", "Value": 50}},
            {"Name": "Fact1", "Hash": 9002, "Difficulty": "Free",
             "AvailableReward": {"Type": "fact", "StringValue": "fact_1", "Value": 1}},
            {"Name": "Stars3", "Hash": 9003, "Difficulty": "Hard", "Title": "Earn three stars",
             "Functions": [{"Name": "NumStars", "Type": "number", "FunctionOperator": 3, "Requirement": {"Value": 3}}],
             "AvailableReward": {"Type": "gold", "Value": 20}}])",
                             quests);
        // The components belong to the running game, so this has to follow Start.
        m_app->GetComponent<Questbook::QuestbookDailyRewards>()->ReadJson(quests);
        Json::Value tiers;
        // Gold is mapped to the bronze tier, which is why the gold test expects kChestBronze.
        // Facts have no entry here.
        Json::Reader().parse(R"({"daily_bonus": {"reward_tiers": {"gold": "bronze"}}})", tiers);
        m_app->GetComponent<DailyBonusEngine>()->ReadSettings(tiers);
    }
    // The popup over the day whose quest is _hash, its layout built and slid in.
    DailyBonusRewardScreen* Show(uint32_t _hash)
    {
        // Both indices are set to 0: the current day counts as claimed already, the state a claim
        // leaves behind when it opens this popup.
        DailyBonusModel& bonus = ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus();
        bonus.encounteredQuests = {_hash};
        bonus.currentQuestIndex = bonus.consumedIndex = 0;
        auto* screen = Hud::GetInstance().ShowPopup<DailyBonusRewardScreen>();
        EXPECT_NE(screen, nullptr);
        // The layout binds some frames after the popup is shown. The wait ends after 600 frames of
        // 16 ms, 9.6 s of game time, so a layout that never binds cannot hang the run. The null
        // test is needed because EXPECT_NE above does not stop the function.
        for (int frame = 0; screen && !screen->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        Settle();
        return screen;
    }
    // The daily bonus screen over day _day of the cycle _hashes, nothing claimed today.
    DailyBonusScreen* ShowBonus(std::vector<uint32_t> _hashes, int32_t _day)
    {
        // A day waits when consumedIndex is behind currentQuestIndex. Day 0 gives -1, nothing
        // claimed yet; day 6 gives 5, six days claimed and the seventh open.
        DailyBonusModel& bonus = ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus();
        bonus.encounteredQuests = std::move(_hashes);
        bonus.currentQuestIndex = _day;
        bonus.consumedIndex = _day - 1;
        auto* screen = Hud::GetInstance().ShowPopup<DailyBonusScreen>();
        EXPECT_NE(screen, nullptr);
        for (int frame = 0; screen && !screen->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        Settle();
        return screen;
    }
    // Looks inside the layout's "content" dialog and gives null when either the dialog or the
    // widget is absent. The screen's layout must be bound before this is called.
    static Widget* Content(DailyBonusScreen* _screen, const char* _name)
    {
        auto* content = dynamic_cast<Dialog*>(_screen->GetLayout()->FindWidget("content"));
        return content != nullptr ? content->FindWidget(_name) : nullptr;
    }
    // Compares the node's data with the loaded timeline by pointer, so an equal copy would not
    // count. A null node gives false, which lets callers pass a getter's result straight in.
    static bool Plays(Engine::FlashPlayerNode* _node, uint32_t _asset)
    {
        return _node != nullptr && _node->GetPlayer() != nullptr
            && _node->GetPlayer()->GetData() == GetLoadedTimeline(_asset);
    }

};

TEST_F(DailyBonusScreensTest, AGoldRewardOfTheBronzeTierOpensTheBronzeChestAndOkayClosesOnce)
{
    DailyBonusRewardScreen* screen = Show(kGoldQuest);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Plays(screen->GetChest(), DailyBonusRewardScreen::kChestBronze));
    EXPECT_EQ(screen->GetFactIntro(), nullptr);
    // The amount is a label inside the chest's own timeline, so it is searched for among the
    // chest's descendants and not in the layout.
    auto* amount = dynamic_cast<TextLabel*>(screen->GetChest()->FindDescendant("pos"));
    ASSERT_NE(amount, nullptr);
    EXPECT_GT(amount->MeasureText().x, 0.0f) << "the amount is drawn in a font the game has";
    Button* okay = screen->GetOkayButton();
    ASSERT_NE(okay, nullptr);
    // 60 frames of 16 ms are 960 ms, the time allowed for the chest to open and okay to accept
    // touches.
    Frames(60);
    ASSERT_TRUE(okay->IsTouchEnabled()) << "the chest has opened";
    // Emitting the signal runs the button's handler directly, without a touch. The next check
    // comes before another frame, so it is the handler itself that must disable the button.
    okay->m_clickSignal.Emit(okay->GetName());
    EXPECT_FALSE(okay->IsTouchEnabled()) << "a second press is impossible";
    Settle();
    // Only the address is compared: the popup may be gone by now, so screen must not be
    // dereferenced after this point.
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
    // The fact's label does not exist until the scroll has opened. The loop stops on the first
    // frame that has it, at most 4.8 s on, so that the fade can be seen from its start.
    for (int frame = 0; screen->GetFactText() == nullptr && frame < 300; ++frame)
        m_app->Update(16.0f);
    TextLabel* text = screen->GetFactText();
    ASSERT_NE(text, nullptr) << "the scroll has opened";
    EXPECT_GT(text->MeasureText().x, 0.0f) << "the fact is drawn in a font the game has";
    // The text starts fully transparent and reaches alpha 255 within the 25 frames below. Running
    // frames before this check would miss the zero.
    EXPECT_EQ(text->GetColour().a, 0);
    Frames(25); // 400 ms
    EXPECT_EQ(text->GetColour().a, 255);
    Button* okay = screen->GetOkayButton();
    ASSERT_TRUE(okay->IsTouchEnabled());
    okay->m_clickSignal.Emit(okay->GetName());
    EXPECT_TRUE(Plays(screen->GetScrollClosing(), DailyBonusRewardScreen::kScrollClosing));
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), screen) << "the scroll closes first";
    // The closing scroll needs time to play, so the test waits until another screen is on top and
    // does not count on a fixed length.
    for (int frame = 0; Hud::GetInstance().GetTopScreen() == screen && frame < 300; ++frame)
        m_app->Update(16.0f);
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen);
}

TEST_F(DailyBonusScreensTest, AFactWithoutItsScrollArtStillLetsThePlayerOn)
{
    DailyBonusRewardScreen* screen = Show(kFactQuest);
    ASSERT_NE(screen, nullptr);
    // With the scroll's timeline loaded the test would pass along the ordinary path and prove
    // nothing, so it stops here if an earlier load left the pack in.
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

TEST_F(DailyBonusScreensTest, ClaimingGrantsTheDayOnceSavesItAndLocksTheButton)
{
    // A cycle of two days still gets seven day cells, as the count below shows.
    DailyBonusScreen* screen = ShowBonus({kGoldQuest, kFactQuest}, 0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetDayWidgetCount(), 7u);
    // The label counts from one: index 0 reads "DAY 1", and index 6 in the next test reads "DAY
    // 7".
    EXPECT_EQ(static_cast<TextLabel*>(Content(screen, "day_label"))->GetText(), "DAY 1");
    Button* claim = screen->GetClaimButton();
    ASSERT_NE(claim, nullptr);
    EXPECT_TRUE(claim->IsVisible());
    EXPECT_FALSE(screen->GetLockedButton()->IsVisible());
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // The gold is read before the claim because the profile may start with some; the checks
    // compare against this amount plus 50.
    const int32_t gold = player->GetGold();
    claim->m_clickSignal.Emit(claim->GetName());
    // No frame runs between the two presses, so the popup cannot shield the button. A second grant
    // would show as gold + 100.
    claim->m_clickSignal.Emit(claim->GetName()); // before the popup covers it
    EXPECT_EQ(player->GetGold(), gold + 50) << "one grant for one day";
    EXPECT_EQ(player->GetDailyBonus().consumedIndex, 0);
    Settle();
    EXPECT_NE(dynamic_cast<DailyBonusRewardScreen*>(Hud::GetInstance().GetTopScreen()), nullptr);
    // The save file holds the claim: a profile read from it again has it.
    ProgressLogic::GetInstance().ResetPlayer();
    // The player is fetched anew, as the pointer taken earlier belongs to the profile before the
    // reset.
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus().consumedIndex, 0);
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetGold(), gold + 50);
}

TEST_F(DailyBonusScreensTest, TheLastDayOfAClaimedCycleShowsTheLockedButton)
{
    // Hash 9 is none of SetUp's quests; it fills the six days already claimed, and only the
    // seventh day's quest matters here.
    DailyBonusScreen* screen = ShowBonus({9, 9, 9, 9, 9, 9, kGoldQuest}, 6);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(static_cast<TextLabel*>(Content(screen, "day_label"))->GetText(), "DAY 7");
    // The seventh cell is the final day's: its number stands while the day is ahead.
    const auto lastDay = [&] {
        // The lambda captures screen by reference, so after the reassignment below it looks in the
        // second screen.
        Widget* cell = Content(screen, "day_7");
        return cell != nullptr ? dynamic_cast<TextLabel*>(cell->FindDescendant("text_last_day")) : nullptr;
    };
    ASSERT_NE(lastDay(), nullptr);
    EXPECT_TRUE(lastDay()->IsVisible());
    EXPECT_EQ(lastDay()->GetText(), "7");
    Hud::GetInstance().PopScreen();
    Settle();
    // With consumedIndex equal to currentQuestIndex, both 6, nothing is left to claim.
    ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus().consumedIndex = 6;
    // ShowBonus would put consumedIndex back to 5 and reopen the day, so the screen is shown and
    // waited for by hand.
    screen = Hud::GetInstance().ShowPopup<DailyBonusScreen>();
    for (int frame = 0; screen && !screen->IsLayoutBound() && frame < 600; ++frame)
        m_app->Update(16.0f);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->GetClaimButton()->IsVisible());
    EXPECT_TRUE(screen->GetLockedButton()->IsVisible());
    ASSERT_NE(lastDay(), nullptr);
    EXPECT_FALSE(lastDay()->IsVisible()) << "the last day is done";
    // A day done shows the tick mark, not the prize's coin.
    auto* tick = dynamic_cast<Image*>(Content(screen, "day_1")->FindDescendant("tick"));
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(tick->IsVisible());
    EXPECT_EQ(tick->GetDrawer()->GetTextureId(), 0x93A10009u);
}

TEST_F(DailyBonusScreensTest, AFactDayShowsItsDescriptionAndAQuestDayItsPanel)
{
    DailyBonusScreen* screen = ShowBonus({kFactQuest}, 0);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Content(screen, "description_01")->IsVisible());
    EXPECT_EQ(screen->GetQuestWidget(), nullptr);
    Hud::GetInstance().PopScreen();
    Settle();

    screen = ShowBonus({kLevelQuest}, 0);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(Content(screen, "description_01")->IsVisible());
    DailyBonusQuestWidget* panel = screen->GetQuestWidget();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetQuestName(), "Stars3");
    // The total comes from the quest's Requirement value of 3, and no stars have been earned yet.
    EXPECT_EQ(panel->GetTextLabel("progress_amount")->GetText(), "0/3");
    EXPECT_EQ(panel->GetTextLabel("quest_title")->GetText(), "Earn three stars");
    EXPECT_FALSE(panel->GetTextLabel("reward_amount")->IsVisible()) << "a task's icon is the task's, not the reward's";
    // Not finished: the claim does nothing.
    const int32_t gold = ProgressLogic::GetInstance().GetPlayer()->GetGold();
    // Claim is called directly, so the refusal must come from the method and not from a hidden or
    // disabled button.
    screen->Claim("button_purchaseLives1");
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetGold(), gold);
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus().consumedIndex, -1);
    Hud::GetInstance().PopScreen();
    Settle();

    // A day with nothing to do shows what claiming it gives.
    screen = ShowBonus({kGoldQuest}, 0);
    ASSERT_NE(screen, nullptr);
    panel = screen->GetQuestWidget();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetTextLabel("reward_amount")->IsVisible());
    EXPECT_EQ(panel->GetTextLabel("reward_amount")->GetText(), "x50");
    auto* icon = dynamic_cast<Image*>(panel->FindWidget("quest_icon"));
    ASSERT_NE(icon, nullptr);
    // The expected icon is asked of the IconMap, so the test holds if the gold icon's id changes.
    EXPECT_EQ(icon->GetDrawer()->GetTextureId(), m_app->GetComponent<Questbook::IconMap>()->GetRewardIcon("gold"));
}

TEST_F(DailyBonusScreensTest, TheMapShowsTheBonusButtonWhileADayWaitsAndItsPressOpensTheShippedBonus)
{
    Json::Value toggles;
    Json::Reader().parse(R"({"toggles": {"daily_bonus": true}})", toggles);
    m_app->GetComponent<DailyBonusEngine>()->ReadSettings(toggles);
    DailyBonusModel& bonus = ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus();
    bonus.encounteredQuests = {kGoldQuest};
    bonus.currentQuestIndex = 0;
    // Index -1 against a current day of 0 means the first day waits, which together with the
    // toggle makes the button due.
    bonus.consumedIndex = -1;
    Hud& hud = Hud::GetInstance();
    hud.Enable();
    // An earlier test may have left the map's packs loaded. Unloading them makes the button really
    // wait for its pack, which the checks below rely on.
    GameHelper::UnloadMapPacks();
    ASSERT_NE(hud.ShowScreen<MapScreen>(), nullptr);
    Button* button = hud.GetDailyBonusButton();
    ASSERT_NE(button, nullptr);
    // The button's face draws from the map's pack: it shows only once the map has loaded it.
    for (int frame = 0; frame < 600 && !button->IsVisible(); ++frame)
        m_app->Update(16.0f);
    ASSERT_TRUE(button->IsVisible());
    EXPECT_TRUE(GameHelper::IsResourcePackLoaded(GameHelper::eResourcePack_Map));
    Settle();
    // The bonus' content ships with the game: offline too the press opens the bonus.
    button->m_clickSignal.Emit(button->GetName());
    Settle();
    auto* shown = dynamic_cast<DailyBonusScreen*>(hud.GetTopScreen());
    ASSERT_NE(shown, nullptr);
    for (int frame = 0; !shown->IsLayoutBound() && frame < 600; ++frame)
        m_app->Update(16.0f);
    ASSERT_TRUE(shown->IsLayoutBound());
    shown->OnBack("");
    Settle();
    ASSERT_NE(dynamic_cast<MapScreen*>(hud.GetTopScreen()), nullptr) << "closing leads back to the map";
    // The HUD is told to work out its buttons again at once, so the result reflects the model as
    // it stands now.
    hud.UpdateForCurrentScreen();
    EXPECT_TRUE(button->IsVisible()) << "the day still waits";

    // Claiming is imitated by moving consumedIndex up to the current day; the button then has to
    // go.
    bonus.consumedIndex = 0;
    hud.UpdateForCurrentScreen();
    EXPECT_FALSE(button->IsVisible());
}

TEST_F(DailyBonusScreensTest, ADailyChallengeRowShowsItsProgressThenItsClaimThenItsCompletion)
{
    Json::Value quests;
    Json::Reader().parse(R"([{"Name": "Pigs5", "Hash": 7001, "Difficulty": "Easy", "Title": "Drop five pigs",
        "SuperTitle": "Pig drop", "Functions": [{"Name": "Daily_PigsDropped", "Type": "number",
        "FunctionOperator": 3, "Requirement": {"Value": 5}}]}])",
                         quests);
    auto* daily = m_app->GetComponent<Questbook::QuestbookDaily>();
    daily->Reset();
    daily->ReadJson(quests);
    DailyChallengesSaveData& challenges = ProgressLogic::GetInstance().GetPlayer()->GetDailyChallenges();
    // The list of candidates holds one quest, so the pick is certain.
    challenges.AssignNewQuest("Easy", {daily->FindQuestByHash(7001)}, {});
    const uint32_t stat = challenges.GetQuestStatId("Easy");
    // The stat id comes from the assigned quest, hence the order. The reset makes the row start at
    // 0 of 5 whatever the profile counted before.
    challenges.ResetDailyCounter(stat);
    Engine::SharedPtr<Scene> rows(Scene::Load("screen_daily_challenge_rows.json"));
    ASSERT_NE(rows.Get(), nullptr);
    const auto makeRow = [&] {
        // Each row gets a fresh dialog from the loaded scene, and Update fills it in without the
        // game running a frame.
        Engine::SharedPtr<DailyQuestWidget> row(new DailyQuestWidget("Easy", rows->CreateDialog("daily_quest_comp")));
        row->Update();
        return row;
    };
    const auto visible = [](const DailyQuestWidget& _row, const char* _name) {
        return _row.FindWidget(_name)->IsVisible();
    };

    // 0 of 5: new, running to the end of the UTC day.
    Engine::SharedPtr<DailyQuestWidget> row = makeRow();
    EXPECT_EQ(row->GetShownState(), DailyQuestWidget::kInProgress);
    EXPECT_TRUE(visible(*row, "badge_new"));
    const auto* badge = dynamic_cast<const Button*>(row->FindWidget("badge_new"));
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->IsTouchEnabled()) << "the badge only shows";
    EXPECT_FALSE(visible(*row, "button_claim"));
    EXPECT_EQ(row->GetTextLabel("text_progress")->GetText(), "0/5");
    EXPECT_EQ(row->GetTextLabel("title_of_quest")->GetText(), "Pig drop");
    // The bar's fill is its horizontal scale: 0 of 5 gives 0, and a reached target gives 1.
    EXPECT_EQ(row->FindWidget("fillbar_progress")->GetTransform()->GetScale().x, 0.0f);
    EXPECT_TRUE(row->GetCountdown().IsBound());
    // The result is the day's last second, not the next midnight: 11 h 25 min 3 s, or 41103 s, are
    // added here.
    EXPECT_EQ(DailyQuestWidget::EndOfUtcDay(1797338096), 1797379199u) << "12:34:56 to 23:59:59";

    // 7 of 5, not yet claimed: 5 of 5, a full bar and the claim, which grants once.
    challenges.AddDailyStat(stat, 7);
    // The row takes up the new count when updated, not when the stat changes.
    row->Update();
    EXPECT_EQ(row->GetShownState(), DailyQuestWidget::kComplete);
    EXPECT_EQ(row->GetTextLabel("text_progress")->GetText(), "5/5");
    EXPECT_TRUE(visible(*row, "button_claim"));
    EXPECT_FALSE(visible(*row, "badge_new"));
    // Unclamped, 7 of 5 would stretch the bar to 1.4 times its width.
    EXPECT_EQ(row->FindWidget("fillbar_progress")->GetTransform()->GetScale().x, 1.0f);
    // The level summary's panel of the same quest counts to its target, not past it.
    Engine::SharedPtr<Dialog> panel(new Dialog("quest_panel"));
    panel->AddWidget(new TextLabel("text_progress", "", 0u, TextLabel::kCentre));
    QuestProgressController controller(panel.Get(), daily->FindQuestByHash(7001), "Daily challenge");
    EXPECT_EQ(controller.GetProgress(), 5);
    EXPECT_EQ(controller.GetTarget(), 5u);
    // Right after construction the label still reads 0 although GetProgress is already 5. Its
    // format has spaces around the slash, unlike the row's "5/5".
    EXPECT_EQ(controller.GetProgressLabel()->GetText(), "0 / 5");

    auto* claim = static_cast<Button*>(row->FindWidget("button_claim"));
    claim->m_clickSignal.Emit(claim->GetName());
    // The flag is set within the press itself, before any frame runs or the box is shown.
    EXPECT_TRUE(challenges.IsQuestFlagSet("Easy"));
    Settle();
    EXPECT_NE(dynamic_cast<MysteryBoxAnimationScreen*>(Hud::GetInstance().GetTopScreen()), nullptr);

    // Made again once claimed: the completed label and no buttons.
    row = makeRow();
    EXPECT_TRUE(visible(*row, "label_completed"));
    EXPECT_FALSE(visible(*row, "button_claim"));
    EXPECT_FALSE(visible(*row, "button_skip"));
}

TEST(DailyBonusScreensHeadless, TheScreenDrawsItsDayAndClaimAndATapOnClaimOpensTheRewardPopup)
{
    // A fresh profile's first day is due. The layout's (x, y) is (x, y + 40) on the
    // 1040-high view: "DAY 1" at y 570, the claim button at 830.
    Tools::Image screen;
    ASSERT_TRUE(Testing::ShootGame("--screen DailyBonusScreen --frames 150", screen));
    // The label is found by its dark letters: some pixel of row 570 between x 270 and 370 has to
    // be darker than 200.
    EXPECT_LT(Testing::DarkestInRow(screen, 570, 270, 370), 200) << "the day's label";
    EXPECT_LT(Testing::DarkestInRow(screen, 830, 270, 370), 200) << "the claim label";
    EXPECT_TRUE(Testing::IsPanelPixel(screen.At(320u, 640u))) << "the quest panel";

    const Engine::Testing::TempFolders folders;
    const std::filesystem::path script = folders.Root() / "claim.touches";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the game reads it. The touch goes down at frame 150, the length of the run above that
    // showed the button drawn, and lifts three frames later.
    std::ofstream(script) << "150f began 0 320 830\n153f ended 0 320 830\n";
    Tools::Image image;
    // The run goes on for 177 frames after the touch lifts, which gives the popup time to appear.
    // The path is quoted because a temporary folder's name may hold spaces.
    ASSERT_TRUE(Testing::ShootGame("--screen DailyBonusScreen --frames 330 --touches \"" + script.string() + "\"", image));
    const uint8_t* chest = image.At(320u, 460u);
    EXPECT_FALSE(Testing::IsPanelPixel(chest)) << "the reward popup's chest";
}

TEST(DailyBonusScreensHeadless, ARunOfThePopupDrawsItsChestAndOkay)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen DailyBonusRewardScreen --frames 150", image));
    const auto at = [&](int _x, int _y) {
        const uint8_t* p = image.At(uint32_t(_x), uint32_t(_y));
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // A fresh profile's first day: its chest in the middle of the panel, "OK" below.
    const auto chest = at(320, 460);
    EXPECT_FALSE(Testing::IsPanelPixel(image.At(320u, 460u))) << "the chest's art";
    // Wood is told by red well above blue: (150, 90, 60) passes since 150 exceeds 100, while a
    // grey of (120, 120, 120) fails against 160.
    EXPECT_GT(chest[0], chest[2] + 40) << "the chest's wood";
    // The same row further left must still be panel, so the pixel above differs because of the
    // chest and not because the panel is absent.
    EXPECT_TRUE(Testing::IsPanelPixel(image.At(150u, 460u))) << "the panel beside it";
    EXPECT_LT(Testing::DarkestInRow(image, 745, 290, 350), 200) << "the okay label";
}

} // namespace
