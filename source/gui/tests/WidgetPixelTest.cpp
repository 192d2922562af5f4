/*
 * Draws panes, images and file icons headless and checks single pixels, load states and draw
 * notifications. SetUp builds a pack with a white and a half white, half red texture in a
 * temporary bundle and makes a draw queue current; DrawFrame then runs a full update, render and
 * flush on the node under test. Icon pictures come from the documents folder instead, as PNG files
 * written by the tests. Some icon results need more than one frame, since loading happens while
 * drawing and fitting on the next update.
 */
#include "source/gui/Image.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/ScrollPane.h"

#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "tools/content/ImageFiles.h"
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
constexpr uint32_t kWhiteRegion = 0x7101;
constexpr uint32_t kHalvesTexture = 0x7102;
constexpr uint32_t kHalvesRegion = 0x7103; // white left half, red right half
const Colour kBlack(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255));
const Colour kWhite(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));
const Colour kRed(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255));

// Widgets drawn headless over black from a pack of one white picture.
class WidgetPixels : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Engine::Testing::GetHeadlessView(), nullptr) << "no offscreen GL context on this machine";
        m_folders = std::make_unique<Engine::Testing::TempFolders>();
        Tools::Image white(32, 32, 4);
        std::fill(white.pixels.begin(), white.pixels.end(), uint8_t(255));
        Tools::RegionRecord region;
        region.textureId = kWhiteTexture;
        region.sourceWidth = region.width = 32;
        region.sourceHeight = region.height = 32;
        Tools::Image halves = white;
        for (uint32_t y = 0; y < 32; ++y) {
            // Clearing green and blue turns the white of the right half, x 16 to 31, into red.
            for (uint32_t x = 16; x < 32; ++x)
                halves.At(x, y)[1] = halves.At(x, y)[2] = 0;
        }
        Tools::PackWriter writer;
        writer.AddBlob(kWhiteTexture, Tools::kTextureTag, Tools::MakeTexturePayload(white));
        writer.AddBlob(kWhiteRegion, Tools::kRegionTag, Tools::MakeRegionPayload(region));
        // The record is reused: only the texture id changes, as both textures are 32 x 32. The
        // white region's payload has been made by then, so it keeps its own id.
        region.textureId = kHalvesTexture;
        writer.AddBlob(kHalvesTexture, Tools::kTextureTag, Tools::MakeTexturePayload(halves));
        writer.AddBlob(kHalvesRegion, Tools::kRegionTag, Tools::MakeRegionPayload(region));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(writer.Build(bytes, error)) << error;
        // The scale must be settled before the name is put together, because LoadPackfile looks
        // for the file with that scale's suffix.
        Engine::AssetManager::ChooseAssetScale(640);
        const std::string name = "white_x" + std::to_string(Engine::AssetManager::GetAssetScale()) + ".pack";
        Engine::Testing::TempFolders::Put(m_folders->Bundle() / name, std::string(bytes.begin(), bytes.end()));
        m_app.GetAssetManager().LoadPackfile("white");
        ASSERT_NE(m_app.GetAssetManager().GetAsset(kWhiteRegion), nullptr);
        Engine::DrawCallQueue::SetCurrent(&m_queue);
    }
    // Clears the global pointer before m_queue, a member of the fixture, is destroyed.
    void TearDown() override { Engine::DrawCallQueue::SetCurrent(nullptr); }

    // A white 20 x 10 PNG at _path in the documents.
    void PutWhitePng(const std::string& _path)
    {
        Tools::Image picture(20, 10, 4);
        std::fill(picture.pixels.begin(), picture.pixels.end(), uint8_t(255));
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(Tools::EncodePng(picture, png, error)) << error;
        Engine::Testing::TempFolders::Put(m_folders->Documents() / _path, std::string(png.begin(), png.end()));
    }

    // UpdateTree runs before Render so that scrolling, cropping and pending fits set by the test
    // are in place when drawing starts. Pixels can be read only after Flush has issued the queued
    // calls.
    void DrawFrame(Engine::Node& _node)
    {
        _node.UpdateTree();
        Engine::Platform::SetClearColour(kBlack);
        Engine::Platform::BeginFrame();
        Engine::Platform::Clear(true, false);
        _node.Render();
        m_queue.Flush();
        Engine::DrawCall::ResetScratch();
    }

    Engine::Testing::WindowlessApplication m_app{Engine::String("pane")};
    std::unique_ptr<Engine::Testing::TempFolders> m_folders;
    Engine::DrawCallQueue m_queue;
};

TEST_F(WidgetPixels, ContentShowsOnlyInsideTheViewAndFollowsTheScroll)
{
    // View (8, 8)-(40, 32); the row covers (-8, 0)-(56, 48) of the screen, the whole view and more.
    SharedPtr<ScrollPane> pane(new ScrollPane("list"));
    pane->SetViewRect(8, 8, 40, 32);
    pane->SetAxis(ScrollPane::kVertical);
    // The row is centred at (16, 16) in the content and 64 x 48 large, so it spans (-16, -8)-(48,
    // 40) there; the view's corner at (8, 8) moves it to the screen range given above.
    pane->AddWidget(new Image("row", Vec2(16.0f, 16.0f), Vec2(1.0f, 1.0f), kWhiteRegion, Vec2(64.0f, 48.0f), false,
                              false, false));
    pane->UpdateContentBounds();
    DrawFrame(*pane);
    // The view's right and bottom edges are exclusive: (39, 31) is the last pixel inside, x 40 and
    // y 32 are outside. (50, 38) lies on the row but beyond both edges, so only clipping keeps it
    // black.
    const struct {
        int x, y;
        Colour colour;
    } cases[] = {{8, 8, kWhite}, {39, 31, kWhite}, {20, 20, kWhite}, {7, 20, kBlack},
                 {40, 20, kBlack}, {20, 7, kBlack}, {20, 32, kBlack}, {50, 38, kBlack}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadPixel(c.x, c.y), c.colour) << c.x << ", " << c.y;

    // The row's bottom moves from 48 to 48 - 30 = 18, so content is seen down to y 17 and the rest
    // of the view is empty.
    pane->SetScrollPosition(Vec2(0.0f, -30.0f)); // the row now ends at screen y 18
    DrawFrame(*pane);
    EXPECT_EQ(ReadPixel(20, 17), kWhite);
    EXPECT_EQ(ReadPixel(20, 19), kBlack);
}

TEST_F(WidgetPixels, ChildrenThePaneCullsAreNotifiedInsteadOfDrawn)
{
    struct Counter {
        int drawn = 0;
        int notified = 0;
        void OnDrawn() { ++drawn; }
        void OnNotified() { ++notified; }
    } counter;
    SharedPtr<ScrollPane> pane(new ScrollPane("list"));
    pane->SetViewRect(8, 8, 40, 32);
    pane->SetAxis(ScrollPane::kVertical);
    // At y 100 in the content it lies at 108 on the screen, well past the view's bottom at 32.
    auto* below = new Engine::TextureDrawerImageDelayed(0, 100, 10, 10); // far below the view
    pane->GetContent()->AddChild(below);
    below->m_drawn.AddListener(&counter, &Counter::OnDrawn);
    below->m_notified.AddListener(&counter, &Counter::OnNotified);
    DrawFrame(*pane);
    EXPECT_EQ(counter.notified, 1);
    EXPECT_EQ(counter.drawn, 0);
    // The listeners point at a local object, so they are taken off before it goes out of scope.
    below->m_drawn.RemoveListener(&counter, &Counter::OnDrawn);
    below->m_notified.RemoveListener(&counter, &Counter::OnNotified);
}

// The image covers x 16 to 48, with the colours meeting at 32. Cropping 16 of the region's 32
// columns leaves the white half, which is stretched over the unchanged box: x 44 turns white
// instead of black. Going back to 0 shows that the crop is not cumulative.
TEST_F(WidgetPixels, CropRightLeavesOnlyTheRegionsLeftPart)
{
    SharedPtr<Image> image(new Image("fill", Vec2(32.0f, 24.0f), Vec2(1.0f, 1.0f), kHalvesRegion, Vec2(32.0f, 32.0f),
                                     false, false, false));
    DrawFrame(*image);
    EXPECT_EQ(ReadPixel(44, 24), kRed);
    image->SetCropRight(16.0f);
    DrawFrame(*image);
    EXPECT_EQ(ReadPixel(20, 24), kWhite);
    EXPECT_EQ(ReadPixel(44, 24), kWhite) << "the red half is cropped away";
    image->SetCropRight(0.0f);
    DrawFrame(*image);
    EXPECT_EQ(ReadPixel(44, 24), kRed) << "cropping nothing shows all of it";
}

TEST_F(WidgetPixels, IconLoadsItsPictureOnlyOnScreenAndCoversItsBox)
{
    PutWhitePng("icons/gift.png");
    ASSERT_FALSE(HasFatalFailure());

    SharedPtr<ImageFileIcon> icon(new ImageFileIcon("gift"));
    icon->SetFile("icons/gift.png", false, 3);
    icon->SetSize(Vec2(10.0f, 10.0f)); // an icon without extents draws nothing
    icon->FitSize(Vec2(10.0f, 10.0f));
    // The icon is 10 wide, so it spans x -105 to -95 and no part of it can be seen.
    icon->SetPosition(Vec2(-100.0f, 24.0f)); // wholly left of the screen
    DrawFrame(*icon);
    EXPECT_EQ(icon->GetLoadState(), ImageFileIcon::kNotLoaded) << "off screen nothing is read";

    icon->SetPosition(Vec2(32.0f, 24.0f));
    DrawFrame(*icon);
    EXPECT_EQ(icon->GetLoadState(), ImageFileIcon::kLoadedPNG);
    DrawFrame(*icon); // the pending fit applies on the update after the load
    // The fit covers the asked 10 x 10 box and keeps the picture's shape: a 20 x 10 picture needs
    // no scaling to reach 10 high, so it ends up 20 wide. It then covers x 22 to 42, which makes
    // 23 white and 20 black; at the former width of 10 it would have started at 27.
    EXPECT_EQ(icon->GetSize().x, 20.0f);
    EXPECT_EQ(icon->GetSize().y, 10.0f);
    EXPECT_EQ(ReadPixel(23, 24), kWhite);
    EXPECT_EQ(ReadPixel(20, 24), kBlack);
}

TEST_F(WidgetPixels, AFadedOutIconReadsItsPictureWhenItBeginsToShow)
{
    PutWhitePng("icons/faded.png");
    ASSERT_FALSE(HasFatalFailure());

    SharedPtr<ImageFileIcon> icon(new ImageFileIcon("faded"));
    icon->SetFile("icons/faded.png", false, 3);
    // Extents are set directly, with no fit pending, so nothing but the alpha decides whether the
    // picture is read.
    icon->SetExtents(Engine::Rect{-10.0f, -5.0f, 10.0f, 5.0f});
    icon->SetPosition(Vec2(32.0f, 24.0f));
    icon->SetAlpha(0.0f);
    DrawFrame(*icon);
    EXPECT_EQ(icon->GetLoadState(), ImageFileIcon::kNotLoaded) << "wholly faded out nothing is read";
    EXPECT_EQ(ReadPixel(32, 24), kBlack);

    icon->SetAlpha(1.0f);
    DrawFrame(*icon);
    EXPECT_EQ(icon->GetLoadState(), ImageFileIcon::kLoadedPNG);
    EXPECT_EQ(ReadPixel(32, 24), kWhite) << "drawn in the frame that reads it";

    // A fit waiting for the picture reads it while faded out, so that the first frame the
    // picture shows in has its size.
    SharedPtr<ImageFileIcon> fitted(new ImageFileIcon("fitted"));
    fitted->SetFile("icons/faded.png", false, 3);
    fitted->SetSize(Vec2(10.0f, 10.0f));
    fitted->FitSize(Vec2(10.0f, 10.0f));
    fitted->SetPosition(Vec2(32.0f, 24.0f));
    fitted->SetAlpha(0.0f);
    DrawFrame(*fitted);
    EXPECT_EQ(fitted->GetLoadState(), ImageFileIcon::kLoadedPNG);
}

} // namespace
} // namespace Kelvane::Fizzgrove
