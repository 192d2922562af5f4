/*
 * Checks the quest rows of the HUD: which children a row keeps for an open or a completed quest,
 * how its bar is cut, what a click on its button sets off, how it slides, and how the connect row
 * swaps its two buttons. Most rows are built from a small layout parsed anew for each test; the
 * first test loads the shipped layout instead. TestQuest feeds the rows their numbers, and signals
 * or the widgets themselves show the result. Hud, ConnectionManager and ProgressLogic are shared
 * by the tests in the process, so the fixture sets or resets them around each one.
 */
#include "engine/Application/Application.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/Questbook/IQuest.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/hud/QuestWidget.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"
#include "source/gui/loading/LayoutFile.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/game/hud/MysteryBoxAnimationScreen.h"
#include "source/state/ConnectionManager.h"

#include "source/game/hud/tests/HudTesting.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Kelvane::Fizzgrove::Tests {
namespace {

// The ids are the names the tests look up, so they must stay in step with them. progress_bar is
// centred at x 200 and 200 wide, which puts its left edge at 100; the bar test relies on both
// numbers.
const char* kQuestLayout = R"({"id": "quests", "dialogs": [
  {"id": "challenge_comp", "weburl": "", "composite": true,
   "images": [{"id": "challenge_icon", "image_src": "", "x": 30, "y": 30, "preferredWidth": 40, "preferredHeight": 40},
              {"id": "reward_icon", "image_src": "", "x": 400, "y": 30, "preferredWidth": 40, "preferredHeight": 40},
              {"id": "progress_container", "image_src": "", "x": 200, "y": 60, "preferredWidth": 200, "preferredHeight": 16},
              {"id": "progress_bar", "image_src": "", "x": 200, "y": 60, "preferredWidth": 200, "preferredHeight": 16}],
   "textLabels": [{"id": "title", "text": "", "halign": "", "x": 200, "y": 20},
                  {"id": "target_amount", "text": "", "halign": "", "x": 300, "y": 20},
                  {"id": "reward_amount", "text": "", "halign": "", "x": 440, "y": 30},
                  {"id": "progress_amount", "text": "", "halign": "", "x": 200, "y": 80}],
   "buttons": [{"id": "collect_button", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": "",
                "x": 480, "y": 30, "preferredWidth": 60, "preferredHeight": 40, "soundType": 0}]},
  {"id": "facebook_comp", "weburl": "", "composite": true,
   "textLabels": [{"id": "reward_amount", "text": "", "halign": "", "x": 440, "y": 30}],
   "buttons": [{"id": "collect_button", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": "",
                "x": 480, "y": 30, "preferredWidth": 60, "preferredHeight": 40, "soundType": 0},
               {"id": "button_connect_to_facebook", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": "",
                "x": 480, "y": 30, "preferredWidth": 60, "preferredHeight": 40, "soundType": 0}]}]})";

// A quest as plain data; the connect quest is complete once the player is signed in.
class TestQuest : public IQuest {
public:
    uint32_t GetQuestId() const override { return id; }
    Engine::String GetTitleKey() const override { return "quest_title"; }
    uint32_t GetIconId() const override { return 0x11; }
    int32_t GetTargetAmount() const override { return targetAmount; }
    uint32_t GetRewardIconId() const override { return 0x22; }
    int32_t GetRewardAmount() const override { return 25; }
    // Asks the connection on each call, so a connect quest completes without any change to the
    // object, and completed has no effect on it.
    bool IsCompleted() const override { return connectQuest ? ConnectionManager::GetInstance().IsConnected() : completed; }
    int32_t GetCurrentCount() const override { return current; }
    int32_t GetTargetCount() const override { return target; }

    // Matches the Hash of the questbook entry in the collect test.
    uint32_t id = 7001;
    int32_t targetAmount = 0;
    bool completed = false;
    bool connectQuest = false;
    int32_t current = 0;
    int32_t target = 0;
};

class QuestWidgetTest : public ::testing::Test {
public:
    // The bundle's scratch folders hold the profile.
    static void SetUpTestSuite() { UseHudBundle(); }

    QuestWidgetTest()
    {
        std::vector<std::string> errors;
        // Uses EXPECT because the ASSERT macros return from the function, which gtest does not
        // allow in a constructor; after a failed parse the test body still runs.
        EXPECT_TRUE(ReadLayoutText(kQuestLayout, std::strlen(kQuestLayout), "quests", layout, errors));
        Hud::GetInstance().Reset();
        // A connect quest must start out incomplete, and it is complete as soon as the connection
        // is up.
        ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Disconnected);
    }
    ~QuestWidgetTest() override
    {
        Hud::GetInstance().Reset();
        ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Unknown);
        // The collect test records quest 7001 as completed on the shared player, which must not
        // carry over into other tests.
        ProgressLogic::GetInstance().ResetPlayer();
    }

    static float X(Widget* _widget) { return _widget->GetTransform()->GetPosition().x; }
    static float Width(Widget* _widget) { return _widget->GetContentRect().maxX - _widget->GetContentRect().minX; }

    GUIScene layout;
};

TEST_F(QuestWidgetTest, TheShippedRowsHoldEveryChildTheyBind)
{
    GUIScene shipped;
    std::vector<std::string> errors;
    ASSERT_TRUE(LoadLayoutFile("rom://screen_quest_rows.json", shipped, errors)) << (errors.empty() ? "" : errors[0]);
    auto* open = new TestQuest();
    // A target amount above 0 is needed here, or the row would have no target_amount label to
    // find.
    open->targetAmount = 3;
    open->target = 4;
    Engine::SharedPtr<QuestWidget> row(new QuestWidget(open, shipped));
    for (const char* name : {"title", "challenge_icon", "target_amount", "reward_icon", "reward_amount",
                             "progress_amount", "progress_bar", "progress_container"})
        EXPECT_NE(row->GetWidget(name), nullptr) << name;
    auto* done = new TestQuest();
    done->completed = true;
    Engine::SharedPtr<QuestWidget> doneRow(new QuestWidget(done, shipped));
    EXPECT_NE(doneRow->GetWidget("collect_button"), nullptr);
    Engine::SharedPtr<FacebookConnectWidget> connect(new FacebookConnectWidget(new TestQuest(), shipped));
    for (const char* name : {"collect_button", "button_connect_to_facebook", "reward_amount"})
        EXPECT_NE(connect->GetWidget(name), nullptr) << name;
}

TEST_F(QuestWidgetTest, AnOpenQuestShowsItsProgressWithTheBarCutFromTheLeft)
{
    struct Case {
        int32_t current;
        int32_t target;
        const char* text;
        float done;
    };
    // The text keeps the raw counts while the bar is capped: 7/5 gives a full bar, not 1.4 of one,
    // and 0/0 counts as full rather than dividing by zero.
    for (const Case& c : {Case{7, 5, "7/5", 1.0f}, Case{2, 4, "2/4", 0.5f}, Case{0, 0, "0/0", 1.0f}}) {
        auto* quest = new TestQuest();
        quest->current = c.current;
        quest->target = c.target;
        Engine::SharedPtr<QuestWidget> row(new QuestWidget(quest, layout));
        EXPECT_STREQ(row->GetTextLabel("progress_amount")->GetText().CStr(), c.text);
        EXPECT_EQ(row->GetWidget("collect_button"), nullptr);
        EXPECT_EQ(row->GetWidget("target_amount"), nullptr) << "no target amount, no label";
        Widget* bar = row->GetWidget("progress_bar");
        // For 2/4 the bar is 100 wide with its centre at 151.5, so its left edge is at 101.5.
        EXPECT_FLOAT_EQ(Width(bar), 200.0f * c.done) << c.text;
        // The left edge stays at 100, up to 3 px in at small fractions.
        EXPECT_FLOAT_EQ(X(bar) - Width(bar) / 2.0f, 100.0f + 3.0f * (1.0f - c.done)) << c.text;
    }
    auto* quest = new TestQuest();
    quest->targetAmount = 12;
    Engine::SharedPtr<QuestWidget> row(new QuestWidget(quest, layout));
    EXPECT_STREQ(row->GetTextLabel("target_amount")->GetText().CStr(), "12");
    EXPECT_STREQ(row->GetTextLabel("reward_amount")->GetText().CStr(), "25");
}

TEST_F(QuestWidgetTest, ACompletedQuestCollectsItsRewardOnce)
{
    WindowlessTestApplication application;
    auto* book = new Questbook::Questbook();
    // The entry's Hash equals the quest's id and its Value the quest's reward, so book and row
    // describe the same quest.
    book->ReadJson(Testing::Parse(
        R"([{"Name": "q", "Hash": 7001, "Difficulty": "Easy", "AvailableReward": {"Type": "gold", "Value": 25}}])"));
    application.AddComponent(book);

    auto* quest = new TestQuest();
    quest->completed = true;
    Engine::SharedPtr<QuestWidget> row(new QuestWidget(quest, layout));
    for (const char* gone : {"progress_amount", "progress_bar", "progress_container"})
        EXPECT_EQ(row->GetWidget(gone), nullptr) << gone;
    int collected = 0;
    struct Counter {
        int* count;
        void OnCollected(QuestWidget*) { ++*count; }
    } counter{&collected};
    row->m_collectedSignal.Connect({&counter, &Counter::OnCollected});
    auto* collect = static_cast<Button*>(row->GetWidget("collect_button"));
    // Emitting the signal takes the place of a tap, without any touch input or hit test.
    collect->m_clickSignal.Emit(collect->GetName());
    EXPECT_EQ(collected, 1);
    EXPECT_TRUE(ProgressLogic::GetInstance().GetPlayer()->HasCompletedQuest(7001));
    // The cast itself checks nothing, so the assert on the type has to come before GetReward.
    auto* screen = static_cast<MysteryBoxAnimationScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_TRUE(Engine::IsInstanceOf<MysteryBoxAnimationScreen>(screen));
    EXPECT_EQ(screen->GetReward().GetValue(), 25);
}

TEST_F(QuestWidgetTest, ASlideTakes150MillisecondsAndNoneFinishesAtOnce)
{
    Engine::SharedPtr<QuestWidget> row(new QuestWidget(new TestQuest(), layout));
    row->SetPositionY(300.0f);
    row->SlideBy(0, -100.0f);
    // GetAnimator hands out a const reference; the cast lets the test advance the slide by hand,
    // apart from the row's frames.
    WidgetAnimator& animator = const_cast<WidgetAnimator&>(row->GetAnimator());
    // Half of the 150 ms covers half of the way: 300 - 50 = 250.
    animator.Update(75);
    EXPECT_FLOAT_EQ(row->GetTransform()->GetPosition().y, 250.0f);
    // 75 + 100 = 175 ms overshoots the slide by 25 ms, and the row stays on its target.
    animator.Update(100);
    EXPECT_FLOAT_EQ(row->GetTransform()->GetPosition().y, 200.0f) << "never past the target";
    EXPECT_TRUE(animator.IsDone());
    // A slide over no distance must leave nothing to wait for, even with no Update after it.
    row->SlideBy(0, 0.0f);
    EXPECT_TRUE(animator.IsDone());

    // Frames through the row: a slide after 100 ms starts moving within the frame that ends its wait.
    row->SlideBy(100, 100.0f);
    // With 75 ms frames the clock stands at 75, 150, 225 and 300 ms, which is 0, 50, 125 and 200
    // ms into the slide. The row waits at 200, passes about 233.3 and 283.3 and stops at 300.
    const float expected[] = {200.0f, 200.0f + 100.0f * 50.0f / 150.0f, 200.0f + 100.0f * 125.0f / 150.0f, 300.0f};
    for (const float y : expected) {
        Content::Testing::StepClock(75);
        row->Update();
        EXPECT_NEAR(row->GetTransform()->GetPosition().y, y, 1e-3f);
    }
}

TEST_F(QuestWidgetTest, TheConnectRowSwitchesItsButtonsTheFrameAfterALogin)
{
    auto* quest = new TestQuest();
    quest->connectQuest = true;
    Engine::SharedPtr<FacebookConnectWidget> row(new FacebookConnectWidget(quest, layout));
    EXPECT_TRUE(row->GetWidget("button_connect_to_facebook")->IsVisible());
    EXPECT_FALSE(row->GetWidget("collect_button")->IsVisible());
    EXPECT_STREQ(row->GetTextLabel("reward_amount")->GetText().CStr(), "25");
    int connects = 0;
    struct Counter {
        int* count;
        void OnConnect() { ++*count; }
    } counter{&connects};
    row->m_connectSignal.Connect({&counter, &Counter::OnConnect});
    auto* connect = static_cast<Button*>(row->GetWidget("button_connect_to_facebook"));
    connect->m_clickSignal.Emit(connect->GetName());
    EXPECT_EQ(connects, 1);

    // The row does not react to the change itself; it picks up the quest's new state in its next
    // Update, so the buttons hold until then.
    ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Connected);
    EXPECT_TRUE(row->GetWidget("button_connect_to_facebook")->IsVisible()) << "not before the next frame";
    row->Update();
    EXPECT_FALSE(row->GetWidget("button_connect_to_facebook")->IsVisible());
    EXPECT_TRUE(row->GetWidget("collect_button")->IsVisible());
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
