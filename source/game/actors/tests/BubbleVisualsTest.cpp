/*
 * Runs the bubble graphics frame by frame against a real scene and the content bundle: flying and
 * bursting bubbles, their pops and trails, tint pulses, underwater bubbles and the fruit spin. The
 * fixture gives the tests a scene node with an effects node inside it, so stepping the scene also
 * advances the pops and particles that actors hang there. Actors are updated separately by the
 * test, and much of what is checked is the clean-up: which nodes are still attached once an actor
 * has finished or been destroyed. The PulseTint tests need no scene and use plain tests without
 * the fixture.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/actors/BubbleActor.h"
#include "source/game/base/BubbleFlashNodes.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/actors/BubblePopActor.h"
#include "source/game/actors/PulseTint.h"
#include "source/game/actors/UnderWaterBubble.h"
#include "source/game/actors/tests/BubbleTypeTesting.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/effects/ShotTrail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Content::Testing::StepFrame;
using Engine::Colour;
using Engine::Vec2;

using Tests::Bubble;

// Drops z, so that a node's position can be compared with the Vec2 values handed to the actors.
Vec2 PositionOf(Engine::Node* _node)
{
    const Engine::Vec3& p = _node->GetTransform()->GetPosition();
    return Vec2(p.x, p.y);
}

// Copies the tag's value and the kind during the callback, so the records stay readable after the
// animator that reported them is gone.
struct BurstRecorder : IBubbleAnimatorCB {
    void OnBubbleAnimatorBurst(uint32_t* _tag, const BubbleBase::BubbleType& _type) override
    {
        tags.push_back(*_tag);
        kinds.push_back(_type.kind);
    }
    std::vector<uint32_t> tags;
    std::vector<int32_t> kinds;
};

class BubbleVisuals : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Content::Testing::BundleAssets() == nullptr)
            FAIL() << "no offscreen GL context or content bundle: the GL tests need Mesa (scripts/install-deps)";
        // A fixed seed makes whatever draws on std::rand repeat from run to run.
        std::srand(17);
        m_scene = new Engine::Node();
        m_effects = new Engine::Node();
        // The effects node is itself a child of the scene, so an otherwise empty scene has a child
        // count of 1.
        m_scene->AddChild(m_effects.Get());
    }

    // A frame of the scene, then the animator.
    void Frame(BubbleActor& _actor, float _ms)
    {
        // The scene steps first, so the animator sees animations and particles already advanced by
        // this frame. The cast drops a fraction of a millisecond, so callers pass whole numbers.
        StepFrame(uint32_t(_ms), *m_scene);
        _actor.Update(_ms);
    }

    Engine::SharedPtr<Engine::Node> m_scene;
    Engine::SharedPtr<Engine::Node> m_effects;
};

TEST_F(BubbleVisuals, AnAnimatorWithoutPopReportsOnlyWhenDestroyed)
{
    BurstRecorder recorder;
    {
        // The last numbers before the flags are a delay of 0.1 s and a duration of 0.2 s. The 30
        // frames of 16 ms below make 480 ms, well past the 300 ms both need.
        BubbleAnimator animator(&recorder, m_scene.Get(), m_effects.Get(), Bubble(1, 2), Vec2(0, 0), Vec2(100, 0),
                                false, 1.0f, 2.0f, 0.1f, 0.2f, false, false, nullptr);
        animator.AddToTagHigh(3);
        for (int frame = 0; frame < 30; ++frame)
            Frame(animator, 16.0f);
        EXPECT_TRUE(animator.IsFinished());
        // Finishing alone reports nothing when the animator has no pop. The report comes from the
        // destructor at the end of this block.
        EXPECT_TRUE(recorder.tags.empty());
    }
    ASSERT_EQ(recorder.tags.size(), 1u);
    // AddToTagHigh adds to the upper 16 bits of the tag, so 3 arrives as 3 << 16 = 196608 with the
    // lower half still zero.
    EXPECT_EQ(recorder.tags[0], 3u << 16);
    EXPECT_EQ(m_scene->GetChildCount(), 1u) << "the graphic left the parent";
}

TEST_F(BubbleVisuals, WithoutFollowingThePathTheBubbleOnlyScalesThenJumpsToTheEnd)
{
    BubbleAnimator animator(nullptr, m_scene.Get(), m_effects.Get(), Bubble(1, 3), Vec2(10, 20), Vec2(110, 220), false,
                            1.0f, 3.0f, 0.0f, 0.5f, false, false, nullptr);
    Frame(animator, 250.0f);
    // Half of the 0.5 s has passed, so the scale is 1 + (3 - 1) * 0.5 = 2, while the position has
    // not moved from the start.
    EXPECT_FLOAT_EQ(animator.GetCurrentScale(), 2.0f);
    EXPECT_EQ(PositionOf(animator.GetGraphic()), Vec2(10, 20));
    EXPECT_FLOAT_EQ(animator.GetGraphic()->GetTransform()->GetScale().x, 2.0f);
    // 550 ms in total overshoots the 500 ms duration. Scale and position must stop at their end
    // values, and z is never scaled.
    Frame(animator, 300.0f);
    EXPECT_TRUE(animator.IsFinished());
    EXPECT_EQ(PositionOf(animator.GetGraphic()), Vec2(110, 220));
    EXPECT_FLOAT_EQ(animator.GetGraphic()->GetTransform()->GetScale().x, 3.0f);
    EXPECT_FLOAT_EQ(animator.GetGraphic()->GetTransform()->GetScale().z, 1.0f);
}

TEST_F(BubbleVisuals, FollowingThePathStartsBehindAndAcceleratesInWholePixels)
{
    BubbleAnimator animator(nullptr, m_scene.Get(), m_effects.Get(), Bubble(1, 3), Vec2(0, 0), Vec2(1000, -1000), false,
                            1.0f, 1.0f, 0.0f, 1.0f, true, false, nullptr);
    // 1000 * 0.1768698 is 176.87 and comes out as 176, and the negative axis as -176. The fraction
    // is cut towards zero on both axes; rounding down would give -177.
    Frame(animator, 500.0f);
    // t = 0.5: u = (0.5263158 - 0.05)^2 - 0.05 = 0.1768698
    EXPECT_EQ(PositionOf(animator.GetGraphic()), Vec2(176, -176));
}

TEST_F(BubbleVisuals, WithAPopTheBubbleBurstsAfterTheDelayAndEndsWhenThePopHasPlayed)
{
    BurstRecorder recorder;
    auto animator = std::make_unique<BubbleAnimator>(&recorder, m_scene.Get(), m_effects.Get(), Bubble(45),
                                                     Vec2(50, 50), Vec2(50, 50), true, 1.0f, 1.0f, 0.05f, 0.01f, false,
                                                     false, nullptr);
    EXPECT_EQ(animator->GetGraphic()->GetCurrentAnimationId(), 0x028DC4DBu) << "0 of 0 strength";
    // 40 ms is still inside the 50 ms delay, so the bubble shows and the pop waits. The next frame
    // brings the total to 56 ms and triggers the burst.
    Frame(*animator, 40.0f);
    EXPECT_TRUE(animator->GetGraphic()->GetRoot()->IsVisible());
    EXPECT_FALSE(animator->GetPop()->IsStarted());
    Frame(*animator, 16.0f);
    EXPECT_FALSE(animator->GetGraphic()->GetRoot()->IsVisible());
    EXPECT_TRUE(animator->GetPop()->IsStarted());
    // With a pop the report comes at the moment of the burst, not at destruction.
    ASSERT_EQ(recorder.kinds, std::vector<int32_t>{45});
    EXPECT_EQ(animator->GetPop()->GetAnimation()->GetParent(), m_effects.Get());
    int frames = 0;
    // The animator's own delay and duration are over by the first frames, so the pop decides when
    // this ends. The limit of 400 frames keeps a pop that never ends from hanging the test.
    while (!animator->IsFinished() && frames < 400) {
        EXPECT_TRUE(animator->GetPop()->IsActive()) << "past its duration, it waits for the pop";
        Frame(*animator, 16.0f);
        ++frames;
    }
    EXPECT_TRUE(animator->IsFinished());
    EXPECT_GT(frames, 3);
    // The destructor must notice that the burst was already reported and not send a second one,
    // unlike the animator without a pop.
    animator.reset();
    EXPECT_EQ(recorder.kinds.size(), 1u) << "reported once";
    EXPECT_EQ(m_effects->GetChildCount(), 0u);
}

TEST_F(BubbleVisuals, ATrailOfTheAnimatorEmitsAfterTheDelayAndLeavesWhenItsParticlesAreGone)
{
    ParticleEffectLibrary* library = ParticleEffectLibrary::GetInstance();
    // This reference keeps the trail alive after the animator has let go of it, so its state can
    // still be read below.
    Engine::SharedPtr<Engine::ParticleEffectSet> trail(library->CreateTrail(Vec2(0, 0), 0x99B2A8CD, 1));
    // Switched off by hand, so that the animator turning it on after the 20 ms delay can be seen.
    trail->m_emitting = false;
    BubbleAnimator animator(nullptr, m_scene.Get(), m_effects.Get(), Bubble(1, 2), Vec2(0, 0), Vec2(300, 0), false, 1.0f,
                            1.0f, 0.02f, 0.2f, true, false, trail.Get());
    EXPECT_EQ(trail->GetParent(), m_effects.Get());
    Frame(animator, 30.0f);
    EXPECT_TRUE(trail->m_emitting);
    for (int frame = 0; frame < 20; ++frame)
        Frame(animator, 16.0f);
    EXPECT_TRUE(animator.IsFinished());
    // The animator drops its trail as soon as it finishes, at the latest 30 + 20 * 16 = 350 ms in,
    // against 220 ms of delay and flight.
    EXPECT_EQ(animator.GetTrail(), nullptr);
    EXPECT_FALSE(trail->m_emitting);
    // Stopping the emission does not remove the set at once. It stays attached while its last
    // particles play out, and only scene steps are needed for it to leave.
    for (int frame = 0; frame < 100 && trail->GetParent() != nullptr; ++frame)
        StepFrame(16, *m_scene);
    EXPECT_EQ(trail->GetParent(), nullptr);
}

TEST_F(BubbleVisuals, ABubbleActorLeavesItsParentAloneWhenItsGraphicIsGone)
{
    Engine::SharedPtr<Engine::Node> other(new Engine::Node());
    {
        BubbleActor actor(m_scene.Get(), Bubble(1, 4), Vec2(5, 6), false, true, 0, 2.5f);
        EXPECT_EQ(m_scene->GetFirstChild(), actor.GetGraphic()) << "inserted first";
        EXPECT_TRUE(actor.GetGraphic()->IsLoose());
        // Takes the graphic away behind the actor's back and puts another node in the scene. The
        // actor's destructor must then remove nothing, which leaves the effects node and the other
        // node: 2 children.
        m_scene->RemoveChild(actor.GetGraphic());
        m_scene->AddChild(other.Get());
    }
    EXPECT_EQ(m_scene->GetChildCount(), 2u);
}

TEST_F(BubbleVisuals, TheCannonBallDragsItsTrailAndStopsItWhenItStops)
{
    CannonBallActor ball(m_scene.Get(), Bubble(1, 6), 100.0f, 500.0f, 0.0f);
    ball.SetTrail(new ShotTrail(Vec2(100, 500), 0x13D00E0F, m_scene.Get(), 0));
    for (int frame = 1; frame <= 5; ++frame) {
        // Each frame moves the ball 30 up, so after five it stands at 500 - 150 = 350, and the
        // emitter must have followed it there.
        ball.SetPosition(Vec2(100.0f, 500.0f - 30.0f * float(frame)));
        ball.Update(16.0f);
        StepFrame(16, *m_scene);
    }
    EXPECT_EQ(ball.GetTrail()->GetSet()->m_emitterPosition.y, 350);
    EXPECT_EQ(PositionOf(ball.GetGraphic()), Vec2(100, 350));
    // No SetPosition came before this update. An unchanged position is how the ball tells that it
    // has stopped, and it then turns the trail's emission off.
    ball.Update(16.0f);
    EXPECT_FALSE(ball.GetTrail()->GetSet()->m_emitting);
}

TEST_F(BubbleVisuals, ARainbowPopPuffsInFiveColoursAndOthersInTheirPopTexture)
{
    BubblePopActor rainbow(Bubble(9), m_effects.Get(), 0x7EB9E393, 40.0f, 30.0f);
    BubblePopActor plain(Bubble(1, 8), m_effects.Get(), 0x7EB9E393, 40.0f, 30.0f);
    // Neither pop is started. Five frames of 16 ms are enough for both puffs to hold particles.
    for (int frame = 0; frame < 5; ++frame) {
        StepFrame(16, *m_scene);
        rainbow.Update(16);
        plain.Update(16);
    }
    ASSERT_GT(rainbow.GetParticles()->GetCount(), 0) << "before Start the puff emits all the same";
    ASSERT_GT(plain.GetParticles()->GetCount(), 0);
    bool coloured = false;
    for (int16_t i = 0; i < rainbow.GetParticles()->GetCount(); ++i) {
        const Colour c = rainbow.GetParticles()->GetParticle(i).colour;
        // One particle that is not white is enough for the rainbow. The plain pop is held to the
        // stricter rule below: all its particles must be white.
        coloured = coloured || !(c.r == 255 && c.g == 255 && c.b == 255);
    }
    EXPECT_TRUE(coloured);
    for (int16_t i = 0; i < plain.GetParticles()->GetCount(); ++i) {
        const Colour c = plain.GetParticles()->GetParticle(i).colour;
        EXPECT_TRUE(c.r == 255 && c.g == 255 && c.b == 255);
    }
    // The particles are anchored at the position given to the constructor, although they hang from
    // the effects node.
    EXPECT_EQ(plain.GetParticles()->GetParticle(0).anchor, Vec2(40, 30));
    EXPECT_EQ(std::string(plain.GetParticles()->GetName().GetData()), "Pop");
}

TEST_F(BubbleVisuals, APopThatNeverStartedLeavesNothingBehind)
{
    {
        BubblePopActor pop(Bubble(1, 2), m_effects.Get(), 0x7EB9E393, 0.0f, 0.0f);
        EXPECT_EQ(m_effects->GetChildCount(), 1u) << "the puff only";
        StepFrame(16, *m_scene);
        // The pop is updated but not started, so the destructor has only the puff to take down.
        pop.Update(16);
    }
    EXPECT_EQ(m_effects->GetChildCount(), 0u);
}

TEST(PulseTintTest, AHalfSecondPulseTintsThereAndBack)
{
    Engine::SharedPtr<Engine::TextureDrawer> target(new Engine::TextureDrawer(0, Engine::Rect{0, 0, 1, 1}, 0, 0, 0, 0, 1, 1));
    PulseTint tint(target.Get());
    tint.Update(100);
    EXPECT_EQ(tint.GetColour(), Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0))) << "inactive: nothing changes";
    // One pulse of 500 ms goes out and back, so the peak lies at 250 ms. At 125 ms it is halfway
    // out: green and blue are 255 * 0.5 = 127.5, cut to 127, and the scale is 1 + 0.5 * 0.5 =
    // 1.25.
    tint.Start(1, 500, Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)),
               Colour(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255)), false, 1.0f, 1.5f);
    tint.Update(125);
    EXPECT_EQ(tint.GetColour(), Colour(uint8_t(255), uint8_t(127), uint8_t(127), uint8_t(255)));
    EXPECT_FLOAT_EQ(tint.GetScale(), 1.25f);
    tint.Update(125);
    EXPECT_EQ(tint.GetColour(), Colour(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255)));
    // 125 + 125 + 250 = 500 ms completes the only pulse. The tint goes inactive with the first
    // colour and scale 1 restored.
    tint.Update(250);
    EXPECT_FALSE(tint.IsActive());
    EXPECT_EQ(tint.GetColour(), Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)));
    EXPECT_FLOAT_EQ(target->GetTransform()->GetScale().x, 1.0f);
}

TEST(PulseTintTest, DeletedMidPulseTheNodeIsBackAtRest)
{
    Engine::SharedPtr<Engine::Node> target(new Engine::Node());
    auto* drawer = new Engine::TextureDrawer(0, Engine::Rect{0, 0, 1, 1}, 0, 0, 0, 0, 1, 1);
    // The tint gets the parent, not the drawer, so the scale checks below read the parent node.
    target->AddChild(drawer);
    {
        PulseTint tint(target.Get());
        tint.Start(3, 400, Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)),
                   Colour(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255)), true, 1.0f, 2.0f);
        // A quarter of a 400 ms pulse is halfway to the peak, so the scale is 1 + (2 - 1) * 0.5 =
        // 1.5.
        tint.Update(100);
        EXPECT_FLOAT_EQ(target->GetTransform()->GetScale().x, 1.5f);
        // A frame longer than a pulse keeps the colour in range.
        tint.Update(1100);
        // The tint must still be running here, so that the destructor at the end of the block has
        // an unfinished pulse to undo.
        EXPECT_TRUE(tint.IsActive());
    }
    EXPECT_FLOAT_EQ(target->GetTransform()->GetScale().x, 1.0f);
    (void)drawer;
}

TEST_F(BubbleVisuals, AnUnderwaterBubbleBurstsOnThe94thFrameOf16Ms)
{
    UnderWaterBubble bubble(m_scene.Get(), Vec2(200, 900), 1500, 0.5f, 1.0f);
    // The bubble lives 1500 ms. 93 frames of 16 ms make 1488 ms and it still floats; the 94th
    // makes 1504 ms and bursts it.
    for (int frame = 1; frame <= 93; ++frame) {
        bubble.Update(16);
        ASSERT_NE(bubble.GetNode(), nullptr) << frame;
    }
    EXPECT_FLOAT_EQ(bubble.GetNode()->GetTransform()->GetScale().x, 0.5f) << "never beyond its size";
    const Vec2 last = PositionOf(bubble.GetNode());
    // It rises 1.6 pixels in a 16 ms frame, so after 93 frames it is 148.8 higher, at 751.2.
    EXPECT_NEAR(last.y, 900.0f - 93.0f * 1.6f, 1e-2f);
    bubble.Update(16);
    EXPECT_EQ(bubble.GetNode(), nullptr);
    ASSERT_NE(bubble.GetPop(), nullptr);
    // The burst frame does not move the bubble any further: the pop takes over the last position,
    // and the size as well.
    EXPECT_EQ(PositionOf(bubble.GetPop()), last);
    EXPECT_FLOAT_EQ(bubble.GetPop()->GetTransform()->GetScale().x, 0.5f);
    EXPECT_FLOAT_EQ(bubble.GetPop()->GetAlpha(), 0.5f);
    EXPECT_TRUE(bubble.IsAlive());
    // The bubble stays alive while its pop plays, and the scene steps alone advance that pop.
    for (int frame = 0; frame < 200 && bubble.IsAlive(); ++frame)
        StepFrame(16, *m_scene);
    EXPECT_FALSE(bubble.IsAlive());
    // The pop node leaves its parent one step after the bubble stops being alive, not in the same
    // step.
    StepFrame(16, *m_scene);
    EXPECT_EQ(bubble.GetPop()->GetParent(), nullptr);
}

TEST_F(BubbleVisuals, AnUnderwaterBubbleReachesHalfSizeIn125Ms)
{
    UnderWaterBubble bubble(m_scene.Get(), Vec2(0, 0), 5000, 0.5f, 1.0f);
    // The size grows by 0.004 per millisecond: 0.4 after 100 ms and 0.5 after 125 ms. There it
    // meets the size given to the constructor and stays, even after a frame of 1000 ms.
    bubble.Update(100);
    EXPECT_FLOAT_EQ(bubble.GetNode()->GetTransform()->GetScale().x, 0.4f);
    bubble.Update(25);
    EXPECT_FLOAT_EQ(bubble.GetNode()->GetTransform()->GetScale().x, 0.5f);
    bubble.Update(1000);
    EXPECT_FLOAT_EQ(bubble.GetNode()->GetTransform()->GetScale().x, 0.5f);
}

TEST_F(BubbleVisuals, ASpinTurnsTheFruitWhenItsWaitIsOver)
{
    Engine::SharedPtr<BubbleGraphicsNode> fruit(new BubbleGraphicsNode(false));
    fruit->SetBubble(Vec2(0, 0), Bubble(49), false, 1.0f, 1.0f);
    ASSERT_NE(fruit->GetEffectNode(), nullptr);
    SpinFruitRotationEffect spin(fruit.Get(), 300, 0.5235988f);
    // Update returns true while the effect still waits. 18 frames make 288 of the 300 ms; the 19th
    // makes 304 ms, turns the fruit and returns false.
    for (int frame = 1; frame <= 18; ++frame)
        EXPECT_TRUE(spin.Update(16)) << frame;
    EXPECT_EQ(spin.GetSpinAnimation()->GetParent(), fruit.Get());
    EXPECT_FALSE(spin.Update(16));
    const Engine::Quaternion turned = fruit->GetEffectNode()->GetTransform()->GetRotation();
    // A quaternion holds the sine of half the angle. The turn of 0.5235988 radians (30 degrees)
    // runs in the negative direction, so z is -sin(15 degrees), about -0.2588.
    EXPECT_NEAR(turned.z, -std::sin(0.5235988f / 2.0f), 1e-5f);

    SpinFruitRotationEffect once(fruit.Get(), 300, 1.0f);
    // Reaching the wait exactly counts as over; it need not be exceeded.
    EXPECT_FALSE(once.Update(300)) << "a frame of the whole wait ends it at once";

    Engine::SharedPtr<BubbleGraphicsNode> plain(new BubbleGraphicsNode(false));
    plain->SetBubble(Vec2(0, 0), Bubble(1, 2), false, 1.0f, 1.0f);
    // This bubble has no effect node to turn. The effect must end on its first update and must not
    // create one.
    SpinFruitRotationEffect none(plain.Get(), 0, 1.0f);
    EXPECT_FALSE(none.Update(16));
    EXPECT_EQ(plain->GetEffectNode(), nullptr);
}

} // namespace
} // namespace Kelvane::Fizzgrove
