/*
 * Checks PuzzleBoardView on a small board with three bubbles. The fixture loads the rig's board,
 * builds a view over three layer nodes and steps the scene and then the view, frame by frame. A
 * test calls the view, runs frames and reads the outcome from node parents, scales and positions,
 * from the pulse, effect and highlight counts, or from the two recording callbacks. Scroll
 * requests arrive at m_callback, while shot queue refreshes are read from the rig's listener.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/game/IPuzzleBoardViewCB.h"
#include "source/game/PuzzleBoardAnimationEffect.h"
#include "source/game/PuzzleBoardView.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/base/BubbleFlashNodes.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/tests/BoardTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;

// Counts scroll requests and gives neutral answers otherwise: the parity is fixed at false and the
// caller's colour array is left as it came.
class RecordingViewCallback : public IPuzzleBoardViewCB {
public:
    void EnableScroll() override { ++scrollsEnabled; }
    bool GetParity() override { return false; }
    void GetActiveColours(Engine::Array<int32_t>&) override {}

    int32_t scrollsEnabled = 0;
};

// A view of a small board over the bundle's Level pack, in a scene of its own.
class BoardViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AudioKit::Tests::UseWaveOutput();
        // A fatal assertion leaves this function at once, so no pack is loaded when the bundle's
        // assets are absent.
        ASSERT_NE(Content::Testing::BundleAssets(), nullptr);
        // The pigs' and the objectives' art.
        for (const char* pack : {"Pigs_Classic", "Objective_Pigs", "Objective_Boss", "Objective_Critters"})
            Content::Testing::LoadBundlePack(pack);
    }

    BoardViewTest()
    {
        // Later siblings draw over earlier ones, so the order of these calls puts the overlay
        // above the raised layer and the raised layer above the board.
        m_scene->AddChild(m_board.Get());
        m_scene->AddChild(m_raised.Get());
        m_scene->AddChild(m_overlay.Get());
        // The board is filled before the view is built over it, so tests can use the nodes of
        // these three cells straight away. The other cells start empty.
        m_rig.Load({{{4, 2}, BubbleType{1, 2, 0}}, {{4, 3}, BubbleType{1, 3, 0}}, {{5, 3}, BubbleType{1, 4, 0}}});
        m_view = std::make_unique<PuzzleBoardView>(m_rig.model.get(), &m_rig.geometry, false, m_board.Get(),
                                                   m_raised.Get(), m_overlay.Get(), &m_callback);
    }

    // A frame: the scene's nodes, then the view.
    void Frame(uint32_t _ms)
    {
        Content::Testing::StepFrame(_ms, *m_scene);
        m_view->Update(_ms);
    }

    // Tests look the node up again after a change instead of keeping the pointer.
    Engine::Node* NodeAt(Cell _cell) { return m_view->GetBubbleGraphics(_cell); }

    BoardRig m_rig;
    RecordingViewCallback m_callback;
    Engine::SharedPtr<Engine::Node> m_scene{new Engine::Node()};
    Engine::SharedPtr<Engine::Node> m_board{new Engine::Node()};
    Engine::SharedPtr<Engine::Node> m_raised{new Engine::Node()};
    Engine::SharedPtr<Engine::Node> m_overlay{new Engine::Node()};
    // Declared last so that it is destroyed first: it was given raw pointers to the model,
    // geometry, callback and layers above.
    std::unique_ptr<PuzzleBoardView> m_view;
};

TEST_F(BoardViewTest, EachKindHasItsLayerAndAChangedKindMovesBack)
{
    const Cell cell(4, 2);
    const Engine::Vec2 at = m_rig.geometry.GridToWorld(cell, true);
    EXPECT_EQ(NodeAt(cell)->GetParent(), m_view->GetBubbleLayer());
    // Neighbouring entries differ in layer and all are applied to the same cell, so each pass also
    // proves a move out of the previous layer. Kind 1 is listed with 0 and with 2048 as its third
    // value, which shows that the kind alone does not decide the layer.
    const struct {
        BubbleType type;
        Engine::Node* layer;
    } cases[] = {{BubbleType{51, 0, 0}, m_view->GetTopLayer()},
                 {BubbleType{1, 2, 0}, m_view->GetBubbleLayer()},
                 {BubbleType{24, 0, 0}, m_view->GetBottomLayer()},
                 {BubbleType{19, 0, 0}, m_raised.Get()},
                 {BubbleType{1, 3, 2048}, m_view->GetTopLayer()},
                 {BubbleType{25, 0, 0}, m_view->GetBubbleLayer()}};
    for (const auto& c : cases) {
        m_view->SetBubbleGraphics(cell, at, c.type, false, 1.0f, 1.0f);
        EXPECT_EQ(NodeAt(cell)->GetParent(), c.layer) << c.type.kind;
        EXPECT_TRUE(NodeAt(cell)->IsVisible());
    }
    // The top layer draws last, the bottom one first.
    EXPECT_EQ(m_board->GetFirstChild(), m_view->GetBottomLayer());
}

TEST_F(BoardViewTest, APulseOnAnEmptyCellTakesTheBubbleTheContentsShiftBrings)
{
    // No bubble was loaded at {4, 1}, so the pulse is kept without a target. The shift by (0, 1)
    // then takes it to {4, 2}, where it must find that cell's node.
    m_view->AddPulse({4, 1}, 400, false, 1.0f, 1.2f);
    EXPECT_EQ(m_view->GetPulseTarget({4, 1}), nullptr);
    Frame(16);
    m_view->ShiftContents(Cell(0, 1));
    EXPECT_EQ(m_view->GetPulseTarget({4, 2}), NodeAt({4, 2}));
    Frame(100);
    EXPECT_GT(NodeAt({4, 2})->GetTransform()->GetScale().x, 1.0f);
}

TEST_F(BoardViewTest, RemovingAPulseTakesTheFirstOfItsCellAndLeavesItsBubbleAtRest)
{
    // Two of the three pulses share {4, 3}. Removing by cell takes one of them, so the count goes
    // from 3 to 2 and not to 1.
    m_view->AddCountedPulse({4, 3}, 3, 400, 1.0f, 1.5f);
    m_view->AddPulse({4, 3}, 400, true, 1.0f, 1.1f);
    m_view->AddPulse({5, 3}, 400, false, 1.0f, 1.1f);
    Frame(100);
    m_view->RemovePulse({4, 3});
    EXPECT_EQ(m_view->GetPulseCount(), 2u);
    // Read before another frame runs, because a pulse is still listed for this cell and may scale
    // the bubble again.
    EXPECT_FLOAT_EQ(NodeAt({4, 3})->GetTransform()->GetScale().x, 1.0f);
    // A counted pulse ends by itself and leaves the list.
    m_view->AddCountedPulse({4, 2}, 1, 100, 1.0f, 1.5f);
    for (int i = 0; i < 10; ++i)
        Frame(16);
    // Ten frames make 160 ms, past the single 100 ms pulse, so the count has gone from 3 back to
    // 2.
    EXPECT_EQ(m_view->GetPulseCount(), 2u);
}

TEST_F(BoardViewTest, AnEffectWaitsItsDelayThenJoinsTheBoardAndEndsWithItsAnimation)
{
    // The node is returned at once but has no parent until its delay is over: 40 + 40 = 80 ms is
    // still short of 100, and the third frame makes 120.
    Engine::FlashPlayerNode* node = m_view->PlayCellAnimation({4, 2}, PuzzleBoardView::kPointAnimation, 100);
    ASSERT_NE(node, nullptr);
    Frame(40);
    Frame(40);
    EXPECT_EQ(node->GetParent(), nullptr);
    Frame(40);
    EXPECT_EQ(node->GetParent(), m_board.Get());
    int frames = 0;
    // The limit of 600 frames, 9.6 s, keeps an effect that never ends from hanging the test; the
    // check after the loop then fails instead.
    while (m_view->GetEffectCount() > 0 && frames++ < 600)
        Frame(16);
    EXPECT_EQ(m_view->GetEffectCount(), 0u);
}

TEST_F(BoardViewTest, TheOverlaysDoneNoticeComesTheFrameAfterTheLastEffectEnds)
{
    m_view->AttachOverlay({4, 2});
    m_view->PlayCellAnimation({5, 3}, PuzzleBoardView::kPointAnimation, 200);
    // Drops the lines recorded so far, so only refreshes from the coming frames are counted.
    m_rig.listener.Clear();
    int frames = 0;
    while (m_view->GetEffectCount() > 0 && frames++ < 600) {
        Frame(16);
        if (m_view->GetEffectCount() > 0)
            EXPECT_TRUE(m_rig.listener.Lines("RefreshShotQueue").empty());
    }
    ASSERT_EQ(m_view->GetEffectCount(), 0u);
    EXPECT_TRUE(m_rig.listener.Lines("RefreshShotQueue").empty());
    // Two frames are run so that the notice can arrive and a repeat of it would show up as a
    // second line.
    Frame(16);
    Frame(16);
    EXPECT_EQ(m_rig.listener.Lines("RefreshShotQueue").size(), 1u);
}

TEST_F(BoardViewTest, ARowFlashAcrossTheOverlayLetsTheBoardScrollWhenItEnds)
{
    m_view->PlayRowFlash({4, 3}, 11);
    ASSERT_EQ(m_overlay->GetChildCount(), 1u);
    EXPECT_FLOAT_EQ(m_overlay->GetFirstChild()->GetTransform()->GetPosition().x, 320.0f);
    int frames = 0;
    while (m_callback.scrollsEnabled == 0 && frames++ < 600)
        Frame(16);
    EXPECT_EQ(m_callback.scrollsEnabled, 1);
    // The callback comes before the node is gone, so one more frame is needed for the overlay to
    // be empty.
    Frame(16);
    EXPECT_EQ(m_overlay->GetChildCount(), 0u);
}

TEST_F(BoardViewTest, SpinFruitDirectionsOutsideOneToFourAreIgnored)
{
    // 0 and 5 lie just outside the accepted range. A rejected direction must not start an effect,
    // so the count stays at 0.
    for (const int32_t direction : {0, 5, 6, -1, 99})
        m_view->ChangeSpinFruitDirection({4, 2}, direction);
    EXPECT_EQ(m_view->GetEffectCount(), 0u);
    m_view->ChangeSpinFruitDirection({4, 2}, 2);
    EXPECT_EQ(m_view->GetEffectCount(), 1u);
    // The turn lands after 300 ms.
    for (int i = 0; i < 18; ++i)
        Frame(16);
    EXPECT_EQ(m_view->GetEffectCount(), 1u);
    // The 18 frames so far make 288 ms, and this one makes 304, past the 300 ms.
    Frame(16);
    EXPECT_EQ(m_view->GetEffectCount(), 0u);
}

TEST_F(BoardViewTest, HighlightsOfATypeAreClearedTogether)
{
    // Both lists count towards the type: 2 + 1 = 3 highlights, each with its own node in the
    // raised layer.
    m_view->HighlightBubbles(3, {Cell(4, 2), Cell(4, 3)}, {Cell(5, 3)});
    EXPECT_EQ(m_view->GetHighlightCount(3), 3u);
    EXPECT_EQ(m_raised->GetChildCount(), 3u);
    m_view->ClearHighlighting(3);
    EXPECT_EQ(m_view->GetHighlightCount(3), 0u);
    EXPECT_EQ(m_raised->GetChildCount(), 0u);
    m_view->HighlightBubbles(3, {}, {Cell(4, 2)});
    EXPECT_EQ(m_view->GetHighlightCount(3), 1u);
}

// The board layer holds the view's three layers, then the effects.
constexpr uint32_t kViewLayers = 3;

// Gives the newest effect, since effects are appended after the view's own layers. Null when the
// node has no children.
Engine::Node* LastChild(Engine::Node* _node)
{
    Engine::Node* last = _node->GetFirstChild();
    while (last != nullptr && last->GetNextSibling() != nullptr)
        last = last->GetNextSibling();
    return last;
}

// The texture ids drawn under the node.
void CollectTextures(Engine::Node* _node, std::vector<uint32_t>& _ids)
{
    // Ids are appended without removing duplicates, so the caller can count how often a texture is
    // drawn.
    if (auto* drawer = dynamic_cast<Engine::TextureDrawer*>(_node))
        _ids.push_back(drawer->GetTextureId());
    for (Engine::Node* child = _node->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        CollectTextures(child, _ids);
}

TEST_F(BoardViewTest, ASplashSplatsInTheColourItIsGiven)
{
    // The texture of a colour 4 bubble: the splat given 4 must draw it once, the one given 0 not
    // at all.
    const uint32_t orange = FlashPlayerNodeBubblePop::GetBubbleTexture(BubbleType{1, 4, 0});
    for (const int32_t colour : {4, 0}) {
        SCOPED_TRACE(colour);
        m_view->PlaySplash({4, 2}, colour);
        Frame(16);
        ASSERT_EQ(m_board->GetChildCount(), kViewLayers + 1);
        auto* splat = dynamic_cast<FlashPlayerNodeSplashSplat*>(LastChild(m_board.Get()));
        ASSERT_NE(splat, nullptr);
        std::vector<uint32_t> textures;
        CollectTextures(splat, textures);
        EXPECT_EQ(std::count(textures.begin(), textures.end(), orange), colour == 4 ? 1 : 0);
        int frames = 0;
        while (m_view->GetEffectCount() > 0 && frames++ < 600)
            Frame(16);
        // The effect count reaches 0 before the node leaves the board. Without this frame the next
        // pass could start with an extra child.
        Frame(16);
        EXPECT_EQ(m_board->GetChildCount(), kViewLayers);
    }
}

TEST_F(BoardViewTest, ParticlesOnACellBurstAtTheirScaleAndLeaveWhenTheyDieOut)
{
    m_view->PlayParticles({4, 2}, 0x4CA302A3, 0.2f);
    Frame(16);
    ASSERT_EQ(m_board->GetChildCount(), kViewLayers + 1);
    // Scale and position are set on a holder node, and the particle set is its first child.
    Engine::Node* holder = LastChild(m_board.Get());
    EXPECT_FLOAT_EQ(holder->GetTransform()->GetScale().x, 0.2f);
    EXPECT_EQ(holder->GetTransform()->GetPosition().x, m_rig.geometry.GridToWorld({4, 2}, true).x);
    auto* set = dynamic_cast<Engine::ParticleEffectSet*>(holder->GetFirstChild());
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->m_emitting);
    int frames = 0;
    // The increment is skipped once the count is 0, so frames holds the number of frames run. 1000
    // / 16 is 62 in whole numbers, so at least 63 are required below.
    while (m_view->GetEffectCount() > 0 && frames++ < 1200)
        Frame(16);
    EXPECT_EQ(m_view->GetEffectCount(), 0u);
    // Past the emission time of 1000 ms.
    EXPECT_GT(frames, 1000 / 16);
    Frame(16);
    EXPECT_EQ(m_board->GetChildCount(), kViewLayers);
}

} // namespace
} // namespace Kelvane::Fizzgrove
