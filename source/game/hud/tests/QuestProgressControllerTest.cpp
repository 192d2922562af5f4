// The quest panel's controller: what it writes into the panel, which steps it takes,
// and how each step ends.
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/Characters/FlashPlayerNodeStarWinAnimation.h"
#include "source/game/hud/ProgressBar.h"
#include "source/game/hud/QuestProgressController.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::SharedPtr;
using Engine::Vec2;

// Height and y are the same for all images; x and width are what the tests depend on.
Image* MakeImage(const char* _name, float _x, float _width)
{
    return new Image(_name, Vec2(_x, 40.0f), Vec2(1.0f, 1.0f), 0, Vec2(_width, 20.0f), false, false, false);
}

// A panel with every widget the controller knows, the tick and icon only when asked.
SharedPtr<Dialog> MakePanel(bool _withTickAndIcon)
{
    SharedPtr<Dialog> panel(new Dialog("quest_panel"));
    panel->AddWidget(new TextLabel("text_progress", "", 0u, TextLabel::kCentre));
    panel->AddWidget(new TextLabel("text_description", "", 0u, TextLabel::kCentre));
    panel->AddWidget(new TextLabel("text_quest", "", 0u, TextLabel::kCentre));
    panel->AddWidget(MakeImage("fillbar_bg", 200.0f, 204.0f));
    panel->AddWidget(MakeImage("fillbar_progress", 200.0f, 200.0f));
    if (_withTickAndIcon) {
        // The tick's x of 380 and width of 40 come back below as the star's position and scale.
        panel->AddWidget(MakeImage("tick", 380.0f, 40.0f));
        panel->AddWidget(MakeImage("icon", 30.0f, 40.0f));
    }
    return panel;
}

// Logs each step the controller reports as ended, in order, so a test can check both that a step
// ended and that no other did.
struct Steps {
    void OnChanged(QuestProgressController* /*_controller*/, int32_t _state) { ended.push_back(_state); }
    std::vector<int32_t> ended;
};

class QuestProgressControllerTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        UseHudBundle();
        // The common pack holds the star's timeline.
        Content::Testing::LoadBundlePack("GUI");
    }

    // Builds a fresh panel and a controller on it, listening for ended steps from after
    // construction. A second call in one test replaces panel, while steps goes on collecting from
    // both controllers. The channel keeps a pointer to steps, which outlives the controllers
    // because they are locals of the tests.
    SharedPtr<QuestProgressController> Make(int32_t _progress, uint32_t _target, bool _withTickAndIcon = true,
                                            bool _showProgress = true)
    {
        panel = MakePanel(_withTickAndIcon);
        SharedPtr<QuestProgressController> controller(new QuestProgressController(
            panel.Get(), _progress, _target, 0, 0, "Daily Bonus", "Pop 5 pigs", _showProgress));
        controller->GetChangedChannel().Connect({&steps, &Steps::OnChanged});
        return controller;
    }
    // Returns the text by value, so it may be used on a temporary controller.
    static Engine::String Label(const QuestProgressController& _controller)
    {
        return _controller.GetProgressLabel()->GetText();
    }

    SharedPtr<Dialog> panel;
    Steps steps;
};

TEST_F(QuestProgressControllerTest, TheCountStartsAtZeroWithCommasBetweenGroupsOfThree)
{
    struct Case {
        uint32_t target;
        bool showProgress;
        const char* label;
    };
    // Without the progress shown the label is the target alone, still grouped by commas.
    const Case cases[] = {
        {5, true, "0 / 5"}, {999, true, "0 / 999"}, {12345, true, "0 / 12,345"},
        {1234567, true, "0 / 1,234,567"}, {12345, false, "12,345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Label(*Make(0, c.target, true, c.showProgress)), c.label) << c.target;
}

TEST_F(QuestProgressControllerTest, StepsOutsideTheirStatesAreRefused)
{
    // 2 of 5 is unfinished, which is why no star is made and kCompleting is refused below.
    SharedPtr<QuestProgressController> controller = Make(2, 5);
    EXPECT_EQ(controller->GetCompletionAnimation(), nullptr) << "an incomplete quest has none";
    EXPECT_EQ(panel->FindDescendant("tick"), nullptr) << "the tick goes in any case";
    EXPECT_FALSE(controller->SetState(QuestProgressController::kCompleting));
    // A slide needs its two ends, so kMovingIn is entered through StartMove and not by SetState.
    // StartMove and StartWait in turn refuse states that are not a slide or a wait.
    EXPECT_FALSE(controller->SetState(QuestProgressController::kMovingIn));
    EXPECT_FALSE(controller->StartMove(QuestProgressController::kFilling, Vec2(0, 0), Vec2(1, 1)));
    EXPECT_FALSE(controller->StartWait(QuestProgressController::kCompleting, 1000.0f));
    // The refused calls have left no trace: the controller is where it began.
    EXPECT_EQ(controller->GetState(), QuestProgressController::kIdle);
    EXPECT_TRUE(controller->SetState(QuestProgressController::kFilling));
    // A wait may begin while the fill is still running.
    EXPECT_TRUE(controller->StartWait(QuestProgressController::kWaiting, 1000.0f));
}

TEST_F(QuestProgressControllerTest, ACompleteQuestPlaysItsStarWhereTheTickWas)
{
    SharedPtr<QuestProgressController> controller = Make(5, 5);
    FlashPlayerNodeStarWinAnimation* star = controller->GetCompletionAnimation();
    ASSERT_NE(star, nullptr);
    // The star is made with the controller but stays hidden until the completing step starts.
    EXPECT_FALSE(star->IsVisible());
    EXPECT_EQ(star->GetParent(), panel.Get());
    EXPECT_EQ(star->GetTransform()->GetPosition().x, 380.0f);
    // The reveal's burst is drawn round a 56-pixel star; the 40-pixel tick shrinks it with it.
    EXPECT_FLOAT_EQ(star->GetTransform()->GetScale().x, 40.0f / 56.0f);
    ASSERT_TRUE(controller->SetState(QuestProgressController::kCompleting));
    EXPECT_TRUE(star->IsVisible());
    // The panel's tree runs the star as a screen would, 16 ms a frame.
    int frames = 0;
    // The limit of 300 frames, 4.8 s, makes a star that does not finish fail the test instead of
    // hanging it.
    for (; steps.ended.empty() && frames < 300; ++frames) {
        // Both calls are needed in a frame: the tree moves the star on, and the controller's
        // Update then reports the step once the star is done.
        Content::Testing::StepFrame(16, *panel);
        controller->Update(16.0f);
    }
    EXPECT_GT(frames, 1) << "the star plays before the step ends";
    EXPECT_EQ(steps.ended, std::vector<int32_t>{QuestProgressController::kCompleting});

    // Without a tick or an icon the panel is set up all the same.
    SharedPtr<QuestProgressController> bare = Make(5, 5, false);
    EXPECT_EQ(bare->GetCompletionAnimation(), nullptr);
    EXPECT_NE(bare->GetBar(), nullptr);

    // A count below zero is none: an empty, unfinished quest.
    SharedPtr<QuestProgressController> below = Make(-4, 10);
    EXPECT_EQ(below->GetCompletionAnimation(), nullptr);
    // -4 is raised to 0 for the bar as well as for GetProgress, so the bar is not sent to -0.4.
    EXPECT_EQ(below->GetBar()->m_target, 0.0f);
    EXPECT_EQ(below->GetProgress(), 0);
}

TEST_F(QuestProgressControllerTest, ASlideEndsExactlyAtItsEndAndReportsIt)
{
    SharedPtr<QuestProgressController> controller = Make(1, 5);
    EXPECT_EQ(QuestProgressController::Ease(0.0f), 0.0f);
    EXPECT_LT(QuestProgressController::Ease(0.1f), 0.0f) << "it backs off first";
    const Vec2 from(-640.0f, 300.0f);
    const Vec2 to(0.3f, 300.0f);
    ASSERT_TRUE(controller->StartMove(QuestProgressController::kMovingIn, from, to));
    // The slide takes more than 500 ms and at most 1100, so the second update may run past its
    // end.
    controller->Update(500.0f);
    EXPECT_TRUE(steps.ended.empty());
    controller->Update(600.0f);
    // Compared exactly on purpose: working 0.3 out from -640 and a fraction could be off by a
    // rounding error, so the end itself has to be set.
    EXPECT_EQ(controller->GetRootNode()->GetTransform()->GetPosition().x, 0.3f);
    EXPECT_EQ(steps.ended, std::vector<int32_t>{QuestProgressController::kMovingIn});
}

TEST_F(QuestProgressControllerTest, TheFillCountsUpToTheProgressAndTheWaitEndsOnTime)
{
    // 3 of 4 at 0.0005 of the bar a millisecond: 1500 ms.
    SharedPtr<QuestProgressController> controller = Make(3, 4);
    ASSERT_TRUE(controller->SetState(QuestProgressController::kFilling));
    // 1000 ms * 0.0005 is half the bar, and half of 4 is 2: the label follows the bar, not the
    // progress of 3.
    controller->Update(1000.0f);
    EXPECT_EQ(Label(*controller), "2 / 4") << "half the bar shown";
    EXPECT_TRUE(steps.ended.empty());
    // 500 ms are left, about 32 frames; the limit of 100 keeps a fill that does not end from
    // looping forever.
    for (int frame = 0; steps.ended.empty() && frame < 100; ++frame)
        controller->Update(16.0f);
    EXPECT_EQ(steps.ended, std::vector<int32_t>{QuestProgressController::kFilling});
    EXPECT_EQ(Label(*controller), "3 / 4");

    // Emptied so that the end of the wait stands alone in the log.
    steps.ended.clear();
    ASSERT_TRUE(controller->StartWait(QuestProgressController::kWaiting, 1000.0f));
    controller->Update(999.0f);
    EXPECT_TRUE(steps.ended.empty());
    // 999 + 1 reaches 1000 exactly: the wait ends on its time, not on the first update after it.
    controller->Update(1.0f);
    EXPECT_EQ(steps.ended, std::vector<int32_t>{QuestProgressController::kWaiting});
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
