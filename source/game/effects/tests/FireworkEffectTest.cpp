/*
 * Runs fireworks, the dialog layer that keeps them going and the lava trigger effect against real
 * bundle assets, stepping time by hand. Each test builds its effects on the fixture's root node
 * and checks their state after chosen amounts of time. Where particles have to age, StepFrame
 * comes before the effect's own Update, so the effect sees the particle counts of that frame.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/effects/FireworkDialogLayer.h"
#include "source/game/effects/FireworkEffect.h"
#include "source/game/LavaTriggerEffect.h"
#include "source/gui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace Kelvane::Fizzgrove {
namespace {

using Content::Testing::StepFrame;
using Engine::Vec2;

// The last entry of ParticleEffectLibrary::kPopTextures, one of the pictures the bundle must hold.
constexpr uint32_t kFireworkSpark = 0x837B6787;

class Fireworks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FAIL is fatal in SetUp, so the test body is skipped instead of running without a GL
        // context or assets.
        if (Content::Testing::BundleAssets() == nullptr)
            FAIL() << "no offscreen GL context or content bundle: the GL tests need Mesa (scripts/install-deps)";
        // A fixed seed makes the random draws repeat from run to run with the same C library.
        std::srand(3);
        m_root = new Engine::Node();
    }

    // As a fixture member it outlives the effects and layers declared inside a test body, which
    // are destroyed first and still need their parent.
    Engine::SharedPtr<Engine::Node> m_root;
};

// The factor 57.29578 turns radians into degrees. Spark 3, for example, is expected at -90 + 135 =
// 45 degrees.
TEST_F(Fireworks, EightSparksStartAtMinusNinetyDegreesAndGoRoundInEighths)
{
    FireworkEffect firework(m_root.Get(), Vec2(50, 60), kFireworkSpark, 8, 500, 0, 20.0f, 1.0f);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_NEAR(firework.GetSparkAngle(i) * 57.29578f, -90.0f + 45.0f * float(i), 1e-3f) << i;
    EXPECT_EQ(firework.GetPosition(), Vec2(50, 60));
    EXPECT_EQ(firework.GetTextureId(), kFireworkSpark);
}

// The two fireworks differ only in their delay, 0 against 300 ms. After 100 ms the first has a
// radius of 20 while the second is still waiting at 0.
TEST_F(Fireworks, WithoutDelayImagesAndTrailsShowAtTheOriginFromTheStart)
{
    FireworkEffect prompt(m_root.Get(), Vec2(0, 0), kFireworkSpark, 4, 500, 0, 20.0f, 1.0f);
    FireworkEffect delayed(m_root.Get(), Vec2(0, 0), kFireworkSpark, 4, 500, 300, 20.0f, 1.0f);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(prompt.GetSparkImage(i)->IsVisible());
        EXPECT_TRUE(prompt.GetSparkTrail(i)->m_emitting);
        EXPECT_EQ(prompt.GetSparkImage(i)->GetTransform()->GetPosition().x, 0.0f);
        EXPECT_FALSE(delayed.GetSparkImage(i)->IsVisible());
        EXPECT_FALSE(delayed.GetSparkTrail(i)->m_emitting);
    }
    // The ring grows speed units per 100 ms once the delay has passed.
    prompt.Update(100);
    delayed.Update(100);
    EXPECT_FLOAT_EQ(prompt.GetRadius(), 20.0f);
    EXPECT_FLOAT_EQ(delayed.GetRadius(), 0.0f);
    EXPECT_NEAR(prompt.GetSparkImage(0)->GetTransform()->GetPosition().y, -20.0f, 1e-4f) << "spark 0 flies up";
    EXPECT_EQ(prompt.GetSparkTrail(0)->m_emitterPosition.y, -20);
}

// With no flight time the burst happens at radius 0, and the sprinkle sets exist only from that
// first Update on.
TEST_F(Fireworks, AZeroDurationBurstsInItsFirstUpdateAndDiesWhenTheSprinklesAreGone)
{
    FireworkEffect firework(m_root.Get(), Vec2(0, 0), kFireworkSpark, 5, 0, 0, 20.0f, 1.0f);
    EXPECT_EQ(firework.GetSparkSprinkle(0), nullptr);
    firework.Update(16);
    EXPECT_TRUE(firework.IsActive());
    EXPECT_FLOAT_EQ(firework.GetRadius(), 0.0f);
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_NE(firework.GetSparkSprinkle(i), nullptr);
        EXPECT_EQ(std::string(firework.GetSparkSprinkle(i)->GetName().GetData()), "FireworkSprinkle");
        EXPECT_FALSE(firework.GetSparkImage(i)->IsVisible());
    }
    int frames = 0;
    // The cap of 500 frames, 8 seconds of stepped time, turns an effect that never ends into a
    // failed check instead of a hang.
    while (firework.IsActive() && frames < 500) {
        StepFrame(16, *m_root);
        firework.Update(16);
        ++frames;
    }
    EXPECT_FALSE(firework.IsActive());
    // Six frames of 16 ms make 96 ms, still inside the 100 ms of emission, so the effect can't be
    // over by then.
    EXPECT_GT(frames, 6) << "the sprinkles emit for 100 ms first";
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(firework.GetSparkSprinkle(i)->GetCount(), 0);
}

// The images give each slot its position and texture, and a replacement must take both over. Every
// slot is checked for an active firework after each layer Update, so a gap of even one frame
// fails.
TEST_F(Fireworks, DialogLayerReplacesEachEndedFireworkInItsSlotInTheSameFrame)
{
    const uint32_t textures[] = {0xAD77E6E5, 0xD9886A23, 0x559AE67A};
    for (int i = 0; i < 3; ++i) {
        auto* image = new Image(textures[i]);
        image->SetPosition(Vec2(20.0f * float(i), 30.0f));
        m_root->AddChild(image);
    }
    FireworkDialogLayer layer;
    layer.Start(m_root.Get());
    ASSERT_EQ(layer.GetEffects().GetCount(), 3u);
    for (Engine::Node* child = m_root->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        // The fireworks hang on the same root, so the type check picks out the images, which Start
        // must have hidden.
        if (Engine::IsInstanceOf<Image>(child)) {
            EXPECT_FALSE(child->IsVisible());
        }
    }
    std::map<int, int> replaced;
    for (int frame = 0; frame < 400; ++frame) {
        // These pointers are only compared afterwards, not followed, since a replaced firework may
        // already be deleted.
        FireworkEffect* before[3];
        for (uint32_t i = 0; i < 3; ++i)
            before[i] = layer.GetEffects()[i];
        StepFrame(16, *m_root);
        layer.Update();
        ASSERT_EQ(layer.GetEffects().GetCount(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            FireworkEffect* now = layer.GetEffects()[i];
            EXPECT_TRUE(now->IsActive());
            if (now == before[i])
                continue;
            ++replaced[int(i)];
            EXPECT_EQ(now->GetPosition(), Vec2(20.0f * float(i), 30.0f));
            EXPECT_EQ(now->GetTextureId(), textures[i]);
            EXPECT_EQ(now->GetNode()->GetParent(), m_root.Get());
        }
    }
    // The map is keyed by slot, so a size of 3 means each slot was replaced at least once within
    // the 6.4 seconds.
    EXPECT_EQ(replaced.size(), 3u);
    layer.Clear();
    EXPECT_EQ(layer.GetEffects().GetCount(), 0u);
    EXPECT_EQ(m_root->GetChildCount(), 3u) << "only the images stay";
}

// A normal frame first brings the radius above zero; otherwise an unchanged radius after the empty
// frame would prove nothing.
TEST_F(Fireworks, DialogLayerPassesAFrameUnderAMillisecondAsNothing)
{
    auto* image = new Image(kFireworkSpark);
    m_root->AddChild(image);
    FireworkDialogLayer layer;
    layer.Start(m_root.Get());
    ASSERT_EQ(layer.GetEffects().GetCount(), 1u);
    FireworkEffect* firework = layer.GetEffects()[0];
    StepFrame(16, *m_root);
    layer.Update();
    const float radius = firework->GetRadius();
    ASSERT_GT(radius, 0.0f);
    // The frame clock counts whole milliseconds: a frame shorter than one is 0.
    Content::Testing::StepClock(0);
    layer.Update();
    EXPECT_EQ(layer.GetEffects()[0], firework);
    EXPECT_FLOAT_EQ(firework->GetRadius(), radius);
}

// Scale and spark count must come from the same draw. A scale of 1.4 gives 5 + 2 = 7 sparks, and
// 1.9 gives 5 + 4 = 9 because 4.5 is cut down.
TEST_F(Fireworks, CreateEffectDrawsItsSizeFromOneRandomTenth)
{
    FireworkDialogLayer layer;
    layer.Start(m_root.Get());
    for (int n = 0; n < 50; ++n) {
        const Vec2 at(1, 2);
        // The effect is not entered in the layer's list here, so the test owns it and deletes it
        // at the end of each round.
        std::unique_ptr<FireworkEffect> effect(layer.CreateEffect(&at, kFireworkSpark, 0));
        const int32_t sparks = effect->GetSparkCount();
        EXPECT_GE(sparks, 5);
        EXPECT_LE(sparks, 9);
        const float scale = effect->GetNode()->GetTransform()->GetScale().x;
        EXPECT_GE(scale, 1.0f);
        EXPECT_LE(scale, 1.9f + 1e-5f);
        // The small addition keeps a product such as 1.9999999 from being cut to 1 instead of 2.
        EXPECT_EQ(sparks, 5 + int32_t(5.0f * (scale - 1.0f) + 1e-4f));
    }
}

// Follows the effect in steps of 100 ms: it attaches in the first Update, not in the constructor,
// has slid 50 units at 200 ms and enters phase 1 at 300 ms. At 500 ms its scale is down to 0.25,
// and at 600 ms Update returns false.
TEST_F(Fireworks, LavaTriggerWithoutWaitStartsAtOnceSlidesAndIsDeadAfter600Ms)
{
    LavaTriggerEffect lava(PositionTemplate<short>(3, 4), 0, m_root.Get(), 0.0f);
    EXPECT_EQ(lava.GetNode()->GetParent(), nullptr);
    EXPECT_TRUE(lava.Update(100));
    EXPECT_EQ(lava.GetNode()->GetParent(), m_root.Get());
    ASSERT_NE(lava.GetAnimation()->GetPlayer(), nullptr) << "0x6F5454D3 is in the Level pack";
    EXPECT_TRUE(lava.GetAnimation()->GetPlayer()->IsPlaying());
    EXPECT_TRUE(lava.Update(100));
    EXPECT_FLOAT_EQ(lava.GetAnimation()->GetTransform()->GetPosition().x, 50.0f);
    EXPECT_TRUE(lava.Update(100));
    EXPECT_EQ(lava.GetPhase(), 1);
    EXPECT_TRUE(lava.Update(100));
    EXPECT_TRUE(lava.Update(100));
    EXPECT_NEAR(lava.GetAnimation()->GetTransform()->GetScale().x, 0.25f, 1e-5f);
    EXPECT_FALSE(lava.Update(100));
    EXPECT_EQ(lava.GetPhase(), 2);
}

// The wait adds up over calls: 200 ms is short of 300, and the next 100 ms reaches it exactly,
// which is enough to attach.
TEST_F(Fireworks, LavaTriggerWaitsBeforeItAttaches)
{
    LavaTriggerEffect lava(PositionTemplate<short>(0, 0), 300, m_root.Get(), 0.5f);
    EXPECT_TRUE(lava.Update(200));
    EXPECT_EQ(lava.GetNode()->GetParent(), nullptr);
    EXPECT_TRUE(lava.Update(100));
    EXPECT_EQ(lava.GetNode()->GetParent(), m_root.Get());
}

} // namespace
} // namespace Kelvane::Fizzgrove
