/*
 * Covers the nodes that attach themselves to a bone of a SpineObject, the sequence step that waits
 * for an animation, and the speech of states a SpineBubble goes through. Widgets read the bone and
 * slot of a skeleton they are given by plain pointer, so the skeleton is updated first, the widget
 * after it, and the skeleton has to outlive the widget. The fixture's "panel" is built so that
 * position, size and fade can be worked out by hand; the mesh, step and bubble tests use the hero
 * instead.
 */
#include "engine/Graphics/DrawCall.h"
#include "engine/Spine/SpineAnimSequenceStep.h"
#include "engine/Spine/SpineBubble.h"
#include "engine/Spine/SpineButton.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "engine/Spine/tests/SpineFixture.h"
#include "platform/skeletal/Skeletal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace Kelvane::Engine {
namespace {

using Fizzgrove::SpineButton;
using Fizzgrove::SpineWidget;

// "panel": a badge bone at (12, 30) showing a 40 x 20 picture; "slide" moves it 20 along x and
// fades its slot out over 1 s.
class SpineWidgetTest : public Testing::SpineFixture {
protected:
    void SetUp() override
    {
        SpineFixture::SetUp();
        if (HasFatalFailure())
            return;
        WriteSkeleton(R"({"name": "panel",
          "atlas": [{"file": "hero.png", "width": 128, "height": 64,
                     "regions": [{"name": "badge", "x": 0, "y": 0, "width": 40, "height": 20}]}],
          "bones": [{"name": "root"}, {"name": "badge", "parent": "root", "x": 12, "y": 30}],
          "slots": [{"name": "badge", "bone": "badge", "attachment": "badge"}],
          "skins": [{"name": "default", "attachments": [{"slot": "badge", "name": "badge", "width": 40, "height": 20}]}],
          "animations": [{"name": "slide", "duration": 1, "timelines": [
            {"kind": "translate", "bone": "badge", "keys": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 20, "y": 0}]},
            {"kind": "colour", "slot": "badge", "keys": [{"time": 0, "colour": [255, 255, 255, 255]},
                                                         {"time": 1, "colour": [255, 255, 255, 0]}]}]}]
        })");
        m_panel = std::make_unique<SpineObject>("spine_assets/panel", Vec2(0, 0), 1.0f);
        // Poses the bones once, so that widgets made by a test find world positions already in
        // place.
        m_panel->Update(0.0f);
    }
    void TearDown() override
    {
        // The panel is released while the base fixture's queue and folders are still there.
        m_panel.reset();
        SpineFixture::TearDown();
    }

    static Vec3 Translation(Node& _node) { return _node.GetLocalMatrix().GetTranslation(); }

    std::unique_ptr<SpineObject> m_panel;
};

TEST_F(SpineWidgetTest, ContentFollowsTheBoneAndFadesWithItsSlot)
{
    SharedPtr<SpineWidget> widget(new SpineWidget(m_panel.get(), m_panel->FindBone("badge")));
    ASSERT_NE(widget->GetSlot(), nullptr);
    // The hit area is centred on the widget and includes its edges: 40 x 20 gives 20 either side
    // and 10 up and down.
    EXPECT_TRUE(widget->HitTest(Vec2(-20, -10)));
    EXPECT_TRUE(widget->HitTest(Vec2(20, 10)));
    EXPECT_FALSE(widget->HitTest(Vec2(21, 0)));

    widget->Update();
    EXPECT_EQ(Translation(*widget->GetContent()).x, 12.0f);
    // The bone's y of 30 points up in the skeleton and becomes -30 on screen.
    EXPECT_EQ(Translation(*widget->GetContent()).y, -30.0f);

    m_panel->PlayAnimation(0, 1, nullptr);
    m_panel->Update(0.5f);
    // The widget copies the pose only in its own Update. Halfway through the slide that is 12 + 10
    // = 22 in x and half the slot's alpha.
    widget->Update();
    EXPECT_FLOAT_EQ(Translation(*widget->GetContent()).x, 22.0f);
    EXPECT_NEAR(widget->GetContent()->GetAlpha(), 0.5f, 1e-3f);
}

TEST_F(SpineWidgetTest, AMeshSlotGivesTheExtentsOfItsRoundedWorldVertices)
{
    // The hero's arm: a 10 x 5 mesh on lower, which upper turns upright and scales 2 along x.
    SpineObject hero("spine_assets/hero", Vec2(0, 0), 1.0f);
    hero.Update(0.0f);
    SharedPtr<SpineWidget> arm(new SpineWidget(&hero, hero.FindBone("lower")));
    // Turned upright, the mesh is 10 * 2 = 20 high and 5 wide. An odd width cannot be split evenly
    // in whole numbers, so the area runs from -2 to 3.
    EXPECT_TRUE(arm->HitTest(Vec2(-2, -10)));
    EXPECT_TRUE(arm->HitTest(Vec2(3, 10)));
    EXPECT_FALSE(arm->HitTest(Vec2(-3, 0)));
    EXPECT_FALSE(arm->HitTest(Vec2(0, 11)));
}

TEST_F(SpineWidgetTest, WidgetScaleAlsoScalesTheBonesDrawing)
{
    SharedPtr<SpineWidget> widget(new SpineWidget(m_panel.get(), m_panel->FindBone("badge")));
    widget->SetScale(2.0f);
    EXPECT_FLOAT_EQ(widget->GetLocalMatrix().GetScale().x, 2.0f);
    // The panel is not updated again after SetScale, so the new scale has to reach the drawing by
    // itself: 40 x 20 becomes 80 x 40.
    m_panel->Draw(Mtx44::MakeIdentity());
    ASSERT_EQ(m_queue.GetCount(), 1u);
    EXPECT_FLOAT_EQ(m_queue[0].positions[1].x - m_queue[0].positions[0].x, 80.0f);
    EXPECT_FLOAT_EQ(m_queue[0].positions[2].y - m_queue[0].positions[0].y, 40.0f);
}

TEST_F(SpineWidgetTest, MadeWidgetsGoIntoTheContentUnderTheirBoneName)
{
    SharedPtr<SpineWidget> root(new SpineWidget(m_panel.get(), m_panel->FindBone("root")));
    SharedPtr<SpineButton> badge = root->Make<SpineButton>("badge");
    // The new widget goes under the content node, not under the widget itself, whereas
    // SpineScreen's Make puts it directly under the screen.
    EXPECT_EQ(badge->GetParent(), root->GetContent());
    EXPECT_STREQ(badge->GetName().CStr(), "badge");
    EXPECT_EQ(badge->GetBone(), m_panel->FindBone("badge"));
}

struct ClickCounter {
    void OnClicked(SpineButton* _button)
    {
        ++clicks;
        last = _button;
    }
    int clicks = 0;
    SpineButton* last = nullptr;
};

TEST_F(SpineWidgetTest, AButtonClicksOnlyWhenReleasedOnIt)
{
    SharedPtr<SpineButton> button(new SpineButton(m_panel.get(), m_panel->FindBone("badge")));
    ClickCounter counter;
    button->m_onClicked.Connect({&counter, &ClickCounter::OnClicked});

    EXPECT_TRUE(button->OnTouchBegin(Vec2(0, 0), Vec2(0, 0)));
    // A press shrinks the button to 0.9 of its scale, and a scale set meanwhile is multiplied in:
    // 2 * 0.9 = 1.8.
    EXPECT_FLOAT_EQ(button->GetLocalMatrix().GetScale().x, 0.9f);
    button->SetScale(2.0f);
    EXPECT_FLOAT_EQ(button->GetLocalMatrix().GetScale().x, 1.8f);
    button->OnTouchMove(Vec2(0, 0), Vec2(5, 5));
    // The release at (5, 5) is still inside the 40 x 20 area, so it clicks. It also sets the scale
    // to 1, not back to the 2 set during the press.
    button->OnTouchEnd(Vec2(0, 0), Vec2(5, 5), false);
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(counter.last, button.Get());
    EXPECT_FLOAT_EQ(button->GetLocalMatrix().GetScale().x, 1.0f);

    button->OnTouchBegin(Vec2(0, 0), Vec2(0, 0));
    // Leaving the area ends the press for good: the release that follows is back on the button and
    // still does not click.
    button->OnTouchMove(Vec2(0, 0), Vec2(100, 0));
    EXPECT_FALSE(button->IsPressed());
    button->OnTouchEnd(Vec2(0, 0), Vec2(0, 0), false);
    EXPECT_EQ(counter.clicks, 1);

    button->ExpandHitArea(10);
    // Ten more on each side moves the corner from (20, 10) to (30, 20).
    EXPECT_TRUE(button->HitTest(Vec2(30, 20)));
    EXPECT_FALSE(button->HitTest(Vec2(31, 0)));
}

TEST_F(SpineWidgetTest, ASequenceStepWaitsForTrackZeroThenPlaysItsAnimationOnce)
{
    // Hero animations: 0 walk (1 s), 1 rotate (0.5 s).
    SpineObject hero("spine_assets/hero", Vec2(0, 0), 1.0f);
    hero.PlayAnimation(0, 1, nullptr);
    UIFramework::KelvaneSpineAnimSequenceStep step({}, &hero, 1);
    // The step is given no time of its own; progress comes from hero.Update, and the step only
    // looks at what track 0 is doing.
    step.Update(0.0f);
    EXPECT_FALSE(step.IsDone());
    hero.Update(0.6f);
    step.Update(0.0f);
    EXPECT_FALSE(step.IsDone());
    // The walk has now run 1.2 s of its 1 s, but rotate starts only when the step is next updated.
    hero.Update(0.6f);
    EXPECT_FALSE(step.IsDone()) << "the walk has ended but the step's own animation has not played";
    step.Update(0.0f);
    ASSERT_NE(spAnimationState_getCurrent(hero.GetState(), 0), nullptr);
    EXPECT_EQ(spAnimationState_getCurrent(hero.GetState(), 0)->animation->name, "rotate");
    EXPECT_FALSE(step.IsDone());
    // 0.6 s takes rotate past its 0.5 s, and IsDone sees that without another update of the step.
    hero.Update(0.6f);
    EXPECT_TRUE(step.IsDone());
}

// Loops the hero's rotate animation, 0.5 s long, and counts the two callbacks so that a test can
// see that each comes exactly once.
class TestBubble : public SpineBubble {
public:
    using SpineBubble::SpineBubble;
    int32_t GetLoopAnimationIndex() override { return 1; }
    void OnLoopStarted() override { ++loopStarts; }
    void OnFinished() override { ++finishes; }
    int loopStarts = 0;
    int finishes = 0;
};

TEST_F(SpineWidgetTest, ABubbleLoopsThenFinishesWhenAskedAndItsAnimationEnds)
{
    auto* group = new SpineGroup();
    group->AddSkeleton("hero", "hero", Vec2(0, 0), nullptr, 1.0f);
    SharedPtr<TestBubble> bubble(new TestBubble(group, "hero"));
    EXPECT_EQ(bubble->GetFirstChild(), group);
    bubble->Update();
    EXPECT_EQ(bubble->GetState(), SpineBubble::kIdle);
    // Leaving the idle state depends on rand(), so the seed is fixed and the loop is capped at 200
    // updates; a bubble that never starts fails the assertion below and does not hang the test.
    std::srand(7);
    for (int i = 0; i < 200 && bubble->GetState() == SpineBubble::kIdle; ++i)
        bubble->Update();
    ASSERT_EQ(bubble->GetState(), SpineBubble::kLooping);
    EXPECT_EQ(bubble->loopStarts, 1);
    EXPECT_TRUE(group->GetSkeleton("hero")->IsPlaying());

    // Asking to finish does not cut the animation off: the bubble stays in kFinishing until rotate
    // has ended, which the 0.6 s update below brings about.
    bubble->SetState(SpineBubble::kFinishing);
    bubble->Update();
    EXPECT_EQ(bubble->GetState(), SpineBubble::kFinishing);
    group->GetSkeleton("hero")->Update(0.6f);
    bubble->Update();
    EXPECT_TRUE(bubble->IsFinished());
    EXPECT_EQ(bubble->finishes, 1);
    // The bubble gives up its pointer to the group when it finishes, so code that runs afterwards
    // must expect null here.
    EXPECT_EQ(bubble->GetGroup(), nullptr);
    EXPECT_EQ(bubble->GetFirstChild(), group) << "the group stays a child";
}

} // namespace
} // namespace Kelvane::Engine
