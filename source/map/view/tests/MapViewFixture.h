#pragma once
#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/Core/Colour.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/Node.h"
#include "source/map/model/WorldTileCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {

// World-map tiles as WebP files of one flat colour each, drawn on the shared
// offscreen view over black.
class MapViewFixture : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // The flat colour of tile number _number's picture.
    static Engine::Colour TileColour(int32_t _number);
    void PutTile(int32_t _number);
    void DrawFrame(Engine::Node& _root);
    // A pack of 128 x 128 pictures of flat colours under their asset ids, loaded.
    // The built bundle's Map pack (pictures and timelines), loaded.
    void LoadBundleMapPack();
    void LoadPictures(const std::vector<std::pair<uint32_t, Engine::Colour>>& _pictures);

protected:
    Engine::Testing::WindowlessApplication m_app{Engine::String("mapview")};
    std::unique_ptr<Engine::Testing::TempFolders> m_folders;
    Engine::DrawCallQueue m_queue;
    WorldTileCatalogue m_catalogue;
};

} // namespace Kelvane::Fizzgrove::Tests
