/*
 * Checks which map tiles TileManager holds, in what order they load and which ones it drops.
 * SetPosition only queues a window around a tile, RequestRange loads the tiles asked for at once
 * and queues a short look-ahead, and LoadNext then loads one queued tile per call, standing for
 * one frame. A tile whose file is missing can wait for its download pack and loads when that pack
 * is announced. The tests read the outcome through GetTexture, which gives null for a tile that is
 * not loaded.
 */
#include "crosslane/ServiceManager.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/game/TileManager.h"
#include "source/map/model/MapDLCRequestor.h"
#include "source/map/model/WorldTileCatalogue.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

constexpr int32_t kLastTile = 40;

// Tiles 0 to 40 as real WebP files in the documents folder, on the shared
// offscreen view (the textures are uploaded as they load).
class TileManagerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no texture is uploaded without a GL
        // context.
        if (!Engine::Testing::GetHeadlessView())
            FAIL() << "no offscreen GL context: the GL tests need Mesa (scripts/install-deps)";
        for (int32_t tile = 0; tile <= kLastTile; ++tile)
            PutTile(tile);
    }
    // The service manager is a singleton, so a requestor added by one test would otherwise still
    // be there for the next.
    void TearDown() override { Crosslane_Legacy::ServiceManager::DestroyInstance(); }

    std::filesystem::path TileFile(int32_t _tile) const { return m_folders.Documents() / TileManager::GetTilePath(_tile); }
    void PutTile(int32_t _tile)
    {
        Tools::Image picture(8, 4, 4);
        // The highest tile gives 40 * 5 = 200, which still fits a byte; a last tile above 51 would
        // wrap.
        for (uint8_t& byte : picture.pixels)
            byte = uint8_t(_tile * 5);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(Tools::EncodeWebP(picture, bytes, error)) << error;
        std::filesystem::create_directories(TileFile(_tile).parent_path());
        ASSERT_TRUE(Tools::WriteFileBytes(TileFile(_tile).string(), bytes));
    }

    static std::vector<int32_t> Loaded(const TileManager& _tiles)
    {
        std::vector<int32_t> loaded;
        for (int32_t tile = 0; tile <= kLastTile; ++tile)
            if (_tiles.GetTexture(tile))
                loaded.push_back(tile);
        return loaded;
    }
    // The frames after a request: the queued tiles load one a frame.
    static int32_t Drain(TileManager& _tiles)
    {
        int32_t frames = 0;
        // Stops only when LoadNext finds nothing left to load, so the count is the number of tiles
        // that were still queued.
        while (_tiles.LoadNext())
            ++frames;
        return frames;
    }
    static std::vector<int32_t> Range(int32_t _first, int32_t _last)
    {
        std::vector<int32_t> tiles;
        for (int32_t tile = _first; tile <= _last; ++tile)
            tiles.push_back(tile);
        return tiles;
    }

    Engine::Testing::TempFolders m_folders;
    WorldTileCatalogue m_catalogue;
};

TEST_F(TileManagerTest, AWindowOfFifteenTilesCentredOnThePositionInsideTheStrip)
{
    struct Case {
        int32_t position;
        int32_t first;
        int32_t last;
    };
    // Seven tiles on each side of the position make fifteen: position 20 gives 13 to 27. Near an
    // end the window slides instead of shrinking, so 3 gives 0 to 14 and 38 gives 26 to 40.
    for (const Case& c : {Case{0, 0, 14}, Case{40, 26, 40}, Case{20, 13, 27}, Case{3, 0, 14}, Case{38, 26, 40}}) {
        TileManager tiles(0, kLastTile, &m_catalogue);
        tiles.SetPosition(c.position);
        EXPECT_TRUE(Loaded(tiles).empty()) << "a new position is decoded over the following frames";
        EXPECT_EQ(Drain(tiles), TileManager::kCapacity);
        EXPECT_EQ(Loaded(tiles), Range(c.first, c.last)) << "position " << c.position;
    }
    TileManager tiles(0, kLastTile, &m_catalogue);
    // A tile outside the strip gives null, like one that is not loaded.
    EXPECT_EQ(tiles.GetTexture(-1), nullptr);
    tiles.SetPosition(0);
    Drain(tiles);
    const Engine::Texture* tile = tiles.GetTexture(7);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetInfo().GetWidth(), 8u);
}

TEST_F(TileManagerTest, ANarrowWindowLooksAheadInTheDirectionOfTravel)
{
    TileManager tiles(0, kLastTile, &m_catalogue);
    tiles.RequestRange(10, 14); // moving up from 0
    EXPECT_EQ(Loaded(tiles), Range(10, 14)) << "the tiles asked for load at once";
    // Five loaded tiles plus 15 and 16, which are still queued: the count includes places held by
    // tiles without a texture.
    EXPECT_EQ(tiles.GetLoadedCount(), 7) << "the look-ahead holds its place";
    EXPECT_EQ(Drain(tiles), 2);
    EXPECT_EQ(Loaded(tiles), Range(10, 16));
    tiles.RequestRange(5, 9); // moving down: two more below
    Drain(tiles);
    // The new window is 3 to 9. Tiles 10 to 16 stay because all fourteen still fit in the capacity
    // of fifteen.
    std::vector<int32_t> expected = Range(3, 16);
    EXPECT_EQ(Loaded(tiles), expected);

    TileManager nearEnd(0, kLastTile, &m_catalogue);
    nearEnd.RequestRange(38, 40); // the look-ahead would pass the end: it grows backwards
    Drain(nearEnd);
    // Tiles 41 and 42 do not exist, so the two extra tiles are taken below the range, as 36 and
    // 37.
    EXPECT_EQ(Loaded(nearEnd), Range(36, 40));
    TileManager nearStart(0, kLastTile, &m_catalogue);
    nearStart.RequestRange(30, 33);
    // The request for 30 to 33 comes first only to make this one a downward move; its look-ahead
    // would be -1 and -2, so 2 and 3 are taken instead.
    nearStart.RequestRange(0, 1); // moving down past the start: it grows forwards
    Drain(nearStart);
    EXPECT_EQ(nearStart.GetWindowFirst(), 0);
    EXPECT_TRUE(nearStart.GetTexture(2) && nearStart.GetTexture(3));
    EXPECT_EQ(nearStart.GetTexture(4), nullptr);
}

TEST_F(TileManagerTest, AOneTileMoveUnloadsOneTileFromTheFarSide)
{
    TileManager tiles(0, kLastTile, &m_catalogue);
    std::vector<int32_t> evicted;
    struct Recorder {
        std::vector<int32_t>* into;
        void OnEvicted(int32_t _tile) { into->push_back(_tile); }
    } recorder{&evicted};
    tiles.m_tileEvicted.Connect({&recorder, &Recorder::OnEvicted});

    tiles.SetPosition(20);
    Drain(tiles);
    // Filling fifteen places exactly evicts nothing; only the moves below need room.
    EXPECT_TRUE(evicted.empty());
    tiles.SetPosition(21);
    Drain(tiles);
    // The window goes from 13 to 27 to 14 to 28, so tile 28 needs a place and 13, the farthest
    // behind, gives up its own. Moving back reverses the exchange and evicts 28.
    EXPECT_EQ(evicted, std::vector<int32_t>{13});
    EXPECT_EQ(Loaded(tiles), Range(14, 28));
    tiles.SetPosition(20);
    Drain(tiles);
    EXPECT_EQ(evicted, (std::vector<int32_t>{13, 28}));
    EXPECT_EQ(Loaded(tiles), Range(13, 27));
    EXPECT_EQ(tiles.GetLoadedCount(), TileManager::kCapacity);
}

TEST_F(TileManagerTest, AMissingTileLoadsWhenItsPackArrivesAndOnlyThen)
{
    auto* service = new MapDLCRequestor(nullptr, nullptr, nullptr);
    // Registered before the tile manager is built, which is not handed the requestor itself.
    Crosslane_Legacy::ServiceManager::GetInstance()->AddService(service);
    const std::string pack = TileManager::MakeMapAreaPackName(7);
    EXPECT_EQ(pack, "dlc_map_area_00007");
    // Ties tile 5 to the pack; this link is what lets the announcement below find the tile.
    m_catalogue.SetTilePack(5, pack);
    std::filesystem::remove(TileFile(5));
    std::filesystem::remove(TileFile(6)); // in no pack
    Engine::Testing::TempFolders::Put(TileFile(9), "not a picture");

    TileManager tiles(0, kLastTile, &m_catalogue);
    tiles.SetPosition(0);
    Drain(tiles);
    EXPECT_EQ(tiles.GetTexture(5), nullptr);
    EXPECT_EQ(tiles.GetTexture(9), nullptr) << "an undecodable file stays unloaded";
    EXPECT_TRUE(tiles.IsWaiting(5));

    // Both files are back on disk before any pack is announced, so a tile that stays unloaded
    // below does so because of its pack and not for want of a file.
    PutTile(5);
    PutTile(6);
    service->m_downloadFinished.Emit("dlc_map_area_00008");
    EXPECT_EQ(tiles.GetTexture(5), nullptr) << "another pack";
    service->m_downloadFinished.Emit(pack);
    // No LoadNext runs in between: the announcement itself loads the waiting tile.
    EXPECT_NE(tiles.GetTexture(5), nullptr);
    EXPECT_FALSE(tiles.IsWaiting(5));
    EXPECT_EQ(tiles.GetTexture(6), nullptr) << "a tile of no pack waits for the next request";
}

TEST_F(TileManagerTest, TheTilesInViewDecodeFirstAndTheWindowOverTheFollowingFrames)
{
    // The map opens: a window of fifteen around the player, then the tiles in view.
    TileManager tiles(0, kLastTile, &m_catalogue);
    tiles.SetPosition(20);
    // The look-ahead of this range lies inside the window already queued around 20, so the final
    // window is still 13 to 27.
    tiles.RequestRange(19, 21);
    EXPECT_EQ(Loaded(tiles), Range(19, 21)) << "only the tiles in view load in the first frame";
    ASSERT_TRUE(tiles.LoadNext());
    // The three tiles in view plus one from the queue.
    EXPECT_EQ(Loaded(tiles).size(), 4u) << "one more a frame";
    Drain(tiles);
    EXPECT_EQ(Loaded(tiles), Range(13, 27));

    // A jump far away: the old prefetch gives way to the new window.
    tiles.SetPosition(35);
    tiles.RequestRange(34, 36);
    Drain(tiles);
    // Position 35 would reach 42, so the window slides back to 26 to 40. Tiles 13 to 25 have given
    // up their places, and the final LoadNext shows that nothing of the old window is still
    // queued.
    EXPECT_EQ(Loaded(tiles), Range(26, 40));
    EXPECT_FALSE(tiles.LoadNext());
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
