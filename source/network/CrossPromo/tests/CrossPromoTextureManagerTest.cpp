// Cross-promotion sprite sheets: the description's regions, textures, what a file's
// unload releases, and when a sheet's picture loads.
#include "source/network/CrossPromo/CrossPromoTextureManager.h"
#include "source/network/CrossPromo/CrossPromoWidgetDrawer.h"

#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/Core/Platform.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"

#include "engine/Graphics/Texture.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::Testing::TempFolders;

namespace {

// Two sheets: the second names the first's picture again, so its texture is not
// registered twice. No picture exists, so neither texture loads.
constexpr const char* kSheets = R"({"spriteSheets": [
    {"meta": {"image": "promo.png", "format": "PNG", "version": "1.0", "size": {"w": 256, "h": 128, "scale": 0.5}},
     "frames": [
        {"filename": "CROSS_PROMO_AD_BUTTON", "frame": {"x": 10, "y": 20, "w": 30, "h": 40},
         "rotated": true, "extrude": [1, "2", 3], "pivot": {"x": 0.5, "y": 0.25}},
        {"filename": "fractional", "frame": {"x": 1, "y": 2, "w": 30.5, "h": 4}, "rotated": "yes"},
        7
     ]},
    {"meta": {"image": "promo.png", "format": "PVR"},
     "frames": [{"filename": "second", "frame": {"x": 5}}, {"filename": "fractional", "frame": {"x": 99}}]}
]})";

} // namespace

// Both sheets name promo.png, and try_emplace keeps the first entry, so the second sheet's format
// PVR never reaches the texture, while its region "second" still points at it. The bare 7 among
// the frames is skipped without failing the sheet.
TEST(CrossPromoTextureManager, ASheetBecomesNamedRegionsOnItsTexture)
{
    TempFolders folders;
    TempFolders::Put(folders.Bundle() / "sheet.json", kSheets);
    CrossPromoTextureManager manager;
    ASSERT_TRUE(manager.Load("sheet.json"));
    EXPECT_EQ(manager.GetState(), CrossPromoTextureManager::eState_Loaded);

    const CrossPromoTexture* texture = manager.FindTexture("promo.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetMeta().width, 256);
    EXPECT_EQ(texture->GetMeta().height, 128);
    EXPECT_FLOAT_EQ(texture->GetMeta().scale, 0.5f);
    EXPECT_EQ(texture->GetMeta().format, "PNG") << "the first sheet's texture stays";
    EXPECT_EQ(texture->GetTexture(), nullptr) << "its picture is missing";

    const CrossPromoTextureRegion* button = manager.FindRegion("CROSS_PROMO_AD_BUTTON");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->m_left, 10);
    EXPECT_EQ(button->m_top, 20);
    EXPECT_EQ(button->m_right, 40);
    EXPECT_EQ(button->m_bottom, 60);
    EXPECT_TRUE(button->m_rotated);
    EXPECT_EQ(button->m_extrude, (std::vector<int32_t>{1, 3}));
    EXPECT_FLOAT_EQ(button->m_pivot.x, 0.5f);
    EXPECT_EQ(button->m_texture, texture);

    const CrossPromoTextureRegion* fractional = manager.FindRegion("fractional");
    ASSERT_NE(fractional, nullptr);
    EXPECT_EQ(fractional->m_left, 1) << "the first region of a name stays";
    EXPECT_EQ(fractional->m_right, 1) << "a width that is not an integer is 0";
    EXPECT_FALSE(fractional->m_rotated);
    EXPECT_TRUE(std::isnan(fractional->m_pivot.x)) << "no pivot leaves it unset";
    EXPECT_EQ(manager.FindRegion("second")->m_texture, texture);

    EXPECT_FALSE(manager.Load("sheet.json")) << "a loaded file is not loaded again";
    EXPECT_TRUE(manager.Unload("sheet.json"));
    EXPECT_EQ(manager.GetState(), CrossPromoTextureManager::eState_Available);
    EXPECT_EQ(manager.FindRegion("second"), nullptr);
    EXPECT_EQ(manager.FindTexture("promo.png"), nullptr);
    EXPECT_FALSE(manager.Unload("sheet.json"));
}

// Ownership by file is checked from both sides: unloading again.json may remove only its region
// "own", since promo.png was registered by first.json, and the failed load of broken.json must
// undo its own registrations without touching the first file's.
TEST(CrossPromoTextureManager, AFileNeverTakesWhatAnotherRegisteredAndABrokenOneLeavesNothing)
{
    TempFolders folders;
    TempFolders::Put(folders.Bundle() / "first.json", kSheets);
    TempFolders::Put(folders.Bundle() / "again.json",
                     R"({"spriteSheets": [{"meta": {"image": "promo.png"}, "frames": [{"filename": "own"}]}]})");
    // The fault sits in the second sheet, so that other.png and "kept?" are registered before Load
    // fails and have to be taken out by ReleaseKeys. The texture late.png is registered too,
    // because ReadSheet adds it before it looks at the frames.
    TempFolders::Put(folders.Bundle() / "broken.json",
                     R"({"spriteSheets": [{"meta": {"image": "other.png"}, "frames": [{"filename": "kept?"}]},
                                          {"meta": {"image": "late.png"}}]})");
    CrossPromoTextureManager manager;
    ASSERT_TRUE(manager.Load("first.json"));
    ASSERT_TRUE(manager.Load("again.json"));
    EXPECT_TRUE(manager.Unload("again.json"));
    EXPECT_NE(manager.FindTexture("promo.png"), nullptr) << "the first file's texture stays";
    EXPECT_EQ(manager.FindRegion("own"), nullptr);

    EXPECT_FALSE(manager.Load("broken.json")) << "a sheet without frames";
    EXPECT_FALSE(manager.IsFileLoaded("broken.json"));
    EXPECT_EQ(manager.FindTexture("other.png"), nullptr);
    EXPECT_EQ(manager.FindRegion("kept?"), nullptr);
    // A failed load returns before it sets the state, so the value set when again.json was
    // unloaded stands.
    EXPECT_EQ(manager.GetState(), CrossPromoTextureManager::eState_Loaded) << "the first file is still loaded";

    for (const char* text : {"", "{\"spriteSheets\": {}}", "[]"}) {
        // The same name can be reused on each pass because a refused file never enters m_files.
        // The second text has an object where the array belongs, and the third is an array at the
        // top level.
        TempFolders::Put(folders.Bundle() / "bad.json", text);
        EXPECT_FALSE(manager.Load("bad.json")) << text;
    }
    EXPECT_FALSE(manager.Load("missing.json"));
}

namespace {

// Makes a 4 by 4 opaque PNG whose red value the caller picks, so two calls can give different
// pictures. The bytes are copied by range into the string, which keeps zero bytes that a C string
// would cut off.
std::string PngBytes(uint8_t _red)
{
    Kelvane::Tools::Image picture(4, 4, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            uint8_t* p = picture.At(x, y);
            p[0] = _red;
            p[1] = 10;
            p[2] = 20;
            p[3] = 255;
        }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Kelvane::Tools::EncodePng(picture, bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

CrossPromoTexture::Meta PictureMeta(const char* _format)
{
    CrossPromoTexture::Meta meta;
    meta.image = "promo.png";
    meta.format = _format;
    return meta;
}

} // namespace

TEST(CrossPromoTexture, APictureLoadsOnlyAsPngAndAFailedReloadKeepsTheTextureItHas)
{
    ASSERT_NE(Kelvane::Engine::Testing::GetHeadlessView(), nullptr) << "no offscreen GL context on this machine";
    TempFolders folders;
    const std::filesystem::path file = folders.Bundle() / "promo.png";
    TempFolders::Put(file, PngBytes(200));

    // The format is matched exactly; a missing file loads nothing either.
    for (const char* format : {"png", "PVR", ""}) {
        // A valid promo.png exists here, so the format alone makes these loads fail; "png" shows
        // that case counts.
        CrossPromoTexture other(PictureMeta(format));
        EXPECT_FALSE(other.Load()) << format;
        EXPECT_EQ(other.GetTexture(), nullptr) << format;
    }
    CrossPromoTexture::Meta missing = PictureMeta("PNG");
    missing.image = "absent.png";
    EXPECT_FALSE(CrossPromoTexture(missing).Load());

    CrossPromoTexture texture(PictureMeta("PNG"));
    ASSERT_TRUE(texture.Load());
    ASSERT_NE(texture.GetTexture(), nullptr);
    // A second load replaces the texture; the first is released (the sanitiser sees a leak).
    TempFolders::Put(file, PngBytes(50));
    ASSERT_TRUE(texture.Load());
    const Kelvane::Engine::Texture* loaded = texture.GetTexture();
    ASSERT_NE(loaded, nullptr);

    struct Break {
        const char* name;
        std::function<void()> apply;
    };
    // The second case does not suffer from the first, since Put writes the file anew after it was
    // removed. Deletion stops Load at its existence check, and the undecodable file stops it at
    // FromPNG; both come before m_texture is replaced.
    const Break breaks[] = {
        {"the file is deleted", [&] { std::filesystem::remove(file); }},
        {"the file does not decode", [&] { TempFolders::Put(file, "not a picture"); }},
    };
    for (const Break& broken : breaks) {
        broken.apply();
        EXPECT_FALSE(texture.Load()) << broken.name;
        EXPECT_EQ(texture.GetTexture(), loaded) << broken.name << ": the texture it had stays";
    }
}

namespace {

// A 256 x 128 picture, red on its left half and blue on its right.
std::string SheetPicture()
{
    // The button's texels 10 to 40 lie wholly in the red half, so a quad that sampled the right
    // half would read blue.
    Kelvane::Tools::Image picture(256, 128, 4);
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            uint8_t* p = picture.At(x, y);
            p[0] = x < 128 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 128 ? 0 : 255;
            p[3] = 255;
        }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Kelvane::Tools::EncodePng(picture, bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

// Only the button can be drawn. The frame "turned" is the same one marked as rotated, "outside"
// ends at 250 + 30 = 280 on a 256 wide picture, and the width 30.5 of "fractional" is read as 0,
// which leaves right equal to left.
constexpr const char* kDrawnSheet = R"({"spriteSheets": [
    {"meta": {"image": "sheet.png", "format": "PNG", "size": {"w": 256, "h": 128}},
     "frames": [
        {"filename": "CROSS_PROMO_AD_BUTTON", "frame": {"x": 10, "y": 20, "w": 30, "h": 40}},
        {"filename": "turned", "frame": {"x": 10, "y": 20, "w": 30, "h": 40}, "rotated": true},
        {"filename": "outside", "frame": {"x": 250, "y": 20, "w": 30, "h": 40}},
        {"filename": "fractional", "frame": {"x": 10, "y": 20, "w": 30.5, "h": 40}}
     ]}]})";

const Kelvane::Engine::Colour kBlack(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255));
const Kelvane::Engine::Colour kRed(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255));

} // namespace

// The drawer over the application's manager, drawn into the offscreen view.
TEST(CrossPromoWidgetDrawer, DrawsItsRegionOnScreenOnlyAndNeverATextureTheManagerFreed)
{
    namespace Engine = Kelvane::Engine;
    ASSERT_NE(Engine::Testing::GetHeadlessView(), nullptr) << "no offscreen GL context on this machine";
    TempFolders folders;
    TempFolders::Put(folders.Bundle() / "sheet.png", SheetPicture());
    TempFolders::Put(folders.Bundle() / "sheet.json", kDrawnSheet);
    Engine::Testing::WindowlessApplication app{Engine::String("promo")};
    // The drawer finds the manager through Application::s_current, so it has to be a component of
    // the application and not a plain local.
    auto* manager = new CrossPromoTextureManager();
    app.AddComponent(manager);
    ASSERT_TRUE(manager->Load("sheet.json"));
    // Draw culls against this size, so it has to equal that of the view the pixels are read from.
    Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
    Engine::DrawCallQueue queue;
    Engine::DrawCallQueue::SetCurrent(&queue);
    // Runs one whole frame: the quad that Render queues is drawn at Flush. Clearing to black each
    // time keeps an earlier frame's pixels from passing for new ones.
    auto drawFrame = [&queue](Engine::Node& _node) {
        _node.UpdateTree();
        Engine::Platform::SetClearColour(kBlack);
        Engine::Platform::BeginFrame();
        Engine::Platform::Clear(true, false);
        _node.Render();
        queue.Flush();
        Engine::DrawCall::ResetScratch();
    };

    Engine::SharedPtr<CrossPromoWidgetDrawer> drawer(new CrossPromoWidgetDrawer());
    drawer->SetRegionName("CROSS_PROMO_AD_BUTTON");
    // With the position 4, 4 the quad covers x 4 to 34 and y 4 to 44, so pixel 10, 10 is inside
    // and pixel 40, 10 is outside.
    drawer->SetExtentsRect(0.0f, 0.0f, 30.0f, 40.0f);
    drawer->SetPosition(Engine::Vec2(4.0f, 4.0f));
    drawFrame(*drawer);
    ASSERT_TRUE(drawer->DrewLastFrame());
    const Engine::Vec2 uvs[4] = {{10.0f / 256, 20.0f / 128}, {40.0f / 256, 20.0f / 128}, {10.0f / 256, 60.0f / 128},
                                 {40.0f / 256, 60.0f / 128}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(drawer->GetUVs()[i].x, uvs[i].x) << i;
        EXPECT_FLOAT_EQ(drawer->GetUVs()[i].y, uvs[i].y) << i;
    }
    EXPECT_EQ(Engine::Testing::ReadPixel(10, 10), kRed);
    EXPECT_EQ(Engine::Testing::ReadPixel(40, 10), kBlack) << "beyond the extents";

    // Wholly off one edge or another: skipped. Partly on screen: drawn.
    const struct {
        // For a 30 by 40 quad, x -31 puts the right edge at -1 and y -41 puts the bottom edge at
        // -1, both off screen. At 65 and 49 the left and top edges lie beyond the view's width and
        // height. At -20, -30 the far corner is at 10, 10, so the quad is kept.
        float x, y;
        bool drawn;
    } places[] = {{-31.0f, 4.0f, false}, {4.0f, -41.0f, false}, {65.0f, 4.0f, false},
                  {4.0f, 49.0f, false},  {-20.0f, -30.0f, true}};
    for (const auto& place : places) {
        drawer->SetPosition(Engine::Vec2(place.x, place.y));
        drawFrame(*drawer);
        EXPECT_EQ(drawer->DrewLastFrame(), place.drawn) << place.x << ", " << place.y;
    }
    drawer->SetPosition(Engine::Vec2(4.0f, 4.0f));

    // Regions it refuses, and one it does not know.
    for (const char* name : {"turned", "outside", "fractional", "unknown"}) {
        // The last place above was drawn, so a false result here shows that Draw clears its flag
        // before it returns early.
        drawer->SetRegionName(name);
        drawFrame(*drawer);
        EXPECT_FALSE(drawer->DrewLastFrame()) << name;
    }

    // The manager unloads and loads again without the drawer being told: the freed
    // region and texture are not touched (the address sanitiser would stop here).
    drawer->SetRegionName("CROSS_PROMO_AD_BUTTON");
    // This frame fills the drawer's cache; without it the unload below would leave no stale
    // pointers to test.
    drawFrame(*drawer);
    ASSERT_TRUE(manager->Unload("sheet.json"));
    drawFrame(*drawer);
    EXPECT_FALSE(drawer->DrewLastFrame());
    // The frame after the unload found no region and cached nothing, so the reloaded region is set
    // up afresh without another call of SetRegionName.
    ASSERT_TRUE(manager->Load("sheet.json"));
    drawFrame(*drawer);
    EXPECT_TRUE(drawer->DrewLastFrame());
    EXPECT_EQ(Engine::Testing::ReadPixel(10, 10), kRed);

    Engine::SharedPtr<Engine::Node> copy(static_cast<Engine::Node*>(drawer->Clone()));
    // Clone does not copy the position, and pixel 10, 10 lies within the 30 by 40 extents even
    // without the offset of 4, 4.
    drawFrame(*copy);
    EXPECT_EQ(Engine::Testing::ReadPixel(10, 10), kRed) << "a clone draws the same region";
    // The queue is a local of this test, so the current pointer is cleared before it goes.
    Engine::DrawCallQueue::SetCurrent(nullptr);
}

TEST(CrossPromoTextureManager, OnlyTheCrossPromotionDownloadMakesTheArchiveAvailable)
{
    TempFolders folders;
    // An empty array has no sheet to fail on, so the file loads with no textures or regions and
    // the state alone is under test.
    TempFolders::Put(folders.Bundle() / "sheet.json", R"({"spriteSheets": []})");
    CrossPromoTextureManager manager;
    // The longer key begins with the right one, which shows that the whole key is compared.
    manager.OnDownloadFinished("cross_promo_extra");
    EXPECT_EQ(manager.GetState(), CrossPromoTextureManager::eState_None);
    manager.OnDownloadFinished("cross_promo");
    EXPECT_EQ(manager.GetState(), CrossPromoTextureManager::eState_Available);
    ASSERT_TRUE(manager.Load("sheet.json"));
    manager.OnDownloadFinished("cross_promo");
    EXPECT_EQ(manager.GetState(), CrossPromoTextureManager::eState_Loaded) << "a loaded sheet stays loaded";
}
