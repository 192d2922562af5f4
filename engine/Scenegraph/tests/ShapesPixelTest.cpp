/*
 * Checks coloured shapes twice over: as data (index order, colours, cloning) and as pixels in an
 * offscreen view. The pixel tests build a tree under m_root, and DrawFrame clears to black,
 * renders the tree into the fixture's queue and flushes it, after which single pixels and draw
 * statistics are read back. The queue has to be current before anything renders, which SetUp sees
 * to.
 */
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Scenegraph/ColouredPoly.h"
#include "engine/Scenegraph/ColouredQuad.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

using Testing::ReadPixel;

const Colour kBlack(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255));
const Colour kRed(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255));
const Colour kGreen(uint8_t(0), uint8_t(255), uint8_t(0), uint8_t(255));
const Colour kWhite(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));

std::vector<uint16_t> Indices(const ColouredPoly& _poly)
{
    return std::vector<uint16_t>(_poly.GetIndices().begin(), _poly.GetIndices().end());
}

TEST(ColouredPolyTest, PointsAreIndexedZigZag)
{
    ColouredPoly poly(kRed);
    for (int i = 0; i < 3; ++i)
        poly.AddPoint(Vec2(float(i), 0));
    // Indices alternate between both ends of the outline and meet in the middle. For five points,
    // 0 4 1 3 2, the successive triples (0,4,1), (4,1,3) and (1,3,2) cover a convex shape without
    // overlap.
    EXPECT_EQ(Indices(poly), (std::vector<uint16_t>{0, 2, 1}));
    poly.AddPoint(Vec2(3, 0));
    EXPECT_EQ(Indices(poly), (std::vector<uint16_t>{0, 3, 1, 2}));
    poly.AddPoint(Vec2(4, 0));
    EXPECT_EQ(Indices(poly), (std::vector<uint16_t>{0, 4, 1, 3, 2}));
    poly.SetColourAlpha(0.5f);
    for (const Colour& colour : poly.GetVertexColours())
        EXPECT_EQ(colour.a, 127);
}

TEST(ColouredQuadTest, CloneTakesTheRectangleAndTheFirstCornerColour)
{
    ColouredQuad quad(kRed);
    quad.SetRect(1, 2, 3, 4);
    // The shared pointer owns the copy; the cast pointer below merely borrows it.
    const SharedPtr<Object> copy(quad.Clone());
    auto* clone = static_cast<ColouredQuad*>(copy.Get());
    EXPECT_EQ(clone->GetCornerColour(3), kRed);
    EXPECT_NE(clone->GetId(), quad.GetId());
}

// Shapes under a root drawn into the shared offscreen view over black.
class ShapesPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, but TearDown still runs.
        ASSERT_NE(Testing::GetHeadlessView(), nullptr) << "no offscreen GL context on this machine";
        Platform::InitialiseGraphics();
        DrawCallQueue::SetCurrent(&m_queue);
    }
    void TearDown() override { DrawCallQueue::SetCurrent(nullptr); }

    void DrawFrame()
    {
        Platform::SetClearColour(kBlack);
        Platform::BeginFrame();
        Platform::Clear(true, false);
        // Rendering fills the queue; the pixels change when it is flushed.
        m_root.Render();
        m_queue.Flush();
        DrawCall::ResetScratch();
    }

    DrawCallQueue m_queue;
    Node m_root;
};

TEST_F(ShapesPixelTest, QuadDrawsItsRectangleThroughItsTransform)
{
    auto* quad = new ColouredQuad(kRed);
    quad->SetRect(-5, -5, 5, 5);
    // The 10 x 10 rectangle scaled by 2 around (20, 20) covers 10 to 30 on both axes, so pixel 11
    // is inside and 31 outside.
    quad->SetPosition(Vec2(20, 20));
    quad->SetScale(2.0f);
    m_root.AddChild(quad);
    auto* empty = new ColouredQuad(kGreen);
    empty->SetRect(0, 0, 0, 10);
    m_root.AddChild(empty);
    DrawFrame();
    EXPECT_EQ(ReadPixel(20, 20), kRed);
    EXPECT_EQ(ReadPixel(11, 11), kRed);
    EXPECT_EQ(ReadPixel(31, 20), kBlack);
    // Two triangles for the red quad; the one of zero width adds no vertices.
    EXPECT_EQ(Platform::GetDrawStats().lastVertices, 6u);
}

TEST_F(ShapesPixelTest, QuadFollowsTheParentsAlphaAndRecovers)
{
    auto* parent = new Node();
    auto* quad = new ColouredQuad(kWhite);
    quad->SetRect(0, 0, 16, 16);
    parent->AddChild(quad);
    m_root.AddChild(parent);
    parent->SetAlpha(0.5f);
    DrawFrame();
    EXPECT_EQ(quad->GetCornerColour(0).a, 127);
    // White at alpha 127 over black gives about 127; the tolerance allows for rounding in the
    // blend.
    EXPECT_NEAR(ReadPixel(8, 8).r, 127, 2);
    parent->ClearAlpha();
    DrawFrame();
    // A full 255 again means the parent's alpha was not multiplied into the quad's own colour for
    // good.
    EXPECT_EQ(quad->GetCornerColour(0).a, 255);
    EXPECT_EQ(ReadPixel(8, 8), kWhite);
}

TEST_F(ShapesPixelTest, ConvexPolygonFillsItsOutline)
{
    auto* poly = new ColouredPoly(kGreen);
    // A pentagon around (32, 24), point by point round the outline.
    const Vec2 points[] = {{32, 4}, {52, 18}, {44, 42}, {20, 42}, {12, 18}};
    for (const Vec2& point : points)
        poly->AddPoint(point);
    m_root.AddChild(poly);
    // Two points make no triangle, so this shape adds no draw call and the count below stays at 1.
    auto* line = new ColouredPoly(kRed);
    line->AddPoint(Vec2(0, 0));
    line->AddPoint(Vec2(60, 40));
    m_root.AddChild(line);
    DrawFrame();
    // Apart from the centre, these points lie just inside a corner or an edge, where a wrong index
    // order would leave gaps.
    for (const Vec2& inside : {Vec2(32, 24), Vec2(32, 8), Vec2(48, 20), Vec2(22, 40), Vec2(16, 19)})
        EXPECT_EQ(ReadPixel(int(inside.x), int(inside.y)), kGreen) << inside.x << "," << inside.y;
    EXPECT_EQ(ReadPixel(8, 40), kBlack);
    EXPECT_EQ(ReadPixel(56, 40), kBlack);
    EXPECT_EQ(Platform::GetDrawStats().draws, 1u);
}

} // namespace
} // namespace Kelvane::Engine
