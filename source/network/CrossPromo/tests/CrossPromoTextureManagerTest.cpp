// Cross-promotion sprite sheets: the description's regions, textures, what a file's
// unload releases, and when a sheet's picture loads.
#include "source/network/CrossPromo/CrossPromoTextureManager.h"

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

TEST(CrossPromoTextureManager, AFileNeverTakesWhatAnotherRegisteredAndABrokenOneLeavesNothing)
{
    TempFolders folders;
    TempFolders::Put(folders.Bundle() / "first.json", kSheets);
    TempFolders::Put(folders.Bundle() / "again.json",
                     R"({"spriteSheets": [{"meta": {"image": "promo.png"}, "frames": [{"filename": "own"}]}]})");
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
    EXPECT_EQ(manager.GetState(), CrossPromoTextureManager::eState_Loaded) << "the first file is still loaded";

    for (const char* text : {"", "{\"spriteSheets\": {}}", "[]"}) {
        TempFolders::Put(folders.Bundle() / "bad.json", text);
        EXPECT_FALSE(manager.Load("bad.json")) << text;
    }
    EXPECT_FALSE(manager.Load("missing.json"));
}

namespace {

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
        CrossPromoTexture other(PictureMeta(format));
        EXPECT_FALSE(other.LoadImage()) << format;
        EXPECT_EQ(other.GetTexture(), nullptr) << format;
    }
    CrossPromoTexture::Meta missing = PictureMeta("PNG");
    missing.image = "absent.png";
    EXPECT_FALSE(CrossPromoTexture(missing).LoadImage());

    CrossPromoTexture texture(PictureMeta("PNG"));
    ASSERT_TRUE(texture.LoadImage());
    ASSERT_NE(texture.GetTexture(), nullptr);
    // A second load replaces the texture; the first is released (the sanitiser sees a leak).
    TempFolders::Put(file, PngBytes(50));
    ASSERT_TRUE(texture.LoadImage());
    const Kelvane::Engine::Texture* loaded = texture.GetTexture();
    ASSERT_NE(loaded, nullptr);

    struct Break {
        const char* name;
        std::function<void()> apply;
    };
    const Break breaks[] = {
        {"the file is deleted", [&] { std::filesystem::remove(file); }},
        {"the file does not decode", [&] { TempFolders::Put(file, "not a picture"); }},
    };
    for (const Break& broken : breaks) {
        broken.apply();
        EXPECT_FALSE(texture.LoadImage()) << broken.name;
        EXPECT_EQ(texture.GetTexture(), loaded) << broken.name << ": the texture it had stays";
    }
}
