/*
 * Draws small coloured pictures through the drawers and compares the pixels read back, or the
 * queued vertices, with positions worked out by hand. The fixture packs three pictures into one
 * atlas for each test, so packing, loading, trimming and drawing are exercised together. Tests
 * that look at pixels go through DrawFrame, which flushes the queue; those that inspect the queue
 * call Render themselves, so that the calls are still there to count.
 */
#include "engine/Animation/ValueGenerator.h"
#include "engine/Collections/ByteArray.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Drawers/UVCropper.h"
#include "engine/Drawers/WidgetDrawer.h"
#include "engine/Drawers/tests/DrawerFixture.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "tools/content/AtlasPacker.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>


namespace Kelvane::Engine {
namespace {

using Testing::ReadPixel;
using Tools::Image;

constexpr uint32_t kPackedAtlasId = 0x700;
constexpr uint32_t kQuadrantsId = 0x701;   // trimmed and rotated
constexpr uint32_t kPackedPanelId = 0x702; // nine-slice
constexpr uint32_t kHalvesId = 0x703;      // left yellow, right cyan

const Colour kBlack(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255));
const Colour kRed(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255));
const Colour kGreen(uint8_t(0), uint8_t(255), uint8_t(0), uint8_t(255));
const Colour kBlue(uint8_t(0), uint8_t(0), uint8_t(255), uint8_t(255));
const Colour kWhite(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));
const Colour kYellow(uint8_t(255), uint8_t(255), uint8_t(0), uint8_t(255));
const Colour kCyan(uint8_t(0), uint8_t(255), uint8_t(255), uint8_t(255));

// The right and bottom bounds are exclusive and must lie inside the image. Later fills overwrite
// earlier ones, which Panel relies on.
void Fill(Image& _image, uint32_t _x0, uint32_t _y0, uint32_t _x1, uint32_t _y1, const Colour& _colour)
{
    for (uint32_t y = _y0; y < _y1; ++y) {
        for (uint32_t x = _x0; x < _x1; ++x) {
            uint8_t* p = _image.At(x, y);
            p[0] = _colour.r;
            p[1] = _colour.g;
            p[2] = _colour.b;
            p[3] = _colour.a;
        }
    }
}

// Each quadrant of a 12 x 20 block in its own colour, inside 16 x 24 of clear
// border (offset 2, 2): tall, so the packer stores it turned.
Image Quadrants()
{
    Image image(16, 24, 4);
    Fill(image, 2, 2, 8, 12, kRed);
    Fill(image, 8, 2, 14, 12, kBlue);
    Fill(image, 2, 12, 8, 22, kGreen);
    Fill(image, 8, 12, 14, 22, kWhite);
    return image;
}

// 12 x 12 with borders of 4: red corners, green edges, blue centre.
Image Panel()
{
    Image image(12, 12, 4);
    Fill(image, 0, 0, 12, 12, kGreen);
    Fill(image, 4, 4, 8, 8, kBlue);
    // Corner squares start at 0 or 8 on each axis. Painted last, they leave green only on the four
    // edge strips between them.
    for (uint32_t cx : {0u, 8u}) {
        for (uint32_t cy : {0u, 8u})
            Fill(image, cx, cy, cx + 4, cy + 4, kRed);
    }
    return image;
}

Image Halves()
{
    Image image(16, 8, 4);
    Fill(image, 0, 0, 8, 8, kYellow);
    Fill(image, 8, 0, 16, 8, kCyan);
    return image;
}

class DrawerPixelTest : public Testing::DrawerFixture {
protected:
    void SetUp() override
    {
        DrawerFixture::SetUp();
        // A failed assertion in the base SetUp returns from that function alone. Without this test
        // the code below would go on to LoadPack with no temporary folders made.
        if (HasFatalFailure())
            return;
        Tools::AtlasPacker packer;
        packer.Add(kQuadrantsId, Quadrants());
        // Only this picture is given borders, which is what makes a WidgetDrawer slice it.
        packer.Add(kPackedPanelId, Panel(), {4, 4, 4, 4});
        packer.Add(kHalvesId, Halves());
        Tools::AtlasPacker::Packed packed;
        std::string error;
        ASSERT_TRUE(packer.Pack(kPackedAtlasId, packed, error)) << error;
        Tools::PackWriter writer;
        Tools::AtlasPacker::AddToPack(writer, kPackedAtlasId, packed);
        LoadPack("drawers", writer);
    }
};

TEST_F(DrawerPixelTest, TrimmedRotatedRegionLandsOnItsPixels)
{
    ASSERT_NE(m_manager.GetAsset(kQuadrantsId), nullptr);
    SharedPtr<TextureDrawer> drawer(
        new TextureDrawer(kQuadrantsId, Rect{0, 0, 16, 24}, 0, 0, 0, 0, Testing::kViewWidth, Testing::kViewHeight));
    drawer->SetPosition(Vec2(10, 10));
    drawer->SetRect(Rect{0, 0, 16, 24});
    ASSERT_NE(drawer->GetRegion(), nullptr);
    EXPECT_TRUE(drawer->GetRegion()->m_rotated);
    DrawFrame(*drawer);
    // Kept block from (12, 12) to (24, 32).
    EXPECT_EQ(ReadPixel(14, 14), kRed);
    // The four colours meet at x 18 and y 22: position 10, plus offset 2, plus half of the 12 x 20
    // block. Each sample sits at least 3 pixels from that crossing, so a wrong turn or mirror
    // shows as a wrong colour, while a small rounding shift does not.
    EXPECT_EQ(ReadPixel(21, 14), kBlue);
    EXPECT_EQ(ReadPixel(14, 29), kGreen);
    EXPECT_EQ(ReadPixel(21, 29), kWhite);
    // These three sit just outside the kept block: before its top-left corner, in the first column
    // past its right side and in the first row below it. They would be coloured if the picture
    // were stretched over the trimmed border.
    EXPECT_EQ(ReadPixel(11, 11), kBlack);
    EXPECT_EQ(ReadPixel(24, 20), kBlack);
    EXPECT_EQ(ReadPixel(18, 32), kBlack);

    // Moved off the left of the screen: culled, nothing queued.
    drawer->SetPosition(Vec2(-40, 10));
    // At x -40 the 16-wide picture ends at -24, left of the cull rectangle's edge at 0. Render is
    // called directly because DrawFrame would flush the queue before it could be counted.
    drawer->Render();
    EXPECT_EQ(m_queue.GetCount(), 0u);
}

TEST_F(DrawerPixelTest, NineSliceKeepsItsCornersAtThreeSizes)
{
    // The first size is the panel's own 12 x 12, where nothing stretches; the others, 40 x 30 and
    // 62 x 46, stretch the middle by different amounts on each axis.
    const Rect sizes[] = {{4, 4, 16, 16}, {2, 3, 42, 33}, {1, 1, 63, 47}};
    for (const Rect& r : sizes) {
        SharedPtr<WidgetDrawer> drawer(
            new WidgetDrawer(kPackedPanelId, r, 0, 0, 0, 0, Testing::kViewWidth, Testing::kViewHeight));
        drawer->SetRect(r);
        DrawFrame(*drawer);
        // The rectangle's far edges are exclusive, so the last pixel is one less. For the first
        // size the pixels run from 4 to 15 and the centre is 9, inside the middle slice, which
        // covers 8 to 11.
        const int x0 = int(r.minX), y0 = int(r.minY), x1 = int(r.maxX) - 1, y1 = int(r.maxY) - 1;
        const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        SCOPED_TRACE(testing::Message() << "size " << r.maxX - r.minX << "x" << r.maxY - r.minY);
        // Corners stay 4 pixels square whatever the size.
        for (const auto& [x, y] : {std::pair{x0 + 1, y0 + 1}, std::pair{x1 - 1, y0 + 1}, std::pair{x0 + 1, y1 - 1},
                                   std::pair{x1 - 1, y1 - 1}, std::pair{x0 + 3, y0 + 3}})
            EXPECT_EQ(ReadPixel(x, y), kRed) << x << "," << y;
        EXPECT_EQ(ReadPixel(cx, y0 + 1), kGreen);
        EXPECT_EQ(ReadPixel(x0 + 1, cy), kGreen);
        EXPECT_EQ(ReadPixel(cx, cy), kBlue);
    }
}

TEST_F(DrawerPixelTest, NineSliceGridSnapsToWholePixels)
{
    // Fractions on three of the sides, one of them negative, tell truncation from rounding and
    // from flooring: 0.7 must give 0, not 1, and -0.5 must give 0, not -1.
    SharedPtr<WidgetDrawer> drawer(new WidgetDrawer(kPackedPanelId, Rect{0.7f, -0.5f, 30.7f, 20.0f}, 0, 0, 0, 0, 64, 48));
    drawer->SetRect(Rect{0.7f, -0.5f, 30.7f, 20.0f});
    drawer->SetColour(kBlue);
    drawer->Render();
    ASSERT_EQ(m_queue.GetCount(), 1u);
    const DrawCall& call = m_queue[0];
    EXPECT_EQ(call.vertexCount, 36u);
    // Columns 0, 4, 26, 30 and rows 0, 3, 16, 20 (truncated towards zero).
    EXPECT_EQ(call.positions[0], Vec2(0, 0));
    // Vertices come four to a slice, row by row, each slice ordered top-left, top-right,
    // bottom-left, bottom-right. Index 3 is thus the first slice's inner corner, 35 the last
    // corner of the grid, and 8 + 3 the bottom-right of the top-right slice.
    EXPECT_EQ(call.positions[3], Vec2(4, 3));
    EXPECT_EQ(call.positions[35], Vec2(30, 20));
    EXPECT_EQ(call.positions[8 + 3], Vec2(30, 3));
    for (int i = 0; i < WidgetDrawer::kSliceVertices; ++i)
        EXPECT_EQ(call.colours[i], kBlue);
    // The call is a reference into the queue, so the flush waits until every check on it is done.
    m_queue.Flush();
    DrawCall::ResetScratch();
}

TEST_F(DrawerPixelTest, CroppedRegionDrawsOnlyItsPart)
{
    // The 16 x 8 picture is drawn at twice its size, so yellow covers x 8 to 24 and cyan 24 to 40.
    SharedPtr<TextureDrawer> drawer(new TextureDrawer(kHalvesId, Rect{8, 8, 40, 24}, 0, 0, 0, 0, 64, 48));
    drawer->SetRect(Rect{8, 8, 40, 24});
    ASSERT_NE(drawer->GetRegion(), nullptr);
    const uint32_t shift = drawer->GetRegion()->GetTexture()->GetUVShiftX();
    // The right half (8 atlas pixels) cropped away through the max inset.
    auto* cropper = new UVCropper();
    auto* minimum = new ValueVec2();
    minimum->AddChild(new ValueF32());
    minimum->AddChild(new ValueF32());
    auto* maximum = new ValueVec2();
    auto* x = new ValueF32();
    // Insets are in the texture's finer coordinate units, so the 8 texels are shifted to match: a
    // shift of 3 would give 64.
    x->m_from = float(8u << shift);
    maximum->AddChild(x);
    maximum->AddChild(new ValueF32());
    cropper->AddChild(minimum);
    cropper->AddChild(maximum);
    drawer->AddChild(cropper);

    // The cropper has not been updated yet, so this frame still shows both halves.
    DrawFrame(*drawer);
    EXPECT_EQ(ReadPixel(12, 16), kYellow);
    EXPECT_EQ(ReadPixel(36, 16), kCyan);

    // Updating the tree lets the cropper store its insets. The coordinates from the first frame
    // are still valid, so they must be forced to take the insets in. The rectangle keeps its size,
    // and the yellow half is then stretched across all of it.
    drawer->UpdateTree();
    drawer->UpdateUVs(true);
    DrawFrame(*drawer);
    EXPECT_EQ(ReadPixel(12, 16), kYellow);
    EXPECT_EQ(ReadPixel(36, 16), kYellow);
}

TEST_F(DrawerPixelTest, ImageDrawerShowsDecodedPicturesCentred)
{
    Image picture(20, 10, 4);
    Fill(picture, 0, 0, 10, 10, kRed);
    Fill(picture, 10, 0, 20, 10, kGreen);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Tools::EncodePng(picture, png, error));
    SharedPtr<Node> root(new Node());
    auto* image = new TextureDrawerImage(0, 0, 1, 1);
    root->AddChild(image);
    image->SetPosition(Vec2(32, 24));
    // The 1 x 1 rectangle is replaced because the last argument asks for the picture's size: 20 x
    // 10 about the origin, from (-10, -5) to (10, 5).
    image->LoadFromBytes("picture.png", png.data(), png.size(), true);
    ASSERT_NE(image->GetTexture(), nullptr);
    EXPECT_EQ(image->GetRect().minX, -10.0f);
    EXPECT_EQ(image->GetRect().maxY, 5.0f);
    DrawFrame(*root);
    // With the node at (32, 24) the picture covers x 22 to 42 and its halves meet at 32, so 24 is
    // red, 40 is green and 20 falls outside.
    EXPECT_EQ(ReadPixel(24, 24), kRed);
    EXPECT_EQ(ReadPixel(40, 24), kGreen);
    EXPECT_EQ(ReadPixel(20, 24), kBlack);
    // 20 texels, not a power of two, still span the rectangle: the halves meet at its middle.
    EXPECT_EQ(ReadPixel(30, 24), kRed);
    EXPECT_EQ(ReadPixel(33, 24), kGreen);

    // Undecodable bytes: no texture, the rectangle kept, nothing drawn.
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    // The bytes begin like a PNG file but stop short of its eight-byte signature. The earlier
    // picture must be gone afterwards, not left showing.
    image->LoadFromBytes("junk", junk, sizeof(junk), true);
    EXPECT_EQ(image->GetTexture(), nullptr);
    EXPECT_EQ(image->GetRect().minX, -10.0f);

    // ScaleToFill keeps the centre and covers the box.
    image->SetExtents(Rect{-100, -50, 100, 50});
    // No texture is held at this point; the scaling works from the rectangle alone. The ratios are
    // 1.5 across and 3 down, and the larger turns 200 x 100 into 600 x 300.
    image->ScaleToFill(Vec2(300, 300));
    EXPECT_EQ(image->GetRect().minX, -300.0f);
    EXPECT_EQ(image->GetRect().maxY, 150.0f);
}

TEST_F(DrawerPixelTest, ImageSizeKeepsTheRectanglesCorner)
{
    SharedPtr<TextureDrawerImage> image(new TextureDrawerImage(10, 20, 30, 40));
    image->SetSize(Vec2(50, 60));
    const Rect drawn = image->GetRect();
    EXPECT_EQ(Vec2(drawn.minX, drawn.minY), Vec2(10, 20));
    EXPECT_EQ(Vec2(drawn.maxX, drawn.maxY), Vec2(60, 80));
    // Two boxes of the same 50 x 60 size are compared here: the drawn one starts at its old
    // corner, while the extents start at minus half the size.
    const Rect* extents = RectOf(image->GetExtents());
    ASSERT_NE(extents, nullptr);
    EXPECT_EQ(Vec2(extents->minX, extents->minY), Vec2(-25, -30)) << "the node's extents are centred";
}

TEST_F(DrawerPixelTest, DelayedImageFiresDrawnWithoutATexture)
{
    struct Counter {
        int drawn = 0;
        void OnDrawn() { ++drawn; }
    } counter;
    SharedPtr<TextureDrawerImageDelayed> image(new TextureDrawerImageDelayed(0, 0, 10, 10));
    image->m_drawn.AddListener(&counter, &Counter::OnDrawn);
    // Rendering twice shows that the event comes with each draw, not just the first.
    image->Render();
    image->Render();
    EXPECT_EQ(counter.drawn, 2);
    // The base class returns before queuing anything when it has no texture.
    EXPECT_EQ(m_queue.GetCount(), 0u);
    image->m_drawn.RemoveListener(&counter, &Counter::OnDrawn);
}

} // namespace
} // namespace Kelvane::Engine
