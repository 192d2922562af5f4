/*
 * Drives timeline nodes with a fake clock and checks what their layer nodes show after each frame.
 * The fixture loads a shared four-layer timeline, and Make wires one counter to both ways of
 * reporting the end. Frame moves the clock, ticks it and then updates the tree, so a test steps
 * through time exactly. Tests that need frames hang the node under a root, while those about
 * loading only call Play and look at the tree.
 */
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include "engine/Core/FrameClock.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Timeline/FlashAnimationLayer.h"
#include "engine/Timeline/tests/TimelineFixture.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

using Testing::LoadTimeline;
using Testing::MakeLayer;
using Testing::StraightCurve;
using Tools::TimelineChannel;
using Tools::TimelineLayer;
using Tools::TimelineSource;

// Shared by the fixture and FakeClock; SetUp puts it back to 1000 so that tests do not depend on
// each other's time.
uint64_t s_clockMs = 0;

uint64_t FakeClock()
{
    return s_clockMs;
}

// Counts listener calls and channel events apart, so a test can tell that both happened.
struct Finishes : FlashPlayerNode::IAnimationListener {
    void OnAnimationFinished(FlashPlayerNode*) override { ++count; }
    void OnChannel() { ++fired; }
    int count = 0;
    int fired = 0;
};

// Layer 1 slides x by 100 in 1 s from (10, 20); layer 2 (a picture) rides on it;
// layer 3 names a missing parent; layer 4 shows only from 0.5 s.
TimelineSource SlideSource()
{
    // The curve's value is added to the layer's own x: at 0.25 s the slide layer stands at 10 + 25
    // = 35.
    TimelineSource source;
    TimelineLayer slide = MakeLayer(1, kLayerAnimated, 10, 0, "slide");
    slide.x = 10;
    slide.y = 20;
    // Shares graphic 10, and with it the 1 s channel, but starts at 0.5 s, so the whole timeline
    // ends at 1.5 s.
    TimelineLayer late = MakeLayer(4, kLayerAnimated, 10, 0, "late");
    late.start = 0.5f;
    source.layers = {slide, MakeLayer(2, kLayerGraphic, 77, 1, "picture"), MakeLayer(3, kLayerGraphic, 0, 9, "loose"),
                     late};
    source.channels = {TimelineChannel{10, 0, {StraightCurve(kSlotPositionX, {{0, 0}, {1, 100}})}}};
    return source;
}

class TimelineNode : public ::testing::Test {
protected:
    // The fake source must be in place before Tick, which makes 1000 ms the starting point; the
    // first Frame then measures only its own step.
    void SetUp() override
    {
        s_clockMs = 1000;
        SetTickSource(&FakeClock);
        // Quarter-second frames: exact in seconds.
        SetMaxFrameDelta(250);
        Tick();
        m_data = LoadTimeline(SlideSource());
        ASSERT_NE(m_data, nullptr);
    }
    // The frame clock is global, so the fake source and the 250 ms limit must not leak into other
    // tests.
    void TearDown() override
    {
        SetTickSource(nullptr);
        ResetFrameClock();
    }

    SharedPtr<FlashPlayerNode> Make(int32_t _mode)
    {
        SharedPtr<FlashPlayerNode> node(new FlashPlayerNode(_mode, &m_finishes));
        node->GetFinishedChannel().AddListener(&m_finishes, &Finishes::OnChannel);
        return node;
    }
    // One frame of _ms through the tree.
    static void Frame(Node& _root, uint64_t _ms)
    {
        // The order matters: Tick reads the new time, and UpdateTree then uses the delta that Tick
        // worked out.
        s_clockMs += _ms;
        Tick();
        _root.UpdateTree();
    }
    Node* NodeOf(FlashPlayerNode& _node, uint32_t _layerId)
    {
        return _node.FindLayerNode(_node.GetPlayer()->FindLayer(_layerId));
    }
    static float X(Node* _node) { return _node->GetTransform()->GetPosition().x; }

    // Belongs to the fixture, so it outlives the nodes local to a test body, as Play requires.
    std::unique_ptr<FlashAnimationData> m_data;
    Finishes m_finishes;
};

// No frame is run: the layer nodes exist and are parented as soon as Play returns.
TEST_F(TimelineNode, BuildsOneNodePerLayerUnderItsParentLayer)
{
    auto node = Make(kFlashOnce);
    node->Play(m_data.get());
    Node* slide = NodeOf(*node, 1);
    Node* picture = NodeOf(*node, 2);
    Node* loose = NodeOf(*node, 3);
    EXPECT_EQ(slide->GetParent(), node.Get());
    EXPECT_EQ(picture->GetParent(), slide);
    EXPECT_EQ(loose->GetParent(), node.Get()) << "a parent id naming no earlier layer";
    EXPECT_TRUE(IsInstanceOf<TextureDrawer>(picture)) << "a layer with a graphic gets a sprite";
    EXPECT_EQ(static_cast<TextureDrawer*>(picture)->GetTextureId(), 77u);
    EXPECT_FALSE(IsInstanceOf<TextureDrawer>(loose));
    // Each layer goes first under its parent: the latest loaded leads.
    EXPECT_EQ(node->GetFirstChild(), NodeOf(*node, 4));
}

TEST_F(TimelineNode, MovesAndShowsLayerNodesFrameByFrame)
{
    SharedPtr<Node> root(new Node());
    auto node = Make(kFlashOnce);
    root->AddChild(node.Get());
    node->Play(m_data.get());
    Node* slide = NodeOf(*node, 1);
    Node* late = NodeOf(*node, 4);
    EXPECT_FLOAT_EQ(X(slide), 10.0f);
    EXPECT_FALSE(late->IsVisible()) << "before its start";
    // Positions follow 10 + 100 * t, and the late layer already shows at exactly 0.5 s, so its
    // start is inclusive.
    const struct {
        uint64_t ms;
        float x;
        bool lateShown;
    } frames[] = {{250, 35, false}, {250, 60, true}, {250, 85, true}};
    for (const auto& frame : frames) {
        Frame(*root, frame.ms);
        EXPECT_NEAR(X(slide), frame.x, 0.01f) << frame.ms;
        EXPECT_EQ(late->IsVisible(), frame.lateShown);
    }
    // Three frames reach only 0.75 s of 1.5 s, so no end is reported yet.
    EXPECT_EQ(m_finishes.count, 0);
}

TEST_F(TimelineNode, PlayingOnceStopsAtTheEndAndReportsOnce)
{
    SharedPtr<Node> root(new Node());
    auto node = Make(kFlashOnce);
    root->AddChild(node.Get());
    node->Play(m_data.get());
    // Ten frames make 2.5 s, a full second past the end, which would expose a second report.
    for (int i = 0; i < 10; ++i)
        Frame(*root, 250);
    EXPECT_EQ(m_finishes.count, 1);
    EXPECT_EQ(m_finishes.fired, 1) << "the finished channel fires with the listener";
    EXPECT_FALSE(node->GetPlayer()->IsPlaying());
    EXPECT_EQ(root->GetChildCount(), 1u) << "the node stays in the tree";
}

TEST_F(TimelineNode, LoopingStartsOverAndReportsEachPass)
{
    SharedPtr<Node> root(new Node());
    auto node = Make(kFlashLoop);
    root->AddChild(node.Get());
    node->Play(m_data.get());
    Node* slide = NodeOf(*node, 1);
    // The late layer lasts 1.5 s: one pass is six frames of 250 ms.
    for (int i = 0; i < 6; ++i)
        Frame(*root, 250);
    EXPECT_EQ(m_finishes.count, 1);
    EXPECT_NEAR(X(slide), 10.0f, 0.01f) << "back at the start";
    Frame(*root, 250);
    EXPECT_NEAR(X(slide), 35.0f, 0.01f);
    // With the frame above, these five complete the second pass of six.
    for (int i = 0; i < 5; ++i)
        Frame(*root, 250);
    EXPECT_EQ(m_finishes.count, 2);
    EXPECT_TRUE(node->GetPlayer()->IsPlaying());
}

TEST_F(TimelineNode, StopFreezesTheLayersWhereTheyAre)
{
    SharedPtr<Node> root(new Node());
    auto node = Make(kFlashLoopForever);
    root->AddChild(node.Get());
    node->Play(m_data.get());
    Frame(*root, 250);
    // The frame after Stop must leave x at the 35 reached before it.
    node->Stop();
    Frame(*root, 250);
    EXPECT_NEAR(X(NodeOf(*node, 1)), 35.0f, 0.01f);
    node->Play(m_data.get());
    EXPECT_NEAR(X(NodeOf(*node, 1)), 10.0f, 0.01f) << "a new play reuses the loaded layers";
    // Slide, loose and late hang directly here, while picture hangs under slide; a second set of
    // layers would raise the count.
    EXPECT_EQ(node->GetChildCount(), 3u);
}

TEST_F(TimelineNode, SpeedAndStartDelayScaleAndHoldBackTheTime)
{
    SharedPtr<Node> root(new Node());
    auto node = Make(kFlashOnce);
    root->AddChild(node.Get());
    node->SetSpeed(2.0f);
    // The delay is used up in scaled time: at speed 2 a 250 ms frame takes 0.5 s of the 0.6 s.
    node->SetStartDelay(0.6f);
    node->Play(m_data.get());
    Frame(*root, 250);
    EXPECT_FALSE(node->IsVisible()) << "0.5 s of the delay used";
    EXPECT_NEAR(X(NodeOf(*node, 1)), 10.0f, 0.01f);
    // This frame uses up the last 0.1 s and shows the node, but the 0.4 s left over does not move
    // the animation. The next frame alone advances it by 0.5 s, to 10 + 50 = 60.
    Frame(*root, 250);
    EXPECT_TRUE(node->IsVisible());
    Frame(*root, 250);
    EXPECT_NEAR(X(NodeOf(*node, 1)), 60.0f, 0.01f) << "twice 250 ms";
}

TEST_F(TimelineNode, ANamedReplacementTakesTheLayersPlace)
{
    auto node = Make(kFlashOnce);
    auto* mine = new Node();
    node->ReplaceLayerByName(String("picture"), mine);
    // No layer has this name, so the table keeps its reference after loading.
    auto* unused = new Node();
    node->ReplaceLayerByName(String("nobody"), unused);
    node->Play(m_data.get());
    EXPECT_EQ(NodeOf(*node, 2), mine);
    EXPECT_EQ(mine->GetParent(), NodeOf(*node, 1));
    // The table's own reference is gone once the layer has taken the node.
    EXPECT_EQ(mine->GetRefCount(), 1) << "held by the tree only";
    EXPECT_EQ(unused->GetRefCount(), 1) << "held by the table until the node goes";
}

TEST_F(TimelineNode, LayerRotationTurnsTheNodeAboutMinusZ)
{
    TimelineSource source;
    source.layers = {MakeLayer(1, kLayerAnimated, 10, 0, "spin")};
    // The curve is in degrees and reaches 90 after 1 s, which four frames make up; the expected
    // quaternion takes the same angle in radians.
    source.channels = {TimelineChannel{10, 0, {StraightCurve(kSlotRotation, {{0, 0}, {1, 90}})}}};
    auto data = LoadTimeline(source);
    ASSERT_NE(data, nullptr);
    SharedPtr<Node> root(new Node());
    auto node = Make(kFlashOnce);
    root->AddChild(node.Get());
    node->Play(data.get());
    for (int i = 0; i < 4; ++i)
        Frame(*root, 250);
    const Quaternion expected(Vec3(0.0f, 0.0f, -1.0f), 1.5707963f);
    const Quaternion& turned = NodeOf(*node, 1)->GetTransform()->GetRotation();
    EXPECT_NEAR(turned.z, expected.z, 1e-4f);
    EXPECT_NEAR(turned.w, expected.w, 1e-4f);
}

TEST_F(TimelineNode, AFlipBookLayerShowsEachFramesPictureAtItsOffset)
{
    TimelineSource source;
    source.layers = {MakeLayer(1, kLayerFrameSequence, 30, 0, "flip")};
    // Each entry gives the time at which its frame ends, then the graphic and its offset.
    source.frameLists = {Tools::TimelineFrameList{
        30, {{0.25f, 5, 1, 2}, {0.5f, 6, 3, 4}, {0.75f, 7, 5, 6}, {1.0f, 8, 0, 0}}}};
    auto data = LoadTimeline(source);
    ASSERT_NE(data, nullptr);
    SharedPtr<Node> root(new Node());
    auto node = Make(kFlashLoopForever);
    root->AddChild(node.Get());
    node->Play(data.get());
    Node* flip = NodeOf(*node, 1);
    // The sprite is there before any frame has run, because Play already shows the first picture.
    ASSERT_EQ(flip->GetChildCount(), 1u);
    auto* sprite = static_cast<TextureDrawer*>(flip->GetFirstChild());
    ASSERT_TRUE(IsInstanceOf<TextureDrawer>(sprite));
    const struct {
        uint32_t graphic;
        float x;
    } frames[] = {{5, 1}, {5, 1}, {6, 3}, {7, 5}, {5, 1}}; // a time equal to an entry keeps its frame
    // Each row is checked before its frame is run, so the rows stand for 0, 0.25, 0.5, 0.75 and 1
    // s. At 1 s the loop has started over, so graphic 5 is back and 8 is not seen at these steps.
    for (const auto& frame : frames) {
        EXPECT_EQ(sprite->GetTextureId(), frame.graphic);
        EXPECT_FLOAT_EQ(sprite->GetTransform()->GetPosition().x, frame.x);
        Frame(*root, 250);
    }
    EXPECT_EQ(flip->GetChildCount(), 1u) << "one sprite, its picture swapped";
}

} // namespace
} // namespace Kelvane::Engine
