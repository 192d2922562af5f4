/*
 * Runs BubbleGraphicsNode against the real asset bundle in an offscreen GL context. Tests hand the
 * node a descriptor through SetBubble, step frames where an animation matters, and then look at
 * the nodes, managers, texture ids and animation ids that came out. The last two tests draw whole
 * frames and read pixels back. Many checks compare node pointers, because keeping an existing node
 * or manager instead of building a new one is part of the behaviour under test.
 */
#include "source/game/base/BubbleGraphicsNode.h"

#include "assets/tests/BundleApplication.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "engine/Timeline/FlashPlayer.h"
#include "source/game/Characters/PiggyAnimationManager.h"
#include "source/game/actors/tests/BubbleTypeTesting.h"
#include "source/game/base/BubbleFlashNodes.h"
#include "source/game/base/CrusherAnimationManager.h"
#include "source/game/base/FlashPlayerNodeCrusherIdle.h"
#include "source/game/base/FlowerAnimationManager.h"
#include "source/game/base/PackBurstAnimationManager.h"
#include "source/game/base/PeepletBubbles.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/state/AppToggles.h"
#include "tools/bundle/AssetRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Content::Testing::StepFrame;
using Engine::Vec2;

using Tests::Bubble;

// Gives each test a fresh node, a fixed random seed and default toggles.
class GraphicsNode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty
        // m_node.
        if (Content::Testing::BundleAssets() == nullptr)
            FAIL() << "no offscreen GL context or content bundle: the GL tests need Mesa (scripts/install-deps)";
        Content::Testing::LoadBundlePack("Pigs_Classic");
        std::srand(11);
        // The toggles are shared by the whole program and the peeplet test changes them, so they
        // go back to their defaults before each test.
        GetAppToggles() = AppToggles();
        m_node = new BubbleGraphicsNode(false);
    }

    // Every drawable of the node's art that shows.
    static bool ShowsAnything(Engine::Node& _node)
    {
        // A hidden node hides its whole subtree, so its children are not looked at.
        if (!_node.IsVisible())
            return false;
        // Only texture drawers and flash players count as something to see. Other nodes just group
        // their children, and an empty layer must not pass as art.
        if (Engine::IsInstanceOf<Engine::TextureDrawer>(&_node) || Engine::IsInstanceOf<Engine::FlashPlayerNode>(&_node))
            return true;
        for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
            if (ShowsAnything(*child))
                return true;
        }
        return false;
    }

    Engine::SharedPtr<BubbleGraphicsNode> m_node;
};

TEST_F(GraphicsNode, EveryKindInEveryColourBuildsFromTheBundleWithNoMissingAsset)
{
    // Every combination gets a new node, so art left over from the kind before cannot hide a gap.
    for (const bool loose : {false, true}) {
        for (int32_t kind = 0; kind <= BubbleArt::kLastKind; ++kind) {
            for (int32_t colour = 0; colour <= 8; ++colour) {
                Engine::SharedPtr<BubbleGraphicsNode> node(new BubbleGraphicsNode(true));
                // Comes before SetBubble, which picks the layout for a loose or a board bubble
                // while it builds.
                node->SetLoose(loose);
                // The capture spans the build, the free object and one frame, so an asset that is
                // first asked for in any of these steps is caught too.
                testing::internal::CaptureStderr();
                node->SetBubble(Vec2(100, 100), Bubble(kind, colour), true, 1.0f, 1.0f);
                node->AddFreeObject(Bubble(kind, colour), Vec2(0, 0), 0.0f);
                StepFrame(16, *node);
                const std::string log = testing::internal::GetCapturedStderr();
                EXPECT_EQ(log.find("ERROR"), std::string::npos)
                    << log << "kind " << kind << " colour " << colour << (loose ? " loose" : "");
                // These kinds are drawn by a special manager, so they must show something even if
                // the art table has no entry for them.
                const bool special = kind == 38 || kind == 41 || kind == 51 || kind == 54;
                const bool pig = kind == 19 || kind == 32 || kind == 66 || kind == 67;
                // Pigs are drawn by the pig manager, so having one is the whole check and the art
                // table is not asked.
                if (pig) {
                    EXPECT_NE(node->GetPigManager(), nullptr) << "kind " << kind;
                    continue;
                }
                // The comparison works both ways: a kind with neither a manager, nor default art,
                // nor a shine has to show nothing at all.
                const bool art = special || BubbleArt::GetDefaultArt(Bubble(kind, colour)).id != 0
                    || BubbleGraphicsNode::ShineVisible(Bubble(kind, colour));
                EXPECT_EQ(ShowsAnything(*node->GetRoot()), art) << "kind " << kind << " colour " << colour;
            }
        }
    }
}

TEST_F(GraphicsNode, TheEmptyDescriptorOnlyMovesTheNode)
{
    // Gives the node a state that the empty descriptor could wrongly wipe out.
    m_node->SetBubble(Vec2(10, 20), Bubble(1, 3), false, 1.0f, 1.0f);
    m_node->SetBubble(Vec2(40, 50), BubbleBase::kEmptyType, true, 1.0f, 1.0f);
    EXPECT_EQ(m_node->GetBubbleType(), Bubble(1, 3));
    EXPECT_EQ(m_node->GetBaseSprite()->GetTextureId(), 0x559AE67Au);
    EXPECT_TRUE(m_node->GetBaseSprite()->IsVisible());
    EXPECT_EQ(m_node->GetTransform()->GetPosition().x, 40.0f);
    // The appear animation was asked for, yet an empty descriptor must not start one.
    EXPECT_EQ(m_node->GetAppearLayer()->GetChildCount(), 0u);
}

TEST_F(GraphicsNode, TheSameDescriptorTwiceRebuildsNothing)
{
    // Two flag bits on kind 44 give an effect node and two overlays, so there are nodes of both
    // sorts whose identity can be compared afterwards.
    m_node->SetBubble(Vec2(0, 0), Bubble(44, 0, 0x40000 | 0x200000), false, 1.0f, 1.0f);
    Engine::FlashPlayerNode* effect = m_node->GetEffectNode();
    ASSERT_NE(effect, nullptr);
    Engine::Node* firstOverlay = m_node->GetOverlayLayer()->GetFirstChild();
    ASSERT_EQ(m_node->GetOverlayLayer()->GetChildCount(), 2u);
    // Called directly with the same descriptor and strength. The same pointers afterwards mean the
    // running effect was not restarted.
    m_node->RebuildGraphics(Bubble(44, 0, 0x40000 | 0x200000), 1.0f, 1.0f);
    EXPECT_EQ(m_node->GetEffectNode(), effect);
    EXPECT_EQ(m_node->GetOverlayLayer()->GetFirstChild(), firstOverlay);
}

// Full strength, 3 of 3, shows one animation and 2 of 3 shows another.
TEST_F(GraphicsNode, Kind45SwitchesItsArtByStrengthWithoutARebuild)
{
    m_node->SetBubble(Vec2(0, 0), Bubble(45), false, 3.0f, 3.0f);
    EXPECT_EQ(m_node->GetCurrentAnimationId(), 0xB17D0278u);
    Engine::Node* appearBefore = m_node->GetAppearLayer();
    m_node->SetStrength(2.0f, 3.0f);
    EXPECT_EQ(m_node->GetCurrentAnimationId(), 0x028DC4DBu);
    // The descriptor is unchanged, but the new strength still has to take effect. Leaving early on
    // an equal descriptor without looking at the strength would keep the weak art.
    m_node->RebuildGraphics(Bubble(45), 3.0f, 3.0f);
    EXPECT_EQ(m_node->GetCurrentAnimationId(), 0xB17D0278u);
    // The effect node must still hang under the root after the switches, or the new animation
    // would not be drawn.
    EXPECT_EQ(m_node->GetEffectNode()->GetParent(), m_node->GetRoot());
    EXPECT_EQ(m_node->GetAppearLayer(), appearBefore);
    // 0 of 0, as the bubble animator asks, fails the strength test.
    m_node->RebuildGraphics(Bubble(45), 0.0f, 0.0f);
    EXPECT_EQ(m_node->GetCurrentAnimationId(), 0x028DC4DBu);
}

TEST_F(GraphicsNode, CollectibleKeepsTheBaseAndActsAsKind2HidesIt)
{
    m_node->SetBubble(Vec2(0, 0), Bubble(1, 2, 0x100), false, 1.0f, 1.0f);
    EXPECT_TRUE(m_node->GetBaseSprite()->IsVisible());
    m_node->SetBubble(Vec2(0, 0), Bubble(1, 2, 0x800), false, 1.0f, 1.0f);
    EXPECT_FALSE(m_node->GetBaseSprite()->IsVisible());
    // Exactly one overlay after two builds: whatever the first descriptor put in this layer must
    // not pile up.
    EXPECT_EQ(m_node->GetOverlayLayer()->GetChildCount(), 1u);
    EXPECT_TRUE(m_node->GetShineSprite()->IsVisible()) << "flags 0x800 shine";
}

TEST_F(GraphicsNode, KindLayoutOnTheBoardAndLoose)
{
    m_node->SetBubble(Vec2(0, 0), Bubble(26), false, 1.0f, 1.0f);
    const Engine::NodeTransform* root = m_node->GetRoot()->GetTransform();
    EXPECT_EQ(root->GetPosition().x, 16.0f);
    EXPECT_EQ(root->GetPosition().y, 26.0f);
    // The z part of the rotation is compared with a sine, not an angle: sin(pi / 6) is 0.5.
    EXPECT_NEAR(root->GetRotation().z, std::sin(3.1415927f / 6.0f), 1e-5f);
    // The same kind without the board's offset and turn. It needs its own node because m_node is
    // already laid out for the board.
    Engine::SharedPtr<BubbleGraphicsNode> loose(new BubbleGraphicsNode(false));
    loose->SetLoose(true);
    loose->SetBubble(Vec2(0, 0), Bubble(26), false, 1.0f, 1.0f);
    EXPECT_EQ(loose->GetRoot()->GetTransform()->GetPosition().x, 0.0f);
    EXPECT_NEAR(loose->GetRoot()->GetTransform()->GetRotation().z, 0.0f, 1e-6f);
    m_node->SetBubble(Vec2(0, 0), Bubble(7), false, 1.0f, 1.0f);
    // The node held kind 26 until now, so this also shows that the root's layout follows a change
    // of kind.
    EXPECT_FLOAT_EQ(m_node->GetRoot()->GetTransform()->GetScale().x, 1.35f);
}

TEST_F(GraphicsNode, SpecialKindsKeepTheirManagerWhileItFits)
{
    m_node->SetBubble(Vec2(0, 0), Bubble(51), false, 1.0f, 1.0f);
    // Kept only to compare pointers while kind 51 stays. The later change to kind 38 replaces the
    // manager, so this must not be read after that.
    ISpecialBubbleAnimationManager* flower = m_node->GetSpecialManager();
    ASSERT_NE(flower, nullptr);
    EXPECT_EQ(flower->type, ISpecialBubbleAnimationManager::eFlower);
    EXPECT_FALSE(m_node->GetBaseSprite()->IsVisible());
    // Only the marker differs, so the manager that is already there takes the change.
    m_node->SetBubble(Vec2(0, 0), Bubble(51, 0, 0, 2), false, 1.0f, 1.0f);
    EXPECT_EQ(m_node->GetSpecialManager(), flower);
    m_node->SetBubble(Vec2(0, 0), Bubble(38), false, 1.0f, 1.0f);
    EXPECT_EQ(m_node->GetSpecialManager()->type, ISpecialBubbleAnimationManager::ePackBurst);
    m_node->SetBubble(Vec2(0, 0), Bubble(1, 4), false, 1.0f, 1.0f);
    EXPECT_EQ(m_node->GetSpecialManager(), nullptr);
    // Counted after a flower and a pack burst have come and gone, so a node left behind by either
    // one would raise the number.
    EXPECT_EQ(m_node->GetRoot()->GetChildCount(), 4u) << "the manager took its nodes with it";
}

TEST_F(GraphicsNode, AppearAnimationSignalsItsEndAndLeaves)
{
    int finished = 0;
    // The delegate is bound to this object and its method, so the object has to stay alive while
    // frames are stepped.
    struct Counter {
        int* count;
        void OnFinished(BubbleGraphicsNode*) { ++*count; }
    } counter{&finished};
    m_node->GetAppearFinishedSignal().Connect(
        Crosslane_Legacy::Signal<BubbleGraphicsNode*>::DelegateType(&counter, &Counter::OnFinished));
    m_node->SetBubble(Vec2(0, 0), Bubble(2), true, 1.0f, 1.0f);
    ASSERT_EQ(m_node->GetAppearLayer()->GetChildCount(), 1u);
    // Stops at the first signal, or after 200 frames of 16 ms, which is 3200 ms, so a lost signal
    // fails the test instead of hanging it.
    for (int frame = 0; frame < 200 && finished == 0; ++frame)
        StepFrame(16, *m_node);
    EXPECT_EQ(finished, 1);
    // The layer is checked one frame after the signal, so the finished animation may still be in
    // it while listeners run.
    StepFrame(16, *m_node);
    EXPECT_EQ(m_node->GetAppearLayer()->GetChildCount(), 0u);
}

TEST_F(GraphicsNode, FlowerPetalsCloseOneAfterAnotherAndReopen)
{
    // Built straight on the node's root, without SetBubble, so the test alone decides which
    // descriptors the manager sees.
    FlowerAnimationManager flower(m_node->GetRoot());
    // One letter per petal, first petal on the left, so "ooc" means that only the third is closed.
    auto states = [&] {
        std::string open;
        for (int32_t i = 0; i < 3; ++i)
            open += flower.GetPetal(i).IsOpen() ? 'o' : 'c';
        return open;
    };
    flower.OnBubbleChanged(Bubble(51, 0, 0, 0));
    EXPECT_EQ(states(), "ooo");
    const FlashPlayerNodeFlowerPetal* petal1 = flower.GetPetal(0).GetAnimation();
    // Petals close from the last to the first as the marker grows: 2 gives "ooc", 3 gives "occ"
    // and 5 gives "ccc".
    flower.OnBubbleChanged(Bubble(51, 0, 0, 2));
    EXPECT_EQ(states(), "ooc");
    EXPECT_EQ(flower.GetPetal(0).GetAnimation(), petal1) << "an unchanged petal plays nothing";
    flower.OnBubbleChanged(Bubble(51, 0, 0, 3));
    EXPECT_EQ(states(), "occ");
    flower.OnBubbleChanged(Bubble(51, 0, 0, 5));
    EXPECT_EQ(states(), "ccc");
    // A closed petal that stays closed must keep its animation node too, or the closing would play
    // again on every update.
    const FlashPlayerNodeFlowerPetal* closed3 = flower.GetPetal(2).GetAnimation();
    flower.OnBubbleChanged(Bubble(51, 0, 0, 5));
    EXPECT_EQ(flower.GetPetal(2).GetAnimation(), closed3);
    flower.OnBubbleChanged(Bubble(51, 0, 0, 0x104)); // only the marker's low byte counts
    EXPECT_EQ(states(), "ccc");
    // Marker 1 opens all three at once, the same picture as marker 0.
    flower.OnBubbleChanged(Bubble(51, 0, 0, 1));
    EXPECT_EQ(states(), "ooo");
    // The reopened petal grows from 0.25 to 0.85 in 250 ms.
    FlashPlayerNodeFlowerPetal* grows = flower.GetPetal(0).GetAnimation();
    // Half of the 250 ms: 0.25 + 0.60 * 0.5 = 0.55. The next step brings the total to 325 ms, past
    // the end, and the scale has to stop at 0.85.
    StepFrame(125, *m_node);
    EXPECT_NEAR(grows->GetTweenScale(), 0.55f, 1e-5f);
    StepFrame(200, *m_node);
    EXPECT_NEAR(grows->GetTweenScale(), 0.85f, 1e-5f);
}

TEST_F(GraphicsNode, PackBurstColoursRunOnFromOneBurstToTheNext)
{
    const int32_t blue = 2, green = 3, purple = 6, dud = 7, yellow = 8;
    m_node->SetBubble(Vec2(0, 0), Bubble(38), false, 1.0f, 1.0f);
    auto* manager = static_cast<PackBurstAnimationManager*>(m_node->GetSpecialManager());
    // Reads all slots of a burst in order, so each check compares the full colour list.
    auto colours = [](const FlashPlayerNodePackBurst* _burst) {
        std::vector<int32_t> list;
        for (int32_t slot = 0; slot < FlashPlayerNodePackBurst::kSlotCount; ++slot)
            list.push_back(_burst->GetColour(slot));
        return list;
    };
    // The manager swaps between two burst nodes that it keeps. The test therefore holds on to both
    // pointers and looks at the first one again at the end.
    FlashPlayerNodePackBurst* first = manager->GetBurst(0);
    EXPECT_EQ(colours(first), (std::vector<int32_t>{yellow, green, purple, dud, yellow, blue}));
    // An assertion rather than an expectation, because the sprites are dereferenced right after.
    for (int32_t slot = 0; slot < FlashPlayerNodePackBurst::kSlotCount; ++slot)
        ASSERT_NE(first->GetSprite(slot), nullptr) << "every slot has its layer";
    EXPECT_EQ(first->GetSprite(0)->GetTextureId(), 0x5CD9DDDDu) << "the yellow bubble";
    EXPECT_EQ(first->GetSprite(5)->GetTextureId(), 0xD9886A23u) << "the blue bubble";
    // A burst that has ended leaves its parent, which is the sign to look at the other one. The
    // limit of 300 frames is 4800 ms.
    for (int frame = 0; frame < 300 && first->GetParent() != nullptr; ++frame)
        StepFrame(16, *m_node);
    FlashPlayerNodePackBurst* second = manager->GetBurst(1);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(second->GetParent(), manager->GetLayer());
    // Only slot 0 differs from the first run, blue instead of yellow. The third run then repeats
    // this list.
    EXPECT_EQ(colours(second), (std::vector<int32_t>{blue, green, purple, dud, yellow, blue}));
    for (int frame = 0; frame < 300 && second->GetParent() != nullptr; ++frame)
        StepFrame(16, *m_node);
    EXPECT_EQ(colours(first), (std::vector<int32_t>{blue, green, purple, dud, yellow, blue}));
}

TEST_F(GraphicsNode, PackBurstWithOneColourOrNoneFromItsProvider)
{
    struct Provider {
        std::vector<int32_t> colours;
        void Fill(Engine::Array<int32_t>& _list)
        {
            // The list may still hold entries from an earlier call, so it is emptied before the
            // colours are added.
            _list.Clear();
            for (int32_t colour : colours)
                _list.Add(colour);
        }
    } provider{{4}};
    // Set before SetBubble, because the first burst already has its colours when SetBubble
    // returns.
    m_node->SetColourProvider(BubbleGraphicsNode::ColourProvider(&provider, &Provider::Fill));
    m_node->SetBubble(Vec2(0, 0), Bubble(38), false, 1.0f, 1.0f);
    auto* manager = static_cast<PackBurstAnimationManager*>(m_node->GetSpecialManager());
    for (int32_t slot = 0; slot < FlashPlayerNodePackBurst::kSlotCount; ++slot)
        EXPECT_EQ(manager->GetBurst(0)->GetColour(slot), 4);
    provider.colours.clear();
    // A new node, so that its bursts are built while the provider has nothing to offer. An empty
    // list must not break the choice of a next colour.
    Engine::SharedPtr<BubbleGraphicsNode> none(new BubbleGraphicsNode(false));
    none->SetColourProvider(BubbleGraphicsNode::ColourProvider(&provider, &Provider::Fill));
    none->SetBubble(Vec2(0, 0), Bubble(38), false, 1.0f, 1.0f);
    for (int frame = 0; frame < 100; ++frame)
        StepFrame(16, *none);
    // The bursts still show the colours of their layers: no colour was cycled in.
    auto* idle = static_cast<PackBurstAnimationManager*>(none->GetSpecialManager());
    EXPECT_EQ(idle->GetBurst(0)->GetColour(1), 8);
    EXPECT_EQ(idle->GetBurst(1)->GetColour(3), 2);
}

// Full strength is damage state 0, 0.7 is state 1 and 0.3 is state 2.
TEST_F(GraphicsNode, APigShowsItsDamageByStrength)
{
    m_node->SetBubble(Vec2(0, 0), Bubble(32, 2), false, 1.0f, 1.0f);
    ASSERT_NE(m_node->GetPigManager(), nullptr);
    EXPECT_EQ(m_node->GetPigManager()->GetDamageState(), 0);
    EXPECT_FALSE(m_node->GetBaseSprite()->IsVisible());
    EXPECT_FLOAT_EQ(m_node->GetRoot()->GetTransform()->GetScale().x, 0.75f);
    EXPECT_TRUE(m_node->HasPigAnimationGroup(0));
    EXPECT_FALSE(m_node->HasPigAnimationGroup(1));
    m_node->SetStrength(0.7f, 1.0f);
    EXPECT_EQ(m_node->GetPigManager()->GetDamageState(), 1);
    m_node->SetStrength(0.3f, 1.0f);
    EXPECT_EQ(m_node->GetPigManager()->GetDamageState(), 2);
    // Callers get null here and have to expect it whenever the bubble is a pig.
    EXPECT_EQ(m_node->PlayFlashAnimation(0xC98A5DC1, false), nullptr) << "pigs play no art timeline";
    m_node->SetBubble(Vec2(0, 0), Bubble(1, 3), false, 1.0f, 1.0f);
    EXPECT_EQ(m_node->GetPigManager(), nullptr);
}

TEST_F(GraphicsNode, AFreshPigWaitsARandomIdleDelayThenIdles)
{
    m_node->SetBubble(Vec2(0, 0), Bubble(19, 3), false, 1.0f, 1.0f);
    EXPECT_EQ(m_node->GetIdleState(), 0);
    // 130 frames of 16 ms make 2080 ms, just over the longest delay of 2000 ms.
    for (int frame = 0; frame < 130 && m_node->GetIdleState() == 0; ++frame)
        StepFrame(16, *m_node);
    EXPECT_EQ(m_node->GetIdleState(), 1) << "within 2000 ms";
    EXPECT_EQ(m_node->GetPigManager()->GetImplementation()->GetCurrentGroup(), 0);
}

TEST_F(GraphicsNode, PeepletsAreSkeletonsWhenTheToggleAllowsIt)
{
    GetAppToggles().spinePeeplet = true;
    for (const int32_t kind : {16, 17, 18}) {
        Engine::SharedPtr<BubbleGraphicsNode> node(new BubbleGraphicsNode(true));
        node->SetBubble(Vec2(0, 0), Bubble(kind), false, 1.0f, 1.0f);
        ASSERT_NE(node->GetSkeletalBubble(), nullptr) << kind;
        // The skeleton takes the first place under the root, and no flash effect is built next to
        // it.
        EXPECT_EQ(node->GetRoot()->GetFirstChild(), node->GetSkeletalBubble());
        EXPECT_EQ(node->GetEffectNode(), nullptr);
        // Nothing is compared after these frames; the skeleton just has to run through them.
        for (int frame = 0; frame < 20; ++frame)
            StepFrame(16, *node);
    }
    Engine::SharedPtr<BubbleGraphicsNode> single(new BubbleGraphicsNode(true));
    single->SetBubble(Vec2(0, 0), Bubble(18), false, 1.0f, 1.0f);
    // The node and its skeleton both store a variant, and the two must agree.
    EXPECT_EQ(single->GetVariant(), static_cast<PeepletBubble*>(single->GetSkeletalBubble())->GetVariant());
    single->SetBubble(Vec2(0, 0), Bubble(1, 2), false, 1.0f, 1.0f);
    EXPECT_EQ(single->GetSkeletalBubble(), nullptr);
    GetAppToggles().spinePeeplet = false;
    // The node held a kind 1 bubble just before, so this is a real rebuild and not the case of an
    // equal descriptor. With the toggle off, the same kind falls back to a flash timeline.
    single->SetBubble(Vec2(0, 0), Bubble(18), false, 1.0f, 1.0f);
    EXPECT_EQ(single->GetSkeletalBubble(), nullptr);
    EXPECT_EQ(single->GetCurrentAnimationId(), 0xB15E5A04u);
}

TEST_F(GraphicsNode, TheCrusherShowsOnlyTheBubbleItIsGiven)
{
    m_node->SetBubble(Vec2(0, 0), Bubble(41), false, 1.0f, 1.0f);
    auto* crusher = static_cast<CrusherAnimationManager*>(m_node->GetSpecialManager());
    ASSERT_NE(crusher, nullptr);
    EXPECT_EQ(crusher->type, ISpecialBubbleAnimationManager::eCrusher);
    FlashPlayerNodeCrusherReveal* reveal = crusher->GetIdle()->GetReveal();
    ASSERT_NE(reveal->GetParent(), nullptr) << "in the idle animation's bubbleblue layer";
    EXPECT_EQ(reveal->GetBubble()->GetBubbleType(), Bubble(1, 2)) << "a plain blue bubble at first";
    // The marker changes from 0 to 3, which reaches the manager but must not change the bubble it
    // reveals.
    m_node->SetBubble(Vec2(0, 0), Bubble(41, 0, 0, 3), false, 1.0f, 1.0f);
    EXPECT_EQ(m_node->GetSpecialManager(), crusher);
    EXPECT_EQ(reveal->GetBubble()->GetBubbleType(), Bubble(1, 2)) << "descriptor changes leave it alone";
    // This call is what changes the revealed bubble; both its descriptor and its texture have to
    // follow.
    m_node->UpdateCrusher(Bubble(1, 7));
    EXPECT_EQ(reveal->GetBubble()->GetBubbleType(), Bubble(1, 7));
    EXPECT_EQ(reveal->GetBubble()->GetBaseSprite()->GetTextureId(), 0x77E53D08u);
}

// A full board of plain bubbles over the eight colours, drawn through the offscreen view
// in tiles of the view's size at a quarter of the size.
TEST_F(GraphicsNode, AFullBoardShowsEachColourAtItsCellCentreInFewDrawCalls)
{
    constexpr int32_t kColumns = 11;
    constexpr int32_t kRows = 22;
    constexpr float kScale = 0.25f;
    Engine::SharedPtr<Engine::Node> board(new Engine::Node());
    Engine::SharedPtr<Engine::Node> view(new Engine::Node());
    // The scale and the later shifts are set on the board, which leaves the view as a fixed root
    // to draw from.
    view->AddChild(board.Get());
    board->SetScale(kScale);
    struct Cell {
        Vec2 centre;
        int32_t colour;
    };
    std::vector<Cell> cells;
    for (int32_t row = 0; row < kRows; ++row) {
        for (int32_t column = 0; column < kColumns; ++column) {
            // Cells are 58 apart across and 50 down, and odd rows are shifted by half a cell. Row
            // 1, column 2 lies at x = 29 + 116 + 29 = 174 and y = 29 + 50 = 79.
            const Vec2 centre(29.0f + 58.0f * float(column) + (row % 2 == 1 ? 29.0f : 0.0f), 29.0f + 50.0f * float(row));
            // Runs through colours 1 to 8. Row 1, column 2 is cell 13, and 1 + 13 % 8 = 6, purple.
            const int32_t colour = 1 + (row * kColumns + column) % 8;
            auto* node = new BubbleGraphicsNode(true);
            node->SetBubble(centre, Bubble(1, colour), false, 1.0f, 1.0f);
            board->AddChild(node);
            // Stored after scaling, so the centres can be compared with view pixels directly.
            cells.push_back({centre * kScale, colour});
        }
    }
    uint32_t draws = Content::Testing::DrawFrame(*view);
    // The board has 242 bubbles, so 40 calls can only be enough if many bubbles share one.
    EXPECT_LE(draws, 40u);
    // Indexed by colour number, with an empty entry at 0 because the board's colours start at 1.
    const char* const names[9] = {"", "aqua", "blue", "green", "orange", "pink", "purple", "dud", "yellow"};
    int checked = 0;
    // The limits lie beyond the outermost centres, 1079 down and 638 across before scaling, so the
    // tiles reach every cell.
    for (float top = 0.0f; top < 1150.0f * kScale; top += float(Engine::Testing::kViewHeight)) {
        for (float left = 0.0f; left < 700.0f * kScale; left += float(Engine::Testing::kViewWidth)) {
            // Shifts the board so that this tile's top left corner falls on the view's origin.
            board->SetPosition(Vec2(-left, -top));
            draws = Content::Testing::DrawFrame(*view);
            EXPECT_LE(draws, 40u);
            for (const Cell& cell : cells) {
                const int x = int(std::floor(cell.centre.x - left));
                const int y = int(std::floor(cell.centre.y - top));
                // The near edge is included and the far edge is not, so a centre on the border of
                // two tiles is read in just one of them.
                if (x < 0 || y < 0 || x >= Engine::Testing::kViewWidth || y >= Engine::Testing::kViewHeight)
                    continue;
                uint8_t rgb[3];
                // The test stops here on failure, because rgb would hold no values to compare
                // with.
                ASSERT_TRUE(Tools::AssetRegistry::GetTemplateColour(names[cell.colour], rgb));
                const Engine::Colour pixel = Engine::Testing::ReadPixel(x, y);
                EXPECT_NEAR(pixel.r, rgb[0], 6) << names[cell.colour] << " at " << cell.centre.x << "," << cell.centre.y;
                EXPECT_NEAR(pixel.g, rgb[1], 6) << names[cell.colour];
                EXPECT_NEAR(pixel.b, rgb[2], 6) << names[cell.colour];
                ++checked;
            }
        }
    }
    // Shows that each cell was read once, and that the loop did not pass by skipping cells.
    EXPECT_EQ(checked, kColumns * kRows);
}

// A pop particle lying still over a blue bubble: with the blend flag its aqua adds to the
// blue under it, without it the aqua covers the blue.
TEST_F(GraphicsNode, AnAdditiveParticleSetBrightensTheBubbleUnderIt)
{
    // One opaque particle with a lifetime far longer than the single step taken, so it is still
    // there at full strength when the pixel is read.
    Engine::ParticleEffectDesc still;
    still.maxNumParticles = 1;
    still.spawnRate = 1.0f;
    still.lifetime = 100000.0f;
    still.spawnSizeMin = still.spawnSizeMax = 1.0f;
    still.alphaSpawnMin = 255;
    const Vec2 centre(32, 24);
    const uint32_t aquaPop = ParticleEffectLibrary::GetPopTextureId(Bubble(1, 1));
    uint8_t blue[3], aqua[3];
    ASSERT_TRUE(Tools::AssetRegistry::GetTemplateColour("blue", blue));
    ASSERT_TRUE(Tools::AssetRegistry::GetTemplateColour("aqua", aqua));
    // Builds its own scene for each call, so the two blend modes never share a frame.
    auto draw = [&](bool _additive) {
        Engine::SharedPtr<Engine::Node> root(new Engine::Node());
        auto* bubble = new BubbleGraphicsNode(false);
        bubble->SetBubble(centre, Bubble(1, 2), false, 1.0f, 1.0f);
        root->AddChild(bubble);
        auto* set = new Engine::ParticleEffectSet("Pop", ToParticlePoint(centre), still, aquaPop, _additive,
                                                  Vec2(0, -1), 1.0f);
        // Added after the bubble so that it is drawn over it; the other way round the bubble would
        // cover the particle.
        root->AddChild(set);
        // One step is needed to spawn the particle, and the count confirms it before anything is
        // drawn.
        set->Update(16, ToParticlePoint(centre));
        EXPECT_EQ(set->GetCount(), 1);
        Content::Testing::DrawFrame(*root);
        return Engine::Testing::ReadPixel(int(centre.x), int(centre.y));
    };
    const Engine::Colour added = draw(true);
    // Red stays below the limit, so the plain sum can be checked. Green and blue add up past 255
    // and are cut off there.
    EXPECT_NEAR(added.r, blue[0] + aqua[0], 6);
    EXPECT_EQ(added.g, 255);
    EXPECT_EQ(added.b, 255);
    const Engine::Colour covered = draw(false);
    // Without blending nothing of the blue may remain, so the pixel has to match aqua alone.
    EXPECT_NEAR(covered.r, aqua[0], 6);
    EXPECT_NEAR(covered.g, aqua[1], 6);
    EXPECT_NEAR(covered.b, aqua[2], 6);
}

} // namespace
} // namespace Kelvane::Fizzgrove
