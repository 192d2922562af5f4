/*
 * Checks the corners, texture coordinates, sizes and colours that the texture and nine-slice
 * drawers compute, against numbers that can be worked out by hand. Before a test body runs, SetUp
 * packs one atlas and several regions of it and loads the pack, so drawers made by id can find
 * their regions. The bodies then set a rect, render or update the coordinates, and compare. Tests
 * that render also flush the fixture's queue.
 */
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Drawers/WidgetDrawer.h"
#include "engine/Drawers/tests/DrawerFixture.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "tools/content/TextureBlobs.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

using Tools::RegionRecord;

constexpr uint32_t kAtlasId = 0x800;
constexpr uint32_t kStripId = 0x801;   // 128 x 4 at x 256, untrimmed
constexpr uint32_t kTrimmedId = 0x802; // source 100 x 50, kept 80 x 40 from (10, 5)
constexpr uint32_t kRotatedId = 0x803; // 30 x 40 stored turned at (10, 20)
constexpr uint32_t kPanelId = 0x804;   // 40 x 40 with borders of 10
constexpr uint32_t kBubbleId = 0xD9886A23;

// Describes an untrimmed region of the atlas: the source size equals the kept size, and offsets,
// borders and rotation stay at the record's defaults until a caller changes them.
RegionRecord Region(uint16_t _x, uint16_t _y, uint16_t _w, uint16_t _h)
{
    RegionRecord r;
    r.textureId = kAtlasId;
    r.x = _x;
    r.y = _y;
    r.sourceWidth = r.width = _w;
    r.sourceHeight = r.height = _h;
    return r;
}

// A 1,024 x 64 atlas (UV shifts 2 and 6) with regions whose numbers the
// drawers' arithmetic is checked against.
class TextureDrawerTest : public Testing::DrawerFixture {
protected:
    void SetUp() override
    {
        DrawerFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so this one has to
        // check before it builds the pack.
        if (HasFatalFailure())
            return;
        Tools::PackWriter writer;
        const std::vector<uint8_t> pixels(1024 * 64 * 4, 0x80);
        writer.AddBlob(kAtlasId, Tools::kTextureTag, Tools::MakeTexturePayload(5, 1024, 64, pixels));
        writer.AddBlob(kStripId, Tools::kRegionTag, Tools::MakeRegionPayload(Region(256, 0, 128, 4)));
        RegionRecord trimmed = Region(0, 0, 80, 40);
        trimmed.sourceWidth = 100;
        trimmed.sourceHeight = 50;
        trimmed.offsetX = 10;
        trimmed.offsetY = 5;
        writer.AddBlob(kTrimmedId, Tools::kRegionTag, Tools::MakeRegionPayload(trimmed));
        RegionRecord rotated = Region(10, 20, 30, 40);
        rotated.rotated = true;
        writer.AddBlob(kRotatedId, Tools::kRegionTag, Tools::MakeRegionPayload(rotated));
        RegionRecord panel = Region(600, 0, 40, 40);
        panel.borderLeft = panel.borderRight = panel.borderTop = panel.borderBottom = 10;
        writer.AddBlob(kPanelId, Tools::kRegionTag, Tools::MakeRegionPayload(panel));
        writer.AddBlob(kBubbleId, Tools::kRegionTag, Tools::MakeRegionPayload(Region(500, 0, 58, 58)));
        LoadPack("numbers", writer);
    }

    static SharedPtr<TextureDrawer> Drawer(uint32_t _id)
    {
        return SharedPtr<TextureDrawer>(new TextureDrawer(_id, Rect{0, 0, 1, 1}, 0, 0, 0, 0, 64, 48));
    }
};

TEST_F(TextureDrawerTest, TrimmedQuadCoversTheKeptPart)
{
    SharedPtr<TextureDrawer> drawer = Drawer(kTrimmedId);
    // Twice the source size of 100 x 50, so the kept part's edges double too: left 10 to 20, right
    // 90 to 180, top 5 to 10, bottom 45 to 90.
    drawer->SetRect(Rect{0, 0, 200, 100});
    drawer->Render();
    m_queue.Flush();
    const float* quad = drawer->GetQuad();
    EXPECT_FLOAT_EQ(quad[0], 20.0f);
    EXPECT_FLOAT_EQ(quad[1], 180.0f);
    EXPECT_FLOAT_EQ(quad[2], 10.0f);
    EXPECT_FLOAT_EQ(quad[3], 90.0f);
}

TEST_F(TextureDrawerTest, EdgeInsetFollowsTheDrawnScale)
{
    SharedPtr<TextureDrawer> drawer = Drawer(kStripId);
    // The strip keeps 128 texels, so these widths draw it at 2, 1.9, 4 and 20 times its size. The
    // height stays at its own 4, which leaves the other axis without an inset.
    const std::pair<float, int16_t> cases[] = {{256.0f, 1}, {243.2f, 0}, {512.0f, 2}, {2560.0f, 4}};
    for (const auto& [width, inset] : cases) {
        drawer->SetRect(Rect{0, 0, width, 4});
        EXPECT_EQ(drawer->GetEdgeInsetX(), inset) << width;
        EXPECT_EQ(drawer->GetEdgeInsetY(), 0);
    }
    // Twice the kept width: the coordinates move in by one unit at each side.
    drawer->SetRect(Rect{0, 0, 256, 4});
    // Coordinates count in 4096ths. The left edge is 256 << 2 = 1024 plus 1, the right edge (256 +
    // 128) << 2 = 1536 less 1, and the bottom 4 << 6 = 256 with no inset.
    drawer->UpdateUVs(false);
    EXPECT_FLOAT_EQ(drawer->GetUVs()[0].x, 1025.0f / 4096.0f);
    EXPECT_FLOAT_EQ(drawer->GetUVs()[3].x, 1535.0f / 4096.0f);
    EXPECT_FLOAT_EQ(drawer->GetUVs()[3].y, 256.0f / 4096.0f);
}

TEST_F(TextureDrawerTest, RotatedRegionTurnsItsCoordinatesBack)
{
    SharedPtr<TextureDrawer> drawer = Drawer(kRotatedId);
    ASSERT_NE(drawer->GetRegion(), nullptr);
    // Stored turned, the 30 x 40 picture is 40 wide and 30 high in the atlas: 10 + 40 = 50 and 20
    // + 30 = 50.
    EXPECT_EQ(drawer->m_texelRight, 50);
    EXPECT_EQ(drawer->m_texelBottom, 50);
    const Vec2* uvs = drawer->GetUVs();
    const float uL = (10 << 2) / 4096.0f, uR = (50 << 2) / 4096.0f, vT = (20 << 6) / 4096.0f, vB = (50 << 6) / 4096.0f;
    // Corner 0 takes the left coordinate of an upright region; here it takes the right one, and
    // corner 3 the left.
    EXPECT_EQ(uvs[0], Vec2(uR, vT));
    EXPECT_EQ(uvs[1], Vec2(uR, vB));
    EXPECT_EQ(uvs[2], Vec2(uL, vT));
    EXPECT_EQ(uvs[3], Vec2(uL, vB));
}

TEST_F(TextureDrawerTest, CropInsetsMoveTheEdgesOnTheNextComputation)
{
    SharedPtr<TextureDrawer> drawer = Drawer(kStripId);
    drawer->SetRect(Rect{0, 0, 128, 4});
    drawer->UpdateUVs(false);
    // The inset is in the same 4096ths, so 100 moves the left edge from 1024 to 1124, which is 25
    // texels.
    drawer->SetUVInsetMin(Vec2(100, 0));
    EXPECT_FLOAT_EQ(drawer->GetUVs()[0].x, 1024.0f / 4096.0f) << "not before the next computation";
    drawer->UpdateUVs(true);
    EXPECT_FLOAT_EQ(drawer->GetUVs()[0].x, 1124.0f / 4096.0f);
}

TEST_F(TextureDrawerTest, HelpersSizeDrawersForThePackScale)
{
    ASSERT_EQ(AssetManager::GetAssetScale(), 2);
    SharedPtr<TextureDrawer> drawer(TextureDrawer::Create(kTrimmedId, 4.0f, 0, -1, true));
    const Rect local = TextureDrawer::GetLocalRect(drawer.Get());
    // These are half the source width of 100 and half the source height of 50, so trimming does
    // not shrink the rect; the kept 80 x 40 would give -40 and 20.
    EXPECT_EQ(local.minX, -50.0f);
    EXPECT_EQ(local.maxY, 25.0f);
    const Rect trimmed = TextureDrawer::GetTrimmedRegionRect(kTrimmedId);
    EXPECT_EQ(trimmed.maxX, 40.0f);
    EXPECT_EQ(TextureDrawer::GetRegionRect(0x12345).maxX, 0.0f);

    // With its default arguments Create gives the nine-slice drawer even for the strip, which has
    // no borders.
    SharedPtr<WidgetDrawer> widget(TextureDrawer::Create(kStripId));
    EXPECT_TRUE(IsInstanceOf<WidgetDrawer>(widget.Get()));

    // The same id keeps the resolved region; another drops it.
    TextureRegion* region = drawer->GetRegion();
    drawer->SetTextureId(kTrimmedId);
    EXPECT_EQ(drawer->GetRegion(), region);
    drawer->SetTextureId(kStripId);
    EXPECT_NE(drawer->GetRegion(), region);

    EXPECT_FLOAT_EQ(TextureDrawer::GetUIScale(), 1.0f);
    EXPECT_FLOAT_EQ(TextureDrawer::GetUIScale(), 1.0f);
}

TEST_F(TextureDrawerTest, NineSliceGridFollowsItsOwnRotation)
{
    SharedPtr<WidgetDrawer> drawer(new WidgetDrawer(kPanelId, Rect{0, 0, 100, 40}, 0, 0, 0, 0, 64, 48));
    drawer->SetRect(Rect{0, 0, 100, 40});
    drawer->SetPosition(Vec2(5, 7));
    const float xs[4] = {0, 10, 90, 100};
    const float ys[4] = {0, 10, 30, 40};
    for (const float degrees : {0.0f, 90.0f}) {
        drawer->SetRotation(Quaternion(Vec3(0, 0, 1), degrees * 0.017453292f));
        drawer->Render();
        ASSERT_EQ(m_queue.GetCount(), 1u);
        const DrawCall& call = m_queue[0];
        const Mtx44& m = drawer->GetWorldTransform();
        // Quad (i, j) starts at grid point (i, j); the last vertex is point (3, 3).
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                // Positions are cut to whole pixels toward zero by the integer cast. Unrotated,
                // grid point (1, 1) is (10, 10), moves by (5, 7) and is expected at (15, 17) in
                // vertex (1 * 3 + 1) * 4 = 16.
                const Vec2 p = m.TransformPoint(Vec2(xs[i], ys[j]));
                EXPECT_EQ(call.positions[(j * 3 + i) * 4], Vec2(float(int32_t(p.x)), float(int32_t(p.y))))
                    << degrees << " degrees, point " << i << "," << j;
            }
        }
        const Vec2 last = m.TransformPoint(Vec2(100, 40));
        EXPECT_EQ(call.positions[35], Vec2(float(int32_t(last.x)), float(int32_t(last.y))));
        m_queue.Flush();
        DrawCall::ResetScratch();
    }
}

// A frame narrower than its two borders shares its width between them, in their proportion,
// instead of folding its slices over each other; a roomy axis keeps its borders.
TEST_F(TextureDrawerTest, NineSliceSmallerThanItsBordersSharesItsLength)
{
    SharedPtr<WidgetDrawer> drawer(new WidgetDrawer(kPanelId, Rect{0, 0, 12, 40}, 0, 0, 0, 0, 64, 48));
    drawer->SetRect(Rect{0, 0, 12, 40});
    drawer->Render();
    ASSERT_EQ(m_queue.GetCount(), 1u);
    const DrawCall& call = m_queue[0];
    // Borders of 10 and 10 need 20 of a width of 12, so each gets 12 * 10 / 20 = 6 and the middle
    // column has no width. The height of 40 has room for both.
    const float xs[4] = {0, 6, 6, 12};
    const float ys[4] = {0, 10, 30, 40};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(call.positions[(j * 3 + i) * 4], Vec2(xs[i], ys[j])) << "point " << i << "," << j;
    m_queue.Flush();
    DrawCall::ResetScratch();
}

// Layout pictures take a nine-slice drawer only where the region has borders to stretch by.
TEST_F(TextureDrawerTest, FittedDrawersStretchNineSliceRegionsOnly)
{
    SharedPtr<TextureDrawer> panel(TextureDrawer::CreateFitted(kPanelId, 2.0f));
    SharedPtr<TextureDrawer> strip(TextureDrawer::CreateFitted(kStripId, 2.0f));
    EXPECT_TRUE(IsInstanceOf<WidgetDrawer>(panel.Get()));
    EXPECT_FALSE(IsInstanceOf<WidgetDrawer>(strip.Get()));
    // The fitted panel must come out as wide as the one from Create at the same scale: the choice
    // of drawer changes the stretching, not the size.
    SharedPtr<TextureDrawer> plain(TextureDrawer::Create(kPanelId, 2.0f, 0, -1, false));
    EXPECT_EQ(TextureDrawer::GetLocalRect(panel.Get()).maxX, TextureDrawer::GetLocalRect(plain.Get()).maxX);
}

TEST_F(TextureDrawerTest, NineSliceTakesOneColourAndTheRenderAlpha)
{
    SharedPtr<Node> parent(new Node());
    auto* drawer = new WidgetDrawer(kPanelId, Rect{0, 0, 50, 50}, 0, 0, 0, 0, 64, 48);
    parent->AddChild(drawer);
    const Colour dud(uint8_t(0x12), uint8_t(0x34), uint8_t(0x56), uint8_t(255));
    drawer->SetColour(dud);
    parent->SetAlpha(0.5f);
    // Rendering starts at the parent so that its alpha reaches the drawer: 255 * 0.5 = 127.5, cut
    // to 127.
    parent->Render();
    m_queue.Flush();
    DrawCall::ResetScratch();
    for (int i = 0; i < WidgetDrawer::kSliceVertices; ++i)
        EXPECT_EQ(drawer->GetSliceColour(i), Colour(uint8_t(0x12), uint8_t(0x34), uint8_t(0x56), uint8_t(127)));
}

} // namespace
} // namespace Kelvane::Engine
