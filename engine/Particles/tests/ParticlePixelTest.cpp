/*
 * Draws particle effect sets into an offscreen GL view and reads pixels back to check what was
 * drawn. The fixture packs two small pictures into an atlas, writes it as a pack file in a
 * temporary folder and loads it through the application, so that the sets find their pictures by
 * id. Each test updates its sets, calls DrawFrame and then reads pixels. Room in the frame's
 * vertex buffer is shared by the sets and is given back only by ResetFramePositions.
 */
#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/Core/Random.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "tools/content/AtlasPacker.h"
#include "tools/content/ImageFiles.h"
#include "tools/content/PackWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace Kelvane::Engine {
namespace {

using Testing::ReadPixel;
using Testing::TempFolders;
using Tools::Image;

constexpr uint32_t kAtlasId = 0x800;
constexpr uint32_t kSparkId = 0x801;
constexpr uint32_t kOtherId = 0x802;

const Colour kBlack(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255));
const Colour kRed(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255));
const Colour kBlue(uint8_t(0), uint8_t(0), uint8_t(255), uint8_t(255));
const Colour kGreen(uint8_t(0), uint8_t(255), uint8_t(0), uint8_t(255));

// A square of _side in _outer with a centred square of _inner; whatever the
// particle's random turn, its middle and a ring around it keep their colours.
Image Square(uint32_t _side, const Colour& _outer, uint32_t _inner, const Colour& _centre)
{
    Image image(_side, _side, 4);
    for (uint32_t y = 0; y < _side; ++y) {
        for (uint32_t x = 0; x < _side; ++x) {
            // Doubling keeps the centring in whole numbers: side 16 and inner 4 accept x from 6 to
            // 9. An inner of 0 would need x >= 8 and x < 8 at once, so that picture is all outer
            // colour.
            const bool inside = 2 * x + _inner >= _side && 2 * x < _side + _inner && 2 * y + _inner >= _side
                && 2 * y < _side + _inner;
            const Colour& c = inside ? _centre : _outer;
            uint8_t* p = image.At(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return image;
}

// Pictures in a real atlas, found by the sets through the running application.
class ParticlePixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Testing::GetHeadlessView(), nullptr) << "no offscreen GL context on this machine";
        Platform::InitialiseGraphics();
        m_app = std::make_unique<Testing::WindowlessApplication>(String("particles"));
        DrawCallQueue::SetCurrent(&m_app->GetDrawCalls());
        m_folders = std::make_unique<TempFolders>();

        Tools::AtlasPacker packer;
        packer.Add(kSparkId, Square(16, kRed, 4, kBlue));
        packer.Add(kOtherId, Square(16, kGreen, 0, kGreen));
        Tools::AtlasPacker::Packed packed;
        std::string error;
        ASSERT_TRUE(packer.Pack(kAtlasId, packed, error)) << error;
        Tools::PackWriter writer;
        Tools::AtlasPacker::AddToPack(writer, kAtlasId, packed);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Build(bytes, error)) << error;
        // The scale must be chosen before the file name is built, since the name carries it;
        // LoadPackfile is given the bare name.
        AssetManager::ChooseAssetScale(640);
        const std::string file = "particles_x" + std::to_string(AssetManager::GetAssetScale()) + ".pack";
        TempFolders::Put(m_folders->Documents() / file, std::string(bytes.begin(), bytes.end()));
        m_app->GetAssetManager().LoadPackfile("particles");
        ASSERT_NE(m_app->GetAssetManager().GetAsset(kSparkId), nullptr);
        // The fixed seed makes the random turns repeatable.
        SeedRandom(99);
        ParticleEffectSet::ResetFramePositions();
    }
    // The queue belongs to m_app, which is destroyed with the fixture after this, so the current
    // pointer is dropped first.
    void TearDown() override { DrawCallQueue::SetCurrent(nullptr); }

    void DrawFrame(Node& _node)
    {
        Platform::SetClearColour(kBlack);
        Platform::BeginFrame();
        Platform::Clear(true, false);
        _node.Render();
        // Flush draws what Render queued, so it must come before the scratch reset and before any
        // ReadPixel.
        m_app->GetDrawCalls().Flush();
        DrawCall::ResetScratch();
    }

    std::unique_ptr<Testing::WindowlessApplication> m_app;
    std::unique_ptr<TempFolders> m_folders;
};

// One still particle of size 1 at (32, 24), fully opaque.
ParticleEffectDesc OneStill()
{
    ParticleEffectDesc desc;
    desc.maxNumParticles = 1;
    desc.spawnRate = 1.0f;
    desc.lifetime = 100000.0f;
    desc.spawnSizeMin = desc.spawnSizeMax = 1.0f;
    desc.alphaSpawnMin = 255;
    return desc;
}

TEST_F(ParticlePixels, AParticleShowsItsOwnPictureOfTheAtlas)
{
    SharedPtr<ParticleEffectSet> set(
        new ParticleEffectSet("spark", {32, 24}, OneStill(), kSparkId, false, Vec2(0, -1), 1.0f));
    set->Update(16, {32, 24});
    ASSERT_EQ(set->GetCount(), 1);
    DrawFrame(*set);
    EXPECT_EQ(set->GetDrawCount(), 1);
    EXPECT_EQ(ReadPixel(32, 24), kBlue) << "the picture's centre";
    // A 16 pixel square reaches 8 pixels from its centre at the sides and about 11.3 at the
    // corners. Whatever the turn, 6 pixels out is still red, and 12 pixels out is already
    // background.
    for (const auto& [x, y] : {std::pair{26, 24}, std::pair{38, 24}, std::pair{32, 18}, std::pair{32, 30}})
        EXPECT_EQ(ReadPixel(x, y), kRed) << x << "," << y;
    for (const auto& [x, y] : {std::pair{20, 24}, std::pair{44, 24}, std::pair{32, 12}, std::pair{5, 5}})
        EXPECT_EQ(ReadPixel(x, y), kBlack) << x << "," << y;
}

TEST_F(ParticlePixels, SetsPastTheFramesVertexBufferShowNothingUntilItStartsOver)
{
    ParticleEffectDesc crowd = OneStill();
    crowd.maxNumParticles = 512;
    crowd.spawnRate = 1000.0f;
    SharedPtr<Node> root(new Node());
    // The filler sits outside the view and is added before the spark, so its 512 particles use up
    // the buffer without colouring the pixel under test.
    auto* filler = new ParticleEffectSet("filler", {-50, -50}, crowd, kOtherId, false, Vec2(0, -1), 1.0f);
    SharedPtr<ParticleEffectSet> spark(
        new ParticleEffectSet("spark", {32, 24}, OneStill(), kSparkId, false, Vec2(0, -1), 1.0f));
    root->AddChild(filler);
    root->AddChild(spark.Get());
    filler->Update(16, {-50, -50});
    spark->Update(16, {32, 24});
    ASSERT_EQ(filler->GetCount(), 512);
    DrawFrame(*root);
    EXPECT_EQ(spark->GetDrawCount(), 0);
    EXPECT_EQ(ReadPixel(32, 24), kBlack);

    // DrawFrame does not reset the positions itself. Without this call the spark would again find
    // no room, even when drawn alone.
    ParticleEffectSet::ResetFramePositions();
    DrawFrame(*spark);
    EXPECT_EQ(ReadPixel(32, 24), kBlue);
}

} // namespace
} // namespace Kelvane::Engine
