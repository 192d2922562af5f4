/*
 * Gives the map view tests a place to draw and content to draw with. SetUp makes temporary folders
 * and installs the fixture's draw queue; the helpers then write tile files, copy the built Map
 * pack or build a small pack of flat pictures, all inside those folders. DrawFrame runs one whole
 * frame, after which pixels can be read back. Content has to be written before the code under test
 * asks for it.
 */
#include "source/map/view/tests/MapViewFixture.h"

#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "source/game/TileManager.h"
#include "engine/Serialisation/AssetManager.h"
#include "tools/content/ImageFiles.h"
#include "tools/content/PackWriter.h"
#include "tools/content/TextureBlobs.h"

#include <filesystem>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {

void MapViewFixture::SetUp()
{
    // The draw tests need a GL context: without one they fail, they do not pass quietly.
    ASSERT_NE(Engine::Testing::GetHeadlessView(), nullptr) << "no offscreen GL context";
    m_folders = std::make_unique<Engine::Testing::TempFolders>();
    Engine::DrawCallQueue::SetCurrent(&m_queue);
}

void MapViewFixture::TearDown()
{
    // The queue is a member of the fixture, so the global pointer to it must not outlive the test.
    Engine::DrawCallQueue::SetCurrent(nullptr);
}

Engine::Colour MapViewFixture::TileColour(int32_t _number)
{
    // Tile 5 gives (200, 105, 100) and tile 6 gives (0, 75, 120). Green stays at 45 or more, so no
    // tile looks like the black background, and colours repeat only after 24 numbers.
    return Engine::Colour(uint8_t(40 * (_number % 6)), uint8_t(255 - 30 * (_number % 8)), uint8_t(20 * (_number % 12)),
                          uint8_t(255));
}

void MapViewFixture::PutTile(int32_t _number)
{
    const Engine::Colour colour = TileColour(_number);
    Tools::Image picture(8, 8, 4);
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
        picture.pixels[i] = colour.r;
        picture.pixels[i + 1] = colour.g;
        picture.pixels[i + 2] = colour.b;
        picture.pixels[i + 3] = 255;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Tools::EncodeWebP(picture, bytes, error)) << error;
    // The streamer's own path function names the file, so the test tile lies where the streamer
    // looks.
    const std::filesystem::path file = m_folders->Documents() / TileManager::GetTilePath(_number);
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(Tools::WriteFileBytes(file.string(), bytes));
}

void MapViewFixture::LoadBundleMapPack()
{
    std::filesystem::create_directories(m_folders->Bundle() / "locale/EN");
    for (const char* file : {"Map_x2.pack", "Map_x4.pack", "Map_anims.pack"})
        std::filesystem::copy_file(std::string(KELVANE_BUNDLE "locale/EN/") + file, m_folders->Bundle() / "locale/EN" / file);
    // The scale is chosen before loading because it is part of the pack's file name; LoadPackfile
    // gets the name without that suffix.
    Engine::AssetManager::ChooseAssetScale(640);
    m_app.GetAssetManager().LoadPackfile("locale/EN/Map");
}

void MapViewFixture::LoadPictures(const std::vector<std::pair<uint32_t, Engine::Colour>>& _pictures)
{
    Tools::PackWriter writer;
    for (const auto& [id, colour] : _pictures) {
        Tools::Image picture(128, 128, 4);
        for (size_t i = 0; i < picture.pixels.size(); i += 4) {
            picture.pixels[i] = colour.r;
            picture.pixels[i + 1] = colour.g;
            picture.pixels[i + 2] = colour.b;
            picture.pixels[i + 3] = colour.a;
        }
        Tools::RegionRecord region;
        // A picture takes two blobs in one pack, so the texture needs an id other than the
        // region's. Flipping the same bits keeps different pictures apart: 0x54052986 becomes
        // 0x0E5F73DC.
        region.textureId = id ^ 0x5A5A5A5A;
        region.sourceWidth = region.width = 128;
        region.sourceHeight = region.height = 128;
        writer.AddBlob(region.textureId, Tools::kTextureTag, Tools::MakeTexturePayload(picture));
        writer.AddBlob(id, Tools::kRegionTag, Tools::MakeRegionPayload(region));
    }
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writer.Build(bytes, error)) << error;
    Engine::AssetManager::ChooseAssetScale(640);
    const std::string name = "mappictures_x" + std::to_string(Engine::AssetManager::GetAssetScale()) + ".pack";
    Engine::Testing::TempFolders::Put(m_folders->Bundle() / name, std::string(bytes.begin(), bytes.end()));
    m_app.GetAssetManager().LoadPackfile("mappictures");
    // The first picture stands for the whole pack here, so the list must not be empty.
    ASSERT_NE(m_app.GetAssetManager().GetAsset(_pictures.front().first), nullptr);
}

void MapViewFixture::DrawFrame(Engine::Node& _root)
{
    // A new frame, as the application's loop counts them: moved parents recompute.
    ++Engine::Node::s_frameNumber;
    _root.UpdateTree();
    Engine::Platform::SetClearColour(Engine::Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
    Engine::Platform::BeginFrame();
    Engine::Platform::Clear(true, false);
    _root.Render();
    // Render only queues the draw calls; the pixels are there after Flush. The scratch data is
    // reset last, once the queue has been drained.
    m_queue.Flush();
    Engine::DrawCall::ResetScratch();
}

} // namespace Kelvane::Fizzgrove::Tests
