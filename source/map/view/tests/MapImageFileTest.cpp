/*
 * Checks how a map image node puts its streamed tile on screen. The fixture writes eight tile
 * files, has the streamer request them, and hangs nodes bound to tile numbers under one root.
 * Tests then draw the root and compare pixels with the tile's colour, count the queued draw calls,
 * or read the vertex colours.
 */
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "source/game/TileManager.h"
#include "source/map/view/MapImageFile.h"
#include "source/map/view/tests/MapViewFixture.h"

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Testing::kViewHeight;
using Engine::Testing::kViewWidth;
using Engine::Testing::ReadPixel;
const Engine::Colour kBlack(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255));

class MapImageFileTest : public MapViewFixture {
public:
    void SetUp() override
    {
        MapViewFixture::SetUp();
        // The files have to exist before the streamer is asked for the range.
        for (int32_t number = 1; number <= 8; ++number)
            PutTile(number);
        m_tiles = std::make_unique<TileManager>(1, 8, &m_catalogue);
        m_tiles->RequestRange(1, 8);
    }

    // A node covering a 40 x 20 box centred on (x, y) in screen pixels.
    MapImageFile* AddImage(float _x, float _y, int32_t _number)
    {
        auto* image = new MapImageFile(m_tiles.get());
        image->SetSize(Engine::Vec2(40.0f, 20.0f));
        image->SetPosition(Engine::Vec2(_x, _y));
        image->SetTileNumber(_number);
        m_root->AddChild(image);
        return image;
    }

    // Declared before m_root, so the nodes are destroyed while the streamer they were given still
    // exists.
    std::unique_ptr<TileManager> m_tiles;
    Engine::SharedPtr<Engine::Node> m_root{new Engine::Node()};
};

TEST_F(MapImageFileTest, DrawsItsTileUntilTheStreamerReleasesExactlyThatTile)
{
    MapImageFile* five = AddImage(20.0f, 12.0f, 5);
    MapImageFile* six = AddImage(20.0f, 36.0f, 6);
    MapImageFile* none = AddImage(50.0f, 24.0f, -1);
    DrawFrame(*m_root);
    EXPECT_EQ(ReadPixel(20, 12), TileColour(5));
    EXPECT_EQ(ReadPixel(20, 36), TileColour(6));
    // This node covers x 30 to 70; x = 55 lies outside the other two boxes, which end at 40.
    EXPECT_EQ(ReadPixel(55, 24), kBlack) << "a node without a tile draws nothing";
    EXPECT_EQ(none->GetTileNumber(), -1);

    m_tiles->m_tileEvicted.Emit(5);
    EXPECT_EQ(five->GetTileNumber(), -1);
    EXPECT_EQ(six->GetTileNumber(), 6);
    DrawFrame(*m_root);
    EXPECT_EQ(ReadPixel(20, 12), kBlack);
    EXPECT_EQ(ReadPixel(20, 36), TileColour(6));

    // A tile bound again takes the texture as soon as the streamer has it.
    five->SetTileNumber(7);
    DrawFrame(*m_root);
    EXPECT_EQ(ReadPixel(20, 12), TileColour(7));
}

TEST_F(MapImageFileTest, OffScreenTilesAreSkippedAndAOnePixelOverlapIsDrawn)
{
    struct Case {
        float centreY;
        bool drawn;
    };
    // The box is 20 pixels high: centred at -9 its bottom edge reaches y = 1.
    for (const Case c : {Case{-9.0f, true}, Case{-11.0f, false}, Case{float(kViewHeight) + 9.0f, true},
                         Case{float(kViewHeight) + 11.0f, false}}) {
        m_root->RemoveAllChildren();
        AddImage(float(kViewWidth) / 2.0f, c.centreY, 3);
        // DrawFrame would flush the calls before they could be counted, so the frame is run by
        // hand from an emptied queue.
        m_queue.Flush();
        m_root->UpdateTree();
        m_root->Render();
        EXPECT_EQ(m_queue.GetCount(), c.drawn ? 1u : 0u) << "centre y " << c.centreY;
        m_queue.Flush();
        Engine::DrawCall::ResetScratch();
    }
}

TEST_F(MapImageFileTest, TheGlobalAlphaReachesTheVertexColours)
{
    MapImageFile* image = AddImage(20.0f, 12.0f, 2);
    Engine::Node::s_drawAlpha = 0.5f;
    image->Draw();
    // The alpha is static and would leak into later tests. Below, 0.5 * 255 = 127.5 is cut to 127.
    Engine::Node::s_drawAlpha = 1.0f;
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(image->GetVertexColour(corner).a, 127) << corner;
    m_queue.Flush();
    Engine::DrawCall::ResetScratch();
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
