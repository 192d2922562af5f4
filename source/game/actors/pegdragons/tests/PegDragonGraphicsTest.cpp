/*
 * Checks the dragon's look on a small scene graph: when it hangs in the tree, which animation
 * plays and how it is mirrored. The root has two layers, so that moving between parents can be
 * seen from their child counts. Animations run on by stepping frames on the root, which reaches
 * the graphics only while they are attached, so the tests of animations show them first. The
 * identity of the playing node tells an animation that goes on from one that was started again.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/actors/pegdragons/PegDragonGraphics.h"
#include "source/game/actors/tests/CharacterTesting.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec3;
using Group = PegDragonGraphics::eGroup;

class PegDragonGraphicsTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite; the tests then share the loaded content.
    static void SetUpTestSuite() { Tests::UseLevelBundle({}); }
    void SetUp() override
    {
        std::srand(4);
        m_root = new Engine::Node();
        m_entry = new Engine::Node();
        m_front = new Engine::Node();
        m_root->AddChild(m_entry.Get());
        m_root->AddChild(m_front.Get());
        // Built with the entry layer as parent and mode 0, but not yet attached: that waits for
        // SetVisible.
        m_graphics = std::make_unique<PegDragonGraphics>(m_entry.Get(), 0);
        m_graphics->SetPosition(Engine::Vec2(300, 700));
    }

    // Frames until the current animation is no longer _group; false when it never ends.
    bool RunUntilNot(int32_t _group)
    {
        // 600 frames of 16 ms give an animation 9.6 seconds to end.
        for (int i = 0; i < 600; ++i) {
            if (m_graphics->GetCurrentGroup() != _group)
                return true;
            Content::Testing::StepFrame(16, *m_root);
        }
        return false;
    }
    Vec3 Mirroring() const { return m_graphics->GetAnimationNode()->GetTransform()->GetScale(); }
    Engine::FlashPlayerNode* Playing() const
    {
        return m_graphics->GetAnimations()->GetImplementation()->GetCurrentAnimation();
    }

    Engine::SharedPtr<Engine::Node> m_root;
    Engine::SharedPtr<Engine::Node> m_entry;
    Engine::SharedPtr<Engine::Node> m_front;
    std::unique_ptr<PegDragonGraphics> m_graphics;
};

TEST_F(PegDragonGraphicsTest, AttachesOnceWhenShownAndFollowsItsParent)
{
    EXPECT_FALSE(m_graphics->IsAttached());
    EXPECT_EQ(m_entry->GetChildCount(), 0u);
    m_graphics->SetVisible(true);
    // The second call must not add the root again, which the child count of 1 confirms.
    m_graphics->SetVisible(true);
    EXPECT_EQ(m_entry->GetChildCount(), 1u);
    EXPECT_EQ(m_graphics->GetCurrentGroup(), Group::kIdle);
    EXPECT_TRUE(m_graphics->GetRoot()->IsVisible());

    m_graphics->SetParent(m_front.Get());
    EXPECT_EQ(m_entry->GetChildCount(), 0u);
    EXPECT_EQ(m_graphics->GetRoot()->GetParent(), m_front.Get());

    // Hiding takes the root out of its layer and makes it inactive, beyond just not drawing it.
    m_graphics->SetVisible(false);
    EXPECT_EQ(m_front->GetChildCount(), 0u);
    EXPECT_FALSE(m_graphics->GetRoot()->IsActive());
    // Hidden, a new parent is only recorded.
    m_graphics->SetParent(m_entry.Get());
    EXPECT_EQ(m_entry->GetChildCount(), 0u);
    m_graphics->SetVisible(true);
    EXPECT_EQ(m_graphics->GetRoot()->GetParent(), m_entry.Get());
}

TEST_F(PegDragonGraphicsTest, TurnsMirrorWhenTheyEndByTheLatestFacing)
{
    m_graphics->SetVisible(true);
    m_graphics->SetFacing(0.0f);
    // Neither 0 nor 1 starts a turn on a newly shown dragon; -1 is the first facing that does.
    m_graphics->SetFacing(1.0f);
    EXPECT_EQ(m_graphics->GetCurrentGroup(), Group::kIdle);

    m_graphics->SetFacing(-1.0f);
    EXPECT_EQ(m_graphics->GetCurrentGroup(), Group::kTurn);
    Engine::FlashPlayerNode* turn = Playing();
    // Turning back halfway leaves the running turn and the mirroring alone. The new facing counts
    // when the turn ends: 1 gives a scale of -1 in x, where -1 would have left it at 1.
    m_graphics->SetFacing(1.0f);
    EXPECT_EQ(Playing(), turn) << "the running turn is not restarted";
    EXPECT_EQ(Mirroring(), Vec3(1, 1, 1));
    ASSERT_TRUE(RunUntilNot(Group::kTurn));
    EXPECT_EQ(m_graphics->GetCurrentGroup(), Group::kIdle);
    EXPECT_EQ(Mirroring(), Vec3(-1, 1, 1));
}

TEST_F(PegDragonGraphicsTest, BonkCutsATurnShortAndRepeatedBonksOnlyKeepTheParticlesGoing)
{
    m_graphics->SetVisible(true);
    m_graphics->SetFacing(-1.0f);
    ASSERT_TRUE(RunUntilNot(Group::kTurn));
    // Starts a second turn, whose mirroring would normally wait for its end. The bonk replaces
    // that animation, so the mirroring has to be applied right away or it would be lost.
    m_graphics->SetFacing(1.0f);
    m_graphics->Bonk();
    EXPECT_EQ(Mirroring(), Vec3(-1, 1, 1)) << "mirrored at once";
    EXPECT_EQ(m_graphics->GetCurrentGroup(), Group::kBonk);
    Engine::ParticleEffectSet* particles = m_graphics->GetHeadBonk();
    EXPECT_TRUE(particles->m_emitting);
    EXPECT_EQ(particles->m_emitTimeLeft, 100);

    Engine::FlashPlayerNode* bonk = Playing();
    // Lets some of the 100 run down, so that the second bonk's reset to the full time can be seen.
    Content::Testing::StepFrame(48, *m_root);
    ASSERT_LT(particles->m_emitTimeLeft, 100);
    m_graphics->Bonk();
    EXPECT_EQ(Playing(), bonk) << "the bonk and its sound are not started again";
    EXPECT_EQ(particles->m_emitTimeLeft, 100);
    ASSERT_TRUE(RunUntilNot(Group::kBonk));
    EXPECT_EQ(m_graphics->GetCurrentGroup(), Group::kIdle);

    // Hiding stops the emission, even with time left from the last bonk.
    m_graphics->SetVisible(false);
    EXPECT_FALSE(particles->m_emitting);
}

TEST_F(PegDragonGraphicsTest, ALevelChangeRebuildsTheLookAndUnmirrors)
{
    m_graphics->SetVisible(true);
    // Two full turns, to -1 and back to 1, are needed to reach the mirrored state that the level
    // change has to undo.
    m_graphics->SetFacing(-1.0f);
    ASSERT_TRUE(RunUntilNot(Group::kTurn));
    m_graphics->SetFacing(1.0f);
    ASSERT_TRUE(RunUntilNot(Group::kTurn));
    ASSERT_EQ(Mirroring(), Vec3(-1, 1, 1));

    Engine::FlashPlayerNode* idle = Playing();
    // Setting the mode it already has keeps the same node playing; only a different mode rebuilds
    // the look.
    m_graphics->SetMode(0, false);
    EXPECT_EQ(Playing(), idle);
    m_graphics->SetMode(2, false);
    EXPECT_EQ(m_graphics->GetMode(), 2);
    EXPECT_EQ(m_graphics->GetCurrentGroup(), Group::kLevelChange);
    EXPECT_EQ(Mirroring(), Vec3(1, 1, 1));
    EXPECT_EQ(m_graphics->GetAnimationNode()->GetChildCount(), 1u) << "the old look's node left";
    ASSERT_TRUE(RunUntilNot(Group::kLevelChange));
    EXPECT_EQ(m_graphics->GetCurrentGroup(), Group::kIdle);
}

} // namespace
} // namespace Kelvane::Fizzgrove
