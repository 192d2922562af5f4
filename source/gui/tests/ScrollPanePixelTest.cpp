/*
 * This test draws a scroll pane into an offscreen GL context and reads pixels back, to prove that
 * content is clipped to the view and moves with the scroll position. The fixture builds a small
 * texture pack in a temporary bundle and loads it through a real asset manager, so the image takes
 * its texture by the usual route. Drawing goes through a queue that the fixture makes current, and
 * pixels mean something only after that queue has been flushed.
 */
#include "source/gui/Image.h"
#include "source/gui/ScrollPane.h"

#include "engine/Application/Application.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/TextureAssets.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "tools/content/PackWriter.h"
#include "tools/content/TextureBlobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Colour;
using Engine::SharedPtr;
using Engine::Vec2;
using Engine::Testing::ReadPixel;

constexpr uint32_t kWhiteTexture = 0x7100;
// An image names a region, and the region names its texture, so the pack needs both entries and
// the region's textureId must match the first id.
constexpr uint32_t kWhiteRegion = 0x7101;
const Colour kBlack(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255));
const Colour kWhite(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));

// A pane drawn headless over black, holding a white row larger than its view.
class PaneClipping : public testing::Test {
protected:
    // Provides the asset manager without opening a window; the GL context comes from the headless
    // view instead.
    class App : public Engine::Application {
    public:
        App() : Application("pane") {}
        Engine::Window* CreateWindow() override { return nullptr; }
    };

    void SetUp() override
    {
        // A machine without an offscreen context skips the test instead of failing it. The check
        // comes first because what follows is of use only with a context.
        if (Engine::Testing::GetHeadlessView() == nullptr)
            GTEST_SKIP() << "no offscreen GL context on this machine";
        m_folders = std::make_unique<Engine::Testing::TempFolders>();
        Engine::RegisterTextureAssets(m_app.GetAssetManager());
        Tools::Image white(32, 32, 4);
        std::fill(white.pixels.begin(), white.pixels.end(), uint8_t(255));
        Tools::RegionRecord region;
        region.textureId = kWhiteTexture;
        // The region covers the whole 32 × 32 texture, so every point of the drawn row is white
        // and any black pixel means that nothing was drawn there.
        region.sourceWidth = region.width = 32;
        region.sourceHeight = region.height = 32;
        Tools::PackWriter writer;
        writer.AddBlob(kWhiteTexture, Tools::kTextureTag, Tools::MakeTexturePayload(white));
        writer.AddBlob(kWhiteRegion, Tools::kRegionTag, Tools::MakeRegionPayload(region));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(writer.Build(bytes, error)) << error;
        // The scale must be chosen before the file is named: the pack is written with the scale in
        // its name but loaded simply as "white".
        Engine::AssetManager::ChooseAssetScale(640);
        const std::string name = "white_x" + std::to_string(Engine::AssetManager::GetAssetScale()) + ".pack";
        Engine::Testing::TempFolders::Put(m_folders->Bundle() / name, std::string(bytes.begin(), bytes.end()));
        m_app.GetAssetManager().LoadPackfile("white");
        // Stops here if the pack did not load. Otherwise missing content would look just like
        // clipped content in the black samples.
        ASSERT_NE(m_app.GetAssetManager().GetAsset(kWhiteRegion), nullptr);
        Engine::DrawCallQueue::SetCurrent(&m_queue);
    }
    // The current queue is a static pointer to a member of this fixture, so it must be cleared
    // before the fixture is destroyed.
    void TearDown() override { Engine::DrawCallQueue::SetCurrent(nullptr); }

    // The order matters: clearing to black gives the pixels outside the view a known colour,
    // Render fills the queue, and Flush draws it. The scratch data is reset only after the flush,
    // when the draw calls no longer need it.
    void DrawFrame(ScrollPane& _pane)
    {
        Engine::Platform::SetClearColour(kBlack);
        Engine::Platform::BeginFrame();
        Engine::Platform::Clear(true, false);
        _pane.Render();
        m_queue.Flush();
        Engine::DrawCall::ResetScratch();
    }

    App m_app;
    std::unique_ptr<Engine::Testing::TempFolders> m_folders;
    Engine::DrawCallQueue m_queue;
};

TEST_F(PaneClipping, ContentShowsOnlyInsideTheViewAndFollowsTheScroll)
{
    // View (8, 8)-(40, 32); the row covers (-8, 0)-(56, 48) of the screen, the whole view and more.
    SharedPtr<ScrollPane> pane(new ScrollPane("list"));
    pane->SetViewRect(8, 8, 40, 32);
    pane->SetAxis(ScrollPane::kVertical);
    // The position is the centre of the row, measured from the view's corner: 8 + 16 = 24, and
    // half of 64 × 48 to each side gives the area stated above.
    pane->AddWidget(new Image("row", Vec2(16.0f, 16.0f), Vec2(1.0f, 1.0f), kWhiteRegion, Vec2(64.0f, 48.0f), false,
                              false, false));
    pane->UpdateContentBounds();
    DrawFrame(*pane);
    // The samples sit on both sides of each edge: pixels 8 to 39 across and 8 to 31 down are
    // inside, 7, 40 and 32 are outside. The row covers all the black points too, so only the
    // clipping can keep them black.
    const struct {
        int x, y;
        Colour colour;
    } cases[] = {{8, 8, kWhite}, {39, 31, kWhite}, {20, 20, kWhite}, {7, 20, kBlack},
                 {40, 20, kBlack}, {20, 7, kBlack}, {20, 32, kBlack}, {50, 38, kBlack}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadPixel(c.x, c.y), c.colour) << c.x << ", " << c.y;

    pane->SetScrollPosition(Vec2(0.0f, -30.0f)); // the row now ends at screen y 18
    DrawFrame(*pane);
    EXPECT_EQ(ReadPixel(20, 17), kWhite);
    // This point is still inside the view, so it is black because the row has moved up and not
    // because it was clipped.
    EXPECT_EQ(ReadPixel(20, 19), kBlack);
}

} // namespace
} // namespace Kelvane::Fizzgrove
