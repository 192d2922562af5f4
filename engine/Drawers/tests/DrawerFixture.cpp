/*
 * Gives each test an offscreen GL view, its own draw queue and its own asset manager, plus helpers
 * to load a freshly built pack and to draw one node.
 */
#include "engine/Drawers/tests/DrawerFixture.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"

namespace Kelvane::Engine::Testing {

void DrawerFixture::SetUp()
{
    ASSERT_NE(GetHeadlessView(), nullptr) << "no offscreen GL context on this machine";
    Platform::InitialiseGraphics();
    DrawCallQueue::SetCurrent(&m_queue);
    TextureDrawer::SetAssetManager(&m_manager);
    m_folders = std::make_unique<TempFolders>();
}

void DrawerFixture::TearDown()
{
    // Queue and manager are members of the fixture, so the global pointers to them are cleared
    // before they are destroyed.
    TextureDrawer::SetAssetManager(nullptr);
    DrawCallQueue::SetCurrent(nullptr);
}

void DrawerFixture::LoadPack(const char* _name, const Tools::PackWriter& _writer)
{
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(_writer.Build(bytes, error)) << error;
    // The scale is chosen before the file name is built from it: at scale 2, "drawers" is written
    // as drawers_x2.pack.
    AssetManager::ChooseAssetScale(640);
    const std::string file = std::string(_name) + "_x" + std::to_string(AssetManager::GetAssetScale()) + ".pack";
    TempFolders::Put(m_folders->Documents() / file, std::string(bytes.begin(), bytes.end()));
    m_manager.LoadPackfile(_name);
}

void DrawerFixture::DrawFrame(Node& _node)
{
    Platform::SetClearColour(Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
    Platform::BeginFrame();
    Platform::Clear(true, false);
    _node.Render();
    m_queue.Flush();
    DrawCall::ResetScratch();
}

} // namespace Kelvane::Engine::Testing
