/*
 * Checks how WorldRenderView turns a scroll offset into bound tile views, level markers,
 * highlights, parallax and drawn pixels. The first fixture builds a ten-tile map from generated
 * JSON for a 768 x 1024 screen and reads the view's state; the second loads the authored map
 * stream and reads pixels from the offscreen view. In both, one MapStreamModel feeds the view and
 * the world data, and the progress is built from that world. Tests set the sources, make the view,
 * then call SetScroll before UpdateVisibleTiles, since tiles are bound and released in the update.
 */
#include "engine/Core/Platform.h"
#include "engine/Graphics/ImageDecoder.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "source/game/TileManager.h"
#include "source/gui/Button.h"
#include "source/map/AnimatedDecorations.h"
#include "source/map/MapAvatar.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/view/MapImageFile.h"
#include "source/map/view/MapPicture.h"
#include "source/map/view/WorldRenderView.h"
#include "source/map/view/tests/MapViewFixture.h"
#include "testsupport/JsonTesting.h"
#include "tools/content/ImageFiles.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

constexpr int32_t kTiles = 10;
constexpr uint32_t kTreeId = 0x11110001;
// Tile 1 carries this id next to the tree's. The tests expect it among parallaxDecorations, while
// the tree goes under decorationNode.
constexpr uint32_t kParallaxId = 0xEEADD049;

// Ten tiles; tiles 0 to 4 carry levels 2t + 1 and 2t + 2 and a tree; tile 1 also a
// parallax hill; tiles 5 to 9 are bare.
std::string MapJson()
{
    std::string json = R"({"mapTiles": [)";
    for (int32_t t = 0; t < kTiles; ++t) {
        // The comma goes in front of a tile, for the first one excepted, so the list has no
        // trailing comma.
        json += t ? "," : "";
        json += R"({"txt": )" + std::to_string(t) + R"(, "AId": )" + std::to_string(t / 2 + 1);
        if (t < 5) {
            // For t = 1 this writes levels 3 and 4, at (-200, 100) and (200, -100) from the tile's
            // centre.
            json += R"(, "Lvls": {"No": [)" + std::to_string(2 * t + 1) + "," + std::to_string(2 * t + 2)
                    + R"(], "PX": [-200, 200], "PY": [100, -100]})";
            // The Deco arrays are parallel: entry i of SrcH, PX, PY, SX and SY describes one
            // decoration. Tile 1 gets a second entry in all five, the hill at (10, -50) with scale
            // 1, so a change to one array must be matched in the others.
            json += R"(, "Deco": {"SrcH": [)" + std::to_string(kTreeId) + (t == 1 ? "," + std::to_string(kParallaxId) : "")
                    + R"(], "PX": [0)" + (t == 1 ? ",10" : "") + R"(], "PY": [0)" + (t == 1 ? ",-50" : "")
                    + R"(], "SX": [1)" + (t == 1 ? ",1" : "") + R"(], "SY": [1)" + (t == 1 ? ",1" : "") + "]}";
        }
        json += "}";
    }
    return json + "]}";
}

class Controller : public IWorldRenderViewController {
public:
    MovablePlayerAvatar* GetPlayerAvatar() const override { return avatar; }
    void OnLevelNodeClicked(int32_t _map, uint32_t _area, uint32_t _level) override
    {
        clicks.emplace_back(_map, _area, _level);
    }
    // Not owned: a test that sets it keeps the avatar alive as long as the view may ask for it.
    // Null stands for a map without an avatar.
    MovablePlayerAvatar* avatar = nullptr;
    std::vector<std::tuple<int32_t, uint32_t, uint32_t>> clicks;
};

class WorldRenderViewTest : public MapViewFixture {
public:
    void SetUp() override
    {
        MapViewFixture::SetUp();
        // At this size one map unit is one pixel, so scroll limits can be worked out in screen
        // pixels: the centre of tile t is at y = 1024 - 225 - 450 * t + scroll.
        Engine::SetScreenSize(768, 1024);
        m_model.Deserialise(Testing::Parse(MapJson()));
        // The map must exist before its level 3 can be changed and before MapProgress is given a
        // pointer to it.
        m_world.AddMap(1)->BuildFromStreamModel(m_model, 1);
        m_world.GetMap(1)->GetLevel(3)->SetGameObjective(3);
        m_progress = std::make_unique<MapProgress>(1, m_world.GetMap(1), nullptr);
        m_sources.world = &m_world;
        m_sources.progress = m_progress.get();
    }
    void TearDown() override
    {
        // The screen size is global to the engine, so the offscreen view's own size is put back
        // for the tests that follow.
        Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
        MapViewFixture::TearDown();
    }

    // The sources are handed over here, so a test changes m_sources before it calls this.
    std::unique_ptr<WorldRenderView> MakeView()
    {
        auto view = std::make_unique<WorldRenderView>(&m_controller, &m_model, m_sources);
        view->AttachTo(m_host.Get());
        return view;
    }
    // Tile indexes in the order the view lists them, which the tests expect to run from the lowest
    // tile up.
    static std::vector<int32_t> Bound(const WorldRenderView& _view)
    {
        std::vector<int32_t> tiles;
        for (const WorldRenderView::TileView* tile : _view.GetActiveTileViews())
            tiles.push_back(tile->tileIndex);
        return tiles;
    }
    // Numbers of the markers built on the bound tiles, tile by tile. A level that is not released
    // or has no world data is missing from the list.
    static std::vector<uint32_t> Levels(const WorldRenderView& _view)
    {
        std::vector<uint32_t> levels;
        for (const WorldRenderView::TileView* tile : _view.GetActiveTileViews())
            for (const auto& [number, node] : tile->levelNodes)
                levels.push_back(number);
        return levels;
    }

    MapStreamModel m_model;
    // MapProgress gets a pointer into m_world, so m_world is declared first and outlives it.
    WorldDataModel m_world;
    std::unique_ptr<MapProgress> m_progress;
    WorldRenderSources m_sources;
    Controller m_controller;
    Engine::SharedPtr<Engine::Node> m_host{new Engine::Node()};
};

TEST_F(WorldRenderViewTest, BindsTheTilesNearTheViewAndReleasesThemOnlyOnceOutOfRange)
{
    auto view = MakeView();
    view->SetScroll(-50.0f);
    EXPECT_FLOAT_EQ(view->GetScroll(), 0.1f);
    view->UpdateVisibleTiles();
    // At scroll 0.1 the screen shows tiles 0 and 1 and the lower part of tile 2. Tile 3, from
    // about y = -776 to -326, is bound ahead while it is still above the screen.
    EXPECT_EQ(Bound(*view), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Levels(*view), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(view->GetPoolSize(), 4u);

    // Tile 0's top edge is at 574 + scroll: 1173 here and 1174 at scroll 600. The tile is kept
    // until that edge is 150 below the screen's bottom, so small moves to and fro do not rebind
    // it.
    view->SetScroll(599.0f);
    view->UpdateVisibleTiles();
    EXPECT_EQ(Bound(*view).front(), 0);
    view->SetScroll(600.0f);
    view->UpdateVisibleTiles();
    EXPECT_EQ(Bound(*view), (std::vector<int32_t>{1, 2, 3, 4}));
    // Tile 5's lower edge is now at y = -326, where tile 3's was at scroll 0, so it is bound in
    // its turn.
    view->SetScroll(900.0f);
    view->UpdateVisibleTiles();
    EXPECT_EQ(Bound(*view), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(view->GetPoolSize(), 5u) << "tile 5 took the released view of tile 0";
}

TEST_F(WorldRenderViewTest, AReboundViewKeepsNothingOfItsOldTile)
{
    auto view = MakeView();
    view->SetScroll(0.0f);
    view->UpdateVisibleTiles();
    // The pointer is used again after the updates below: a released view goes back to the pool and
    // is bound to another tile, not deleted.
    WorldRenderView::TileView* first = view->GetActiveTileViews().front();
    ASSERT_EQ(first->tileIndex, 0);
    view->SetScroll(700.0f);
    view->UpdateVisibleTiles();
    view->SetScroll(1100.0f); // tile 1 leaves; tile 6 (bare) takes a pooled view
    view->UpdateVisibleTiles();
    view->SetScroll(1200.0f);
    view->UpdateVisibleTiles();
    // Tile 0's old view now shows a tile that is bare or carries other levels.
    ASSERT_NE(first->tileIndex, 0);
    ASSERT_NE(first->tileIndex, -1);
    // Tile t holds levels 2t + 1 and 2t + 2, and both give t + 1 here: for tile 3, level 7 gives 3
    // + 1 and level 8 gives 4 + 0. On a bare tile the loop has nothing to check.
    for (const auto& [number, node] : first->levelNodes)
        EXPECT_EQ(number / 2 + (number % 2), uint32_t(first->tileIndex) + 1) << "level " << number;
    // A marker left over from tile 0 would make the node's child count larger than the map of
    // level nodes.
    EXPECT_EQ(first->levelNode->GetChildCount(), first->levelNodes.size());
    EXPECT_TRUE(first->parallaxDecorations.empty());
    EXPECT_EQ(first->parallaxNode->GetChildCount(), 0u);
    EXPECT_EQ(first->decorationNode->GetChildCount(), first->tileIndex < 5 ? 1u : 0u);
    // Pictures are numbered from 1, tiles from 0.
    EXPECT_EQ(first->image->GetTileNumber(), first->tileIndex + 1);
}

TEST_F(WorldRenderViewTest, TheLastReleasedLevelBoundsScrollingAndTheMarkersShown)
{
    {
        auto view = MakeView();
        // Every tile with levels is reachable: the bare tile 5 above the last level stops it.
        view->SetScroll(1.0e6f);
        // This is 1676: six tiles of 450 less the screen's height, which puts tile 5's top edge at
        // y = 0.
        EXPECT_FLOAT_EQ(view->GetScroll(), -(1024.0f - 450.0f * 6.0f));
    }
    m_sources.lastReachableLevel = 9; // on tile 4
    auto view = MakeView();
    view->SetScroll(1.0e6f);
    // The top edge of tile 5 reaches the top of the screen.
    const float topOfTile5 = -450.0f * 5.0f - 225.0f;
    // 1024 - 225 = 799 is tile 0's centre at scroll 0, so 799 - 2475 + scroll = 0 gives 1676
    // again: level 9 is on the same tile as level 10, and the limit goes by tile.
    EXPECT_FLOAT_EQ(1024.0f - 225.0f + topOfTile5 + view->GetScroll(), 0.0f);
    view->UpdateVisibleTiles();
    // Tile 3 is still partly on screen, with its top edge at y = 900. Tile 2's top edge is at
    // 1350, past the 1174 where a tile is let go.
    EXPECT_EQ(Levels(*view), (std::vector<uint32_t>{7, 8, 9})) << "level 10 is beyond the release";

    // With -1 there is no release limit, so level 10 has its marker again. At scroll 1000 tile 1's
    // top edge is at 1124, still in range, so the list starts with level 3.
    m_sources.lastReachableLevel = -1;
    auto all = MakeView();
    all->SetScroll(1000.0f);
    all->UpdateVisibleTiles();
    EXPECT_EQ(Levels(*all), (std::vector<uint32_t>{3, 4, 5, 6, 7, 8, 9, 10}));

    // Markers the world data does not describe are left out (logged), not a crash.
    WorldDataModel empty;
    m_sources.world = &empty;
    auto bare = MakeView();
    bare->SetScroll(0.0f);
    bare->UpdateVisibleTiles();
    EXPECT_TRUE(Levels(*bare).empty());
    EXPECT_EQ(Bound(*bare), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(WorldRenderViewTest, LevelNodesAreFoundOnlyWhileTheirTileIsShown)
{
    m_sources.lastReachableLevel = 5; // tile 2 holds level 5 only
    auto view = MakeView();
    view->SetScroll(0.0f);
    view->UpdateVisibleTiles();
    ASSERT_NE(view->GetLevelGraphicsNode(3), nullptr);
    EXPECT_EQ(view->GetLevelGraphicsNode(3)->GetLevelNumber(), 3u);
    EXPECT_EQ(view->GetLevelGraphicsNode(6), nullptr) << "above every level its tile view holds";
    EXPECT_EQ(view->GetLevelGraphicsNode(11), nullptr) << "no tile holds it";
    view->SetScroll(1000.0f);
    view->UpdateVisibleTiles();
    EXPECT_EQ(view->GetLevelGraphicsNode(1), nullptr) << "tile 0 is not shown";
    view->RefreshLevelGraphicsNode(1, 1); // nothing to refresh, nothing fails

    // Unlocking level 5 and refreshing it shows its unlocked look.
    MapLevelGraphicsNode* five = view->GetLevelGraphicsNode(5);
    ASSERT_NE(five, nullptr);
    EXPECT_FALSE(five->IsBurstPending());
    // The unlock is stored in the progress and the refresh carries it to the marker. Tile 2 is
    // still bound at scroll 1000, so the pointer to its marker stays valid.
    m_progress->GetLevelProgress(5)->SetLocked(false);
    view->RefreshLevelGraphicsNode(1, 5);
    EXPECT_TRUE(five->IsBurstPending());
}

TEST_F(WorldRenderViewTest, TheAvatarsLevelIsHighlighted)
{
    // Declared before the view, so the view is destroyed first and cannot ask the controller for
    // an avatar that is gone.
    MovablePlayerAvatar avatar(1);
    avatar.SetLevelNumber(2);
    m_controller.avatar = &avatar;
    auto view = MakeView();
    view->SetScroll(0.0f);
    view->UpdateVisibleTiles();
    EXPECT_TRUE(view->GetLevelGraphicsNode(2)->IsHighlighted());
    EXPECT_FALSE(view->GetLevelGraphicsNode(3)->IsHighlighted());
    // While the avatar holds a path, the level after its own is the highlighted one.
    avatar.MoveAlongPath({Engine::Vec2(0, 0), Engine::Vec2(0, 1)}, 100);
    // The scroll has not changed, so this update has to move the highlight between markers that
    // are already bound.
    view->UpdateVisibleTiles();
    EXPECT_FALSE(view->GetLevelGraphicsNode(2)->IsHighlighted());
    EXPECT_TRUE(view->GetLevelGraphicsNode(3)->IsHighlighted());
}

TEST_F(WorldRenderViewTest, ParallaxDecorationsMoveAFifthOfTheScroll)
{
    auto view = MakeView();
    view->SetScroll(0.0f);
    view->UpdateVisibleTiles();
    WorldRenderView::TileView* tile1 = view->GetActiveTileViews()[1];
    ASSERT_EQ(tile1->parallaxDecorations.size(), 1u);
    const float base = tile1->parallaxDecorations[0]->baseY;
    // Tile 1's centre is at -450 and the hill's own y is -50, so its base is -500.
    EXPECT_FLOAT_EQ(base, -450.0f - 50.0f);
    // SetScroll has to move the hill by itself, without a tile update. At scroll 100 it stands at
    // -500 + 0.2 * (100 - 500) = -580; at scroll 500 the shift would be zero.
    view->SetScroll(100.0f);
    EXPECT_FLOAT_EQ(tile1->parallaxDecorations[0]->node->GetTransform()->GetPosition().y,
                    base + 0.2f * (100.0f - std::fabs(base)));
}

// A bar's cover lets the map's bottom rise above the screen's bottom. A map scrolled to its
// bottom keeps to the bar as it slides in and out (else the bar leaves the window's clear colour
// below the map); one scrolled up stays where the player left it.
TEST_F(WorldRenderViewTest, AMapAtItsBottomFollowsTheBarsCover)
{
    auto view = MakeView();
    view->SetScroll(-1.0e6f);
    EXPECT_FLOAT_EQ(view->GetScroll(), 0.1f);
    // The lowest offset is 0.1 less the cover, here -119.9. The map was at the old lowest offset,
    // so it moves along with the new one.
    view->SetBottomInset(120.0f);
    EXPECT_FLOAT_EQ(view->GetScroll(), 0.1f - 120.0f) << "raised with the bar";
    view->SetBottomInset(40.0f);
    EXPECT_FLOAT_EQ(view->GetScroll(), 0.1f - 40.0f) << "lowered as the bar slides away";
    view->SetBottomInset(0.0f);
    EXPECT_FLOAT_EQ(view->GetScroll(), 0.1f) << "on the screen's bottom with no bar";
    view->SetBottomInset(-30.0f);
    EXPECT_FLOAT_EQ(view->GetScroll(), 0.1f) << "a negative cover is none";

    view->SetScroll(300.0f);
    view->SetBottomInset(120.0f);
    EXPECT_FLOAT_EQ(view->GetScroll(), 300.0f) << "scrolled up: left alone";
    // The cover is still 120, so -50 lies above the lowest offset of -119.9 and is accepted.
    // Shrinking the cover to 20 raises that limit to -19.9, and the map has to move up to it.
    view->SetScroll(-50.0f);
    view->SetBottomInset(20.0f);
    EXPECT_FLOAT_EQ(view->GetScroll(), 0.1f - 20.0f) << "below the new bottom: clamped to it";
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests

namespace Kelvane::Fizzgrove::Tests {
namespace {

// The authored world map drawn on the 64 x 48 offscreen view: one map unit is 1/12 of a
// pixel, and at offset 0 tile 0's centre sits at y = 48 - 225 / 12.
class AuthoredMapDrawTest : public MapViewFixture {
public:
    static constexpr uint32_t kAvatarPicture = 0x7E570001;

    void SetUp() override
    {
        MapViewFixture::SetUp();
        Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
        m_model.Deserialise(Testing::Parse(Engine::Testing::TempFolders::Get(KELVANE_ASSETS_DIR "mapStreaming.json")));
        // A fatal failure in SetUp keeps the test body from running. The loop below writes one
        // picture for each of the four tiles, numbered from 1.
        ASSERT_EQ(m_model.GetTileCount(), 4);
        m_world.AddMap(1)->BuildFromStreamModel(m_model, 1);
        m_progress = std::make_unique<MapProgress>(1, m_world.GetMap(1), nullptr);
        for (int32_t number = 1; number <= 4; ++number)
            PutTile(number);
        // Two picture ids share the marker colour, so a marker check does not depend on which of
        // the two is drawn.
        LoadPictures({{0x05FB0519, kMarker}, {0xD5719662, kMarker}, {kAvatarPicture, kAvatar}});
        m_sources.world = &m_world;
        m_sources.progress = m_progress.get();
    }

    const Engine::Colour kMarker{uint8_t(250), uint8_t(10), uint8_t(10)};
    const Engine::Colour kAvatar{uint8_t(10), uint8_t(10), uint8_t(250)};
    MapStreamModel m_model;
    WorldDataModel m_world;
    std::unique_ptr<MapProgress> m_progress;
    WorldRenderSources m_sources;
    Controller m_controller;
    Engine::SharedPtr<Engine::Node> m_host{new Engine::Node()};
};

TEST_F(AuthoredMapDrawTest, TilesMarkersAndTheAvatarAtTwoScrollOffsets)
{
    WorldRenderView view(&m_controller, &m_model, m_sources);
    view.AttachTo(m_host.Get());
    MovablePlayerAvatar avatar(kAvatarPicture);
    view.GetAvatarLayer()->AddChild(avatar.GetNode().Get());
    avatar.SetPosition(Engine::Vec2(110.0f, -30.0f)); // on level 2
    m_controller.avatar = &avatar;

    view.SetScroll(0.0f);
    view.UpdateVisibleTiles();
    DrawFrame(*m_host);
    using Engine::Testing::ReadPixel;
    // A tile is 450 / 12 = 37.5 pixels high, so tile 0 covers y = 10.5 to 48 and tile 1 fills the
    // strip above it.
    EXPECT_EQ(ReadPixel(5, 20), TileColour(1)) << "tile 0";
    EXPECT_EQ(ReadPixel(5, 5), TileColour(2)) << "tile 1";
    // x = 32 - 120 / 12 = 22 and y = 29.25 + 140 / 12, about 41; y grows downwards.
    EXPECT_EQ(ReadPixel(22, 41), kMarker) << "level 1 at (-120, 140)";
    // The avatar's position counts from tile 0's centre: 32 + 110 / 12 is about 41 and 29.25 - 30
    // / 12 about 27.
    EXPECT_EQ(ReadPixel(41, 27), kAvatar) << "the avatar over level 2";
    EXPECT_EQ(ReadPixel(60, 41), TileColour(1));

    // One whole tile of scroll puts tile 1 where tile 0 stood, so the same sample points read the
    // next tile's colour.
    view.SetScroll(450.0f);
    view.UpdateVisibleTiles();
    DrawFrame(*m_host);
    EXPECT_EQ(ReadPixel(5, 20), TileColour(2)) << "tile 1";
    EXPECT_EQ(ReadPixel(5, 5), TileColour(3)) << "tile 2";
    EXPECT_EQ(ReadPixel(27, 39), kMarker) << "level 3 at (-60, 120)";
    EXPECT_EQ(ReadPixel(41, 27), TileColour(2)) << "the avatar scrolled away with level 2";
}

// The drawn tile pictures of the bundle run the road under every level marker the map
// stream places: moving a marker without the road shows a stone in the grass.
TEST(AuthoredMapTiles, TheRoadRunsUnderEveryLevelMarker)
{
    MapStreamModel model;
    model.Deserialise(Testing::Parse(Engine::Testing::TempFolders::Get(KELVANE_ASSETS_DIR "mapStreaming.json")));
    ASSERT_GT(model.GetTileCount(), 0);
    // Most of a small square round the marker's middle is the road's sand (its dotted middle
    // line and the picture's compression aside).
    const auto onRoad = [](const Engine::DecodedImage& _image, uint32_t _x, uint32_t _y) {
        const uint32_t channels = _image.GetFormat() == Engine::DecodedImage::kFormatRGBA ? 4 : 3;
        int32_t sand = 0;
        // The coordinates are unsigned and would wrap round below 8, so the caller checks a margin
        // of 8 pixels on all four sides first.
        for (uint32_t y = _y - 8; y <= _y + 8; ++y) {
            for (uint32_t x = _x - 8; x <= _x + 8; ++x) {
                const uint8_t* pixel = _image.GetPixels() + (size_t(y) * _image.GetWidth() + x) * channels;
                // Adds 1 for a pixel whose three channels are each within 15 of the sand colour;
                // red, for one, may run from 221 to 251.
                sand += std::abs(pixel[0] - 0xEC) < 16 && std::abs(pixel[1] - 0xD4) < 16 && std::abs(pixel[2] - 0x9A) < 16;
            }
        }
        // More than half of the 17 x 17 = 289 pixels: 145 pass, 144 do not.
        return sand * 2 > 17 * 17;
    };
    for (int32_t index = 0; index < model.GetTileCount(); ++index) {
        const std::string path = KELVANE_BUNDLE + TileManager::GetTilePath(index + 1);
        SCOPED_TRACE(path);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(Tools::ReadFileBytes(path, bytes));
        Engine::DecodedImage image;
        ASSERT_TRUE(Engine::ImageDecoder::DecodeWebP(path.c_str(), bytes.data(), bytes.size(), image));
        // Picture and tile must have the same size, or a marker's map position could not serve as
        // a pixel position.
        ASSERT_EQ(image.GetWidth(), uint32_t(MapStreamModel::kTileWidth));
        ASSERT_EQ(image.GetHeight(), uint32_t(MapStreamModel::kTileHeight));
        const MapTileInfo* tile = model.GetTile(uint32_t(index));
        ASSERT_NE(tile, nullptr);
        for (const LevelTileInfo* level : tile->levels) {
            // Level positions are measured from the tile's centre, pixels from the picture's top
            // left corner.
            const uint32_t x = uint32_t(level->position.x + MapStreamModel::kTileWidth / 2.0f);
            const uint32_t y = uint32_t(level->position.y + MapStreamModel::kTileHeight / 2.0f);
            ASSERT_TRUE(x >= 8 && y >= 8 && x + 8 < image.GetWidth() && y + 8 < image.GetHeight())
                << "level " << level->levelNumber << " is off its tile";
            // An EXPECT, so the remaining markers are still checked after a miss. The margin check
            // above is an ASSERT because onRoad would otherwise read outside the picture.
            EXPECT_TRUE(onRoad(image, x, y))
                << "level " << level->levelNumber << " at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(AuthoredMapDrawTest, ACentredViewDecodesItsTilesOneAFrameOrAllWhenTheMapShows)
{
    WorldRenderView view(&m_controller, &m_model, m_sources);
    view.AttachTo(m_host.Get());
    view.SetScroll(0.0f);
    view.CentreOnTile(0);
    DrawFrame(*m_host);
    using Engine::Testing::ReadPixel;
    EXPECT_NE(ReadPixel(5, 20), TileColour(1)) << "centring queues the tiles, decoding none";
    view.UpdateVisibleTiles();
    DrawFrame(*m_host);
    EXPECT_EQ(ReadPixel(5, 20), TileColour(1)) << "the centre tile, the first decoded";
    EXPECT_NE(ReadPixel(5, 5), TileColour(2)) << "tile 1 waits for a later frame";
    // Decodes the rest of the queue that is in view at once. Without it the other tiles would fill
    // in one by one over the following updates.
    view.DecodeTilesInView();
    DrawFrame(*m_host);
    EXPECT_EQ(ReadPixel(5, 5), TileColour(2)) << "the map's first own frame has every tile in view";
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
