#pragma once
// The authored world map's first map, its progress and tiles, over the offscreen view's
// fixture: what the map screen's view tests draw on.
#include "engine/Core/Platform.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/view/WorldRenderView.h"
#include "source/map/view/tests/MapViewFixture.h"
#include "testsupport/JsonTesting.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {

class AuthoredMapFixture : public MapViewFixture {
protected:
    // Map 1 with its first four tiles and the given pictures loaded.
    void SetUpMapOne(const std::vector<std::pair<uint32_t, Engine::Colour>>& _pictures)
    {
        MapViewFixture::SetUp();
        Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
        m_model.Deserialise(Testing::Parse(Engine::Testing::TempFolders::Get(KELVANE_ASSETS_DIR "mapStreaming.json")));
        m_world.AddMap(1)->BuildFromStreamModel(m_model, 1);
        m_progress = std::make_unique<MapProgress>(1, m_world.GetMap(1), nullptr);
        for (int32_t number = 1; number <= 4; ++number)
            PutTile(number);
        LoadPictures(_pictures);
        m_sources.world = &m_world;
        m_sources.progress = m_progress.get();
    }

    MapStreamModel m_model;
    WorldDataModel m_world;
    std::unique_ptr<MapProgress> m_progress;
    WorldRenderSources m_sources;
};

} // namespace Kelvane::Fizzgrove::Tests
