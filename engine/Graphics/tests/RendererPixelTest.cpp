#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/HeldFrame.h"
#include "engine/Graphics/Material.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Engine {
namespace {

using Testing::kViewHeight;
using Testing::kViewWidth;
using Testing::ReadPixel;

const Colour kBlack(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255));
const Colour kRed(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255));
const Colour kGreen(uint8_t(0), uint8_t(255), uint8_t(0), uint8_t(255));
const Colour kBlue(uint8_t(0), uint8_t(0), uint8_t(255), uint8_t(255));

// A frame on the shared offscreen view, cleared to black, with its own queue current.
class RendererPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Testing::GetHeadlessView(), nullptr) << "no offscreen GL context on this machine";
        DrawCallQueue::SetCurrent(&m_queue);
        Platform::SetClearColour(kBlack);
        Platform::BeginFrame();
        // Shapes blend as the last picture drawn chose: every case starts after a straight-alpha
        // one, which blends as a program that has drawn none, whatever an earlier case drew.
        Texture straight;
        const uint8_t white[4] = {255, 255, 255, 255};
        straight.UploadRGBA(1, 1, white);
        AddQuads(straight.GetMaterial(1),
                 {{0, 0, 1, 1, Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(128))}});
        m_queue.Flush();
        Platform::Clear(true, false);
        Platform::ResetDrawStats();
    }
    void TearDown() override
    {
        DrawCall::ResetScratch();
        DrawCallQueue::SetCurrent(nullptr);
    }

    // Queues one call holding axis-aligned rectangles, each a quad of one colour.
    struct Rect {
        float x0, y0, x1, y1;
        Colour colour;
        float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    };
    DrawCall* AddQuads(Material* _material, std::initializer_list<Rect> _rects)
    {
        DrawCall* call = DrawCall::Add();
        call->Init(_material, DrawCall::kPrimitiveQuads, 0.0f);
        const auto n = uint32_t(_rects.size() * 4);
        Colour* colours = call->AllocColours(n);
        Vec2* positions = call->AllocPositions(n);
        Vec2* uvs = _material->GetTexture() != nullptr ? call->AllocUVs(n) : nullptr;
        uint32_t i = 0;
        for (const Rect& r : _rects) {
            const Vec2 corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}};
            const Vec2 uvCorners[4] = {{r.u0, r.v0}, {r.u1, r.v0}, {r.u0, r.v1}, {r.u1, r.v1}};
            for (int k = 0; k < 4; ++k, ++i) {
                positions[i] = corners[k];
                colours[i] = r.colour;
                if (uvs != nullptr)
                    uvs[i] = uvCorners[k];
            }
        }
        call->SetIndices(DrawCall::GetQuadIndices(), n);
        return call;
    }

    DrawCallQueue m_queue;
    MaterialTable m_materials;
};

TEST_F(RendererPixelTest, ClearFillsTheViewWithTheRequestedColour)
{
    Platform::SetClearColour(kBlue);
    Platform::Clear(true, false);
    EXPECT_EQ(ReadPixel(0, 0), kBlue);
    EXPECT_EQ(ReadPixel(kViewWidth - 1, kViewHeight - 1), kBlue);
}

TEST_F(RendererPixelTest, QuadsOfOneCallDrawAsTwoTrianglesEachInOneDraw)
{
    AddQuads(m_materials.Get(1), {{4, 4, 20, 20, kRed}, {30, 10, 60, 40, kGreen}});
    m_queue.Flush();
    EXPECT_EQ(Platform::GetDrawStats().draws, 1u);
    EXPECT_EQ(Platform::GetDrawStats().lastVertices, 12u);
    const Platform::GLVertex* staged = Platform::GetStagedVertices();
    // V0 V1 V2 V2 V1 V3, then the second quad's V4 V5 V6 V6 V5 V7.
    const float expected[12][2] = {{4, 4}, {20, 4}, {4, 20}, {4, 20}, {20, 4}, {20, 20},
                                   {30, 10}, {60, 10}, {30, 40}, {30, 40}, {60, 10}, {60, 40}};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(staged[i].x, expected[i][0]) << i;
        EXPECT_EQ(staged[i].y, expected[i][1]) << i;
    }

    EXPECT_EQ(ReadPixel(10, 10), kRed);
    EXPECT_EQ(ReadPixel(45, 30), kGreen);
    EXPECT_EQ(ReadPixel(25, 25), kBlack); // the join between them draws nothing
    EXPECT_EQ(ReadPixel(2, 2), kBlack);
    EXPECT_EQ(m_queue.GetCount(), 0u);
}

TEST_F(RendererPixelTest, DrawLengthFollowsTheWholeQuads)
{
    struct Case {
        uint32_t vertices;
        uint32_t drawn;
    };
    // Past 8,192 quads the draw would overrun the staging array: the rest is dropped.
    for (const Case& c : {Case{4, 6}, Case{6, 6}, Case{8, 12}, Case{12, 18}, Case{4 * 8193, 6 * 8192}}) {
        DrawCall* call = DrawCall::Add();
        call->Init(m_materials.Get(1), DrawCall::kPrimitiveQuads, 0.0f);
        Vec2* positions = call->AllocPositions(c.vertices);
        for (uint32_t i = 0; i < c.vertices; ++i)
            positions[i] = Vec2(float(i), float(i));
        m_queue.Flush();
        EXPECT_EQ(Platform::GetDrawStats().lastVertices, c.drawn) << c.vertices;
    }
}

TEST_F(RendererPixelTest, ClipRectangleLimitsTheQueueAndIsRestoredAfterwards)
{
    m_queue.SetClipRect({10, 8, 30, 20});
    AddQuads(m_materials.Get(1), {{0, 0, float(kViewWidth), float(kViewHeight), kGreen}});
    m_queue.Flush();
    EXPECT_EQ(ReadPixel(15, 12), kGreen);
    EXPECT_EQ(ReadPixel(29, 19), kGreen);
    EXPECT_EQ(ReadPixel(30, 12), kBlack);
    EXPECT_EQ(ReadPixel(15, 7), kBlack);
    EXPECT_EQ(ReadPixel(15, 20), kBlack);
    EXPECT_EQ(Platform::GetScissor(), 0u);

    // With clipping off again, the outer queue draws everywhere.
    DrawCallQueue outer;
    DrawCallQueue::SetCurrent(&outer);
    AddQuads(m_materials.Get(1), {{0, 0, float(kViewWidth), float(kViewHeight), kRed}});
    outer.Flush();
    EXPECT_EQ(ReadPixel(1, 1), kRed);
    EXPECT_EQ(Platform::GetDrawStats().calls, 2u) << "the frame's count takes in every queue's flush";
}

TEST_F(RendererPixelTest, ScissorClampsToTheViewAndSwitchesOffWhenEmpty)
{
    Platform::SetScissor(-10, -10, kViewWidth + 10, kViewHeight + 10);
    EXPECT_EQ(Platform::GetScissor(), uint64_t(kViewWidth) << 32 | uint64_t(kViewHeight) << 48);
    Platform::SetScissor(0, 0, 0, 0);
    EXPECT_EQ(Platform::GetScissor(), 0u);
    GLboolean on = GL_TRUE;
    glGetBooleanv(GL_SCISSOR_TEST, &on);
    EXPECT_EQ(on, GL_FALSE);
}

TEST_F(RendererPixelTest, NestedQueueDrawsInPlaceUnderItsOwnClip)
{
    DrawCallQueue inner;
    inner.SetClipRect({0, 0, 16, 16});
    AddQuads(m_materials.Get(1), {{0, 0, float(kViewWidth), float(kViewHeight), kRed}});
    DrawCall* nested = DrawCall::Add();
    nested->InitNested(&inner, &m_queue, 0.0f);
    DrawCallQueue::SetCurrent(&inner);
    AddQuads(m_materials.Get(1), {{0, 0, float(kViewWidth), float(kViewHeight), kBlue}});
    DrawCallQueue::SetCurrent(&m_queue);
    AddQuads(m_materials.Get(1), {{40, 0, float(kViewWidth), float(kViewHeight), kGreen}});
    m_queue.Flush();
    EXPECT_EQ(ReadPixel(8, 8), kBlue);
    EXPECT_EQ(ReadPixel(20, 8), kRed);
    EXPECT_EQ(ReadPixel(50, 8), kGreen);
}

TEST_F(RendererPixelTest, TranslucentShapesBlendOverTheFrame)
{
    AddQuads(m_materials.Get(1), {{0, 0, 32, 32, Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(128))}});
    m_queue.Flush();
    const Colour grey = ReadPixel(8, 8);
    EXPECT_NEAR(grey.r, 128, 2);
    EXPECT_NEAR(grey.g, 128, 2);
}

TEST_F(RendererPixelTest, TextureNotUploadedDrawsNothing)
{
    Texture texture;
    AddQuads(texture.GetMaterial(1), {{0, 0, 32, 32, kRed}});
    m_queue.Flush();
    EXPECT_EQ(Platform::GetDrawStats().draws, 0u);
    EXPECT_EQ(ReadPixel(8, 8), kBlack);
}

TEST_F(RendererPixelTest, PremultipliedTextureBlendsWithOneAndAnUntexturedCallKeepsIt)
{
    Texture texture;
    const uint8_t halfRed[4] = {128, 0, 0, 128};
    texture.UploadRGBA(1, 1, halfRed);
    AddQuads(texture.GetMaterial(2), {{0, 0, 32, 32, Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255))}});
    AddQuads(m_materials.Get(1), {{32, 0, 64, 32, kGreen}});
    m_queue.Flush();
    const Colour premultiplied = ReadPixel(8, 8);
    EXPECT_NEAR(premultiplied.r, 128, 2);
    EXPECT_EQ(premultiplied.g, 0);
    EXPECT_EQ(ReadPixel(40, 8), kGreen);
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_ONE);
}

TEST_F(RendererPixelTest, OpaquePicturesInOpaqueColoursDrawUnblendedAndEverythingElseStillBlends)
{
    Texture opaque;
    const uint8_t white[4] = {255, 255, 255, 255};
    opaque.UploadRGBA(1, 1, white);
    Texture translucent;
    const uint8_t whiteThenHalf[8] = {255, 255, 255, 255, 255, 255, 255, 128};
    translucent.UploadRGBA(2, 1, whiteThenHalf);
    const Colour halfWhite(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(128));
    const Colour white255(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));
    const struct {
        Material* material;
        Colour colour;
        bool blended;
    } cases[] = {
        {opaque.GetMaterial(1), white255, false},
        {opaque.GetMaterial(1), halfWhite, true},
        {opaque.GetMaterial(3), white255, true}, // additive
        {translucent.GetMaterial(1), white255, true},
    };
    for (const auto& c : cases) {
        Platform::Clear(true, false);
        AddQuads(c.material, {{0, 0, 32, 32, c.colour}});
        m_queue.Flush();
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blended) << int(c.colour.a);
    }
    // A translucent shape after an unblended picture blends over it.
    Platform::Clear(true, false);
    AddQuads(opaque.GetMaterial(1), {{0, 0, 32, 32, white255}});
    AddQuads(m_materials.Get(1), {{32, 0, 64, 32, halfWhite}});
    m_queue.Flush();
    EXPECT_EQ(ReadPixel(8, 8), white255);
    EXPECT_NEAR(ReadPixel(40, 8).r, 128, 2);
}

// A quad whose colours are all clear is left out of the draw where its blend scales by alpha;
// under premultiplied blending its colour still adds, unless it is clear too.
TEST_F(RendererPixelTest, ClearQuadsAreLeftOutWhereTheyChangeNothing)
{
    Texture texture;
    const uint8_t white[4] = {255, 255, 255, 255};
    texture.UploadRGBA(1, 1, white);
    const Colour clearRed(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(0));
    const Colour clear(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0));
    const struct {
        const char* name;
        Material* material;
        Colour colour;
        uint32_t draws;
        Colour seen;
    } cases[] = {
        // The shape follows a straight-alpha picture, whose blend it keeps.
        {"straight alpha", texture.GetMaterial(1), clearRed, 0, kBlack},
        {"shape", m_materials.Get(1), clearRed, 0, kBlack},
        {"additive", texture.GetMaterial(Material::kModeAdditive), clearRed, 0, kBlack},
        {"premultiplied", texture.GetMaterial(2), clearRed, 1, kRed},
        {"premultiplied, clear", texture.GetMaterial(2), clear, 0, kBlack},
    };
    for (const auto& c : cases) {
        Platform::Clear(true, false);
        Platform::ResetDrawStats();
        AddQuads(c.material, {{0, 0, 16, 16, c.colour}});
        m_queue.Flush();
        EXPECT_EQ(Platform::GetDrawStats().draws, c.draws) << c.name;
        EXPECT_EQ(ReadPixel(8, 8), c.seen) << c.name;
    }
    // In a run, only the clear quad is left out.
    Platform::Clear(true, false);
    AddQuads(texture.GetMaterial(1), {{0, 0, 16, 16, clearRed}, {16, 0, 32, 16, kGreen}});
    m_queue.Flush();
    EXPECT_EQ(Platform::GetDrawStats().lastVertices, 6u);
    EXPECT_EQ(ReadPixel(24, 8), kGreen);
}

// Unblended texels laid one to one on whole pixels sample the nearest texel, which looks the
// same and costs a software rasteriser less; anything scaled, off the pixel grid or blended keeps
// filtering, and a run that mixes both draws each stretch in its order with its own filter.
TEST_F(RendererPixelTest, OnlyTexelsLaidOneToOneOnPixelsTakeTheNearestTexel)
{
    Texture texture;
    const uint8_t redGreen[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    texture.UploadRGBA(2, 1, redGreen);
    const Colour white(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));
    const auto isBlend = [](const Colour& _c) { return _c.r > 0 && _c.g > 0 && _c.r < 255 && _c.g < 255; };
    const struct {
        const char* name;
        float x0, x1;
        bool nearest;
    } cases[] = {
        {"one to one", 10, 12, true},
        {"mirrored", 12, 10, true},
        {"half a pixel off", 10.5f, 12.5f, false},
        {"twice the size", 10, 14, false},
    };
    for (const auto& c : cases) {
        Platform::Clear(true, false);
        AddQuads(texture.GetMaterial(1), {{c.x0, 0, c.x1, 1, white}});
        m_queue.Flush();
        EXPECT_EQ(texture.GetPlatformTexture()->nearest, c.nearest) << c.name;
        const Colour left = ReadPixel(int(c.x0 < c.x1 ? c.x0 : c.x1) + 1, 0);
        EXPECT_EQ(isBlend(left), !c.nearest) << c.name;
    }
    // Blended, it keeps filtering wherever it lies.
    AddQuads(texture.GetMaterial(1), {{10, 0, 12, 1, Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(128))}});
    m_queue.Flush();
    EXPECT_FALSE(texture.GetPlatformTexture()->nearest);
    // The scaled quad first, the one-to-one quad over part of it: two draws, in that order.
    Platform::Clear(true, false);
    Platform::ResetDrawStats();
    AddQuads(texture.GetMaterial(1), {{10, 0, 14, 1, white}, {12, 0, 14, 1, white}});
    m_queue.Flush();
    EXPECT_EQ(Platform::GetDrawStats().draws, 2u);
    EXPECT_TRUE(isBlend(ReadPixel(11, 0)));
    EXPECT_EQ(ReadPixel(12, 0), kRed);
    EXPECT_EQ(ReadPixel(13, 0), kGreen);
}

TEST_F(RendererPixelTest, IndexedTrianglesDrawTheirIndexList)
{
    DrawCall* call = DrawCall::Add();
    call->Init(m_materials.Get(1), DrawCall::kPrimitiveIndexedTriangles, 0.0f);
    Colour* colours = call->AllocColours(3);
    Vec2* positions = call->AllocPositions(3);
    Vec2* uvs = call->AllocUVs(3);
    const Vec2 corners[3] = {{0, 0}, {40, 0}, {0, 40}};
    for (int i = 0; i < 3; ++i) {
        positions[i] = corners[i];
        colours[i] = kGreen;
        uvs[i] = Vec2(0, 0);
    }
    const uint16_t indices[3] = {0, 1, 2};
    call->SetIndices(DrawCall::CopyIndices(indices, 3), 3);
    m_queue.Flush();
    EXPECT_EQ(ReadPixel(5, 5), kGreen);
    EXPECT_EQ(ReadPixel(35, 35), kBlack);
}

TEST_F(RendererPixelTest, QuadCallsOfOneMaterialJoinIntoOneDrawAndOthersBreakTheRun)
{
    Texture texture;
    const uint8_t white[4] = {255, 255, 255, 255};
    texture.UploadRGBA(1, 1, white);
    // Two plain calls, a textured one, two plain calls again: three runs.
    AddQuads(m_materials.Get(1), {{0, 0, 8, 8, kRed}});
    AddQuads(m_materials.Get(1), {{8, 0, 16, 8, kGreen}, {16, 0, 24, 8, kBlue}});
    AddQuads(texture.GetMaterial(1), {{24, 0, 32, 8, kRed}});
    AddQuads(m_materials.Get(1), {{32, 0, 40, 8, kGreen}});
    AddQuads(m_materials.Get(1), {{40, 0, 48, 8, kBlue}});
    m_queue.Flush();
    EXPECT_EQ(Platform::GetDrawStats().draws, 3u);
    EXPECT_EQ(Platform::GetDrawStats().calls, 5u);
    EXPECT_EQ(Platform::GetDrawStats().lastVertices, 12u);
    for (const auto& [x, colour] : {std::pair{4, kRed}, std::pair{12, kGreen}, std::pair{20, kBlue},
                                    std::pair{28, kRed}, std::pair{36, kGreen}, std::pair{44, kBlue}})
        EXPECT_EQ(ReadPixel(x, 4), colour) << x;
}

// A call joins an earlier run of its material across calls it does not overlap; where it
// overlaps one, it stays after it.
TEST_F(RendererPixelTest, QuadCallsJoinAcrossCallsTheyDoNotOverlapAndKeepTheirOrderWhereTheyDo)
{
    Texture first;
    Texture second;
    const uint8_t white[4] = {255, 255, 255, 255};
    first.UploadRGBA(1, 1, white);
    second.UploadRGBA(1, 1, white);
    struct Case {
        float secondX0;
        uint32_t draws;
        int probeX;
        Colour seen;
    };
    // The third call (blue, x 40-56) after a green one apart from it or under it.
    for (const Case& c : {Case{20, 2, 30, kGreen}, Case{20, 2, 48, kBlue}, Case{36, 3, 44, kBlue}}) {
        Platform::Clear(true, false);
        Platform::ResetDrawStats();
        AddQuads(first.GetMaterial(1), {{0, 0, 16, 16, kRed}});
        AddQuads(second.GetMaterial(1), {{c.secondX0, 0, c.secondX0 + 16, 16, kGreen}});
        AddQuads(first.GetMaterial(1), {{40, 0, 56, 16, kBlue}});
        m_queue.Flush();
        EXPECT_EQ(Platform::GetDrawStats().draws, c.draws) << c.secondX0;
        EXPECT_EQ(Platform::GetDrawStats().calls, 3u);
        EXPECT_EQ(ReadPixel(8, 8), kRed) << c.secondX0;
        EXPECT_EQ(ReadPixel(c.probeX, 8), c.seen) << c.secondX0;
    }
}

TEST_F(RendererPixelTest, AdditiveMaterialAddsToTheFrameInQuadDraws)
{
    Texture texture;
    const uint8_t grey[4] = {100, 100, 100, 255};
    texture.UploadRGBA(1, 1, grey);
    AddQuads(m_materials.Get(1), {{0, 0, 64, 48, Colour(uint8_t(100), uint8_t(0), uint8_t(0), uint8_t(255))}});
    AddQuads(texture.GetMaterial(Material::kModeAdditive), {{0, 0, 32, 48, Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255))}});
    AddQuads(texture.GetMaterial(1), {{32, 0, 64, 48, Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255))}});
    m_queue.Flush();
    const Colour added = ReadPixel(16, 24);
    EXPECT_NEAR(added.r, 200, 2);
    EXPECT_NEAR(added.g, 100, 2);
    const Colour covered = ReadPixel(48, 24);
    EXPECT_NEAR(covered.r, 100, 2);
    EXPECT_NEAR(covered.g, 100, 2);
}

// The draws of a frame follow one another in the vertex and index buffers, which start over
// when full: each draw must still read its own vertices and indices.
TEST_F(RendererPixelTest, DrawsReadTheirOwnVerticesWhileTheBuffersFillAndStartOver)
{
    // A draw of 8,192 quads fills the vertex buffer: all empty but the last.
    auto bigCall = [&](float _x, Colour _colour) {
        DrawCall* call = DrawCall::Add();
        call->Init(m_materials.Get(1), DrawCall::kPrimitiveQuads, 0.0f);
        constexpr uint32_t n = 4 * 8192;
        Colour* colours = call->AllocColours(n);
        Vec2* positions = call->AllocPositions(n);
        for (uint32_t i = 0; i < n; ++i) {
            const bool last = i >= n - 4;
            positions[i] = last ? Vec2(_x + float(i & 1) * 8, float(i >> 1 & 1) * 8) : Vec2(0, 0);
            colours[i] = _colour;
        }
        m_queue.Flush();
        DrawCall::ResetScratch();
    };
    // A triangle over (x, 20)-(x + 8, 28) and 2,043 indices of empty triangles after it.
    static const std::vector<uint16_t> indices = [] {
        std::vector<uint16_t> list(2046, 0);
        list[1] = 1;
        list[2] = 2;
        return list;
    }();
    auto triangle = [&](float _x, Colour _colour) {
        DrawCall* call = DrawCall::Add();
        call->Init(m_materials.Get(1), DrawCall::kPrimitiveIndexedTriangles, 0.0f);
        Colour* colours = call->AllocColours(3);
        Vec2* positions = call->AllocPositions(3);
        Vec2* uvs = call->AllocUVs(3);
        const Vec2 corners[3] = {{_x, 20}, {_x + 16, 20}, {_x, 36}};
        for (int i = 0; i < 3; ++i) {
            positions[i] = corners[i];
            colours[i] = _colour;
            uvs[i] = Vec2(0, 0);
        }
        call->SetIndices(indices.data(), uint32_t(indices.size()));
        m_queue.Flush();
        DrawCall::ResetScratch();
    };
    bigCall(0, kRed);
    triangle(0, kGreen);
    // Two calls joined into one draw start the vertex buffer over.
    AddQuads(m_materials.Get(1), {{56, 0, 64, 8, kGreen}});
    AddQuads(m_materials.Get(1), {{56, 8, 64, 16, kBlue}});
    m_queue.Flush();
    EXPECT_EQ(Platform::GetDrawStats().lastVertices, 12u);
    DrawCall::ResetScratch();
    bigCall(16, kBlue);
    // 33 lists of 2,046 indices overrun the index buffer once.
    for (int i = 0; i < 33; ++i)
        triangle(32, i % 2 == 0 ? kRed : kBlue);
    triangle(48, kGreen);
    EXPECT_EQ(ReadPixel(4, 4), kRed);
    EXPECT_EQ(ReadPixel(2, 22), kGreen);
    EXPECT_EQ(ReadPixel(20, 4), kBlue);
    EXPECT_EQ(ReadPixel(34, 22), kRed);
    EXPECT_EQ(ReadPixel(50, 22), kGreen);
    EXPECT_EQ(ReadPixel(60, 4), kGreen);
    EXPECT_EQ(ReadPixel(60, 12), kBlue);
    EXPECT_EQ(ReadPixel(12, 4), kBlack);
}

TEST_F(RendererPixelTest, EmptyFlushLeavesTheClipAlone)
{
    m_queue.SetClipRect({1, 1, 2, 2});
    m_queue.Flush();
    EXPECT_EQ(Platform::GetScissor(), 0u);
    EXPECT_EQ(Platform::GetDrawStats().draws, 0u);
}

} // namespace
} // namespace Kelvane::Engine

namespace Kelvane::Engine {
namespace {

// The plain paths: attributes set per draw instead of a vertex array object, no
// discard at present.
// Held frames (a window's): a frame draws only where its draws differ from the last one's, yet
// every frame shows all of its own draws, moved, uncovered or blended over. Drawn over the last
// frame in the view where its present keeps it, and in a target of their own where it may not.
TEST_F(RendererPixelTest, HeldFramesRedrawOnlyWhereTheirDrawsChanged)
{
    Host::GLView* shared = Testing::GetHeadlessView();
    ASSERT_TRUE(shared->KeepsFrame());
    Host::ViewConfig config;
    config.headless = true;
    config.width = Testing::kViewWidth;
    config.height = Testing::kViewHeight;
    config.useKeptFrame = false;
    std::string error;
    const std::unique_ptr<Host::GLView> discarding = Host::GLView::Create(config, error);
    ASSERT_NE(discarding, nullptr) << error;
    ASSERT_FALSE(discarding->KeepsFrame());
    struct Release {
        Host::GLView* shared;
        ~Release()
        {
            Platform::ShutdownGraphics();
            shared->MakeCurrent();
            Platform::SetGLView(shared);
            Platform::InitialiseGraphics();
        }
    } release{shared};

    for (Host::GLView* view : {shared, discarding.get()}) {
        SCOPED_TRACE(view->KeepsFrame() ? "drawn in the view" : "drawn in a target");
        Platform::ShutdownGraphics();
        view->MakeCurrent();
        Platform::SetGLView(view);
        ASSERT_EQ(Platform::InitialiseGraphics(), view);
        Platform::SetHoldsFrames(true);
        const Colour halfBlue(uint8_t(0), uint8_t(0), uint8_t(255), uint8_t(128));
        Texture picture;
        const uint8_t red[4] = {255, 0, 0, 255};
        picture.UploadRGBA(1, 1, red);
        // A red square, a green bar at _greenX, a translucent band across both and a picture.
        const auto draw = [&](float _greenX) {
            Platform::BeginFrame();
            Platform::Clear(true, false);
            AddQuads(m_materials.Get(1), {{4, 4, 20, 20, kRed}, {_greenX, 10, _greenX + 10, 40, kGreen}});
            AddQuads(m_materials.Get(1), {{0, 30, 64, 34, halfBlue}});
            AddQuads(picture.GetMaterial(1), {{56, 0, 64, 8, Colour::White()}});
            m_queue.Flush();
            DrawCall::ResetScratch();
        };
        const auto frame = [&](float _greenX) {
            draw(_greenX);
            view->RequestCapture();
            Platform::Present();
            Host::Image image;
            EXPECT_TRUE(view->TakeCapture(image));
            return image;
        };
        const auto at = [](const Host::Image& _image, int _x, int _y) {
            const uint8_t* p = _image.PixelAt(_x, _y);
            return Colour(p[0], p[1], p[2], uint8_t(255));
        };

        const Host::Image first = frame(30);
        EXPECT_EQ(at(first, 10, 10), kRed);
        EXPECT_EQ(at(first, 60, 4), kRed);
        EXPECT_EQ(at(first, 35, 20), kGreen);
        EXPECT_EQ(at(first, 50, 20), kBlack);
        const Colour bandOverGreen = at(first, 35, 32);
        const Colour bandOverBlack = at(first, 50, 32);
        EXPECT_NE(bandOverGreen, bandOverBlack);

        const Host::Image moved = frame(46);
        EXPECT_EQ(at(moved, 10, 10), kRed);
        EXPECT_EQ(at(moved, 50, 20), kGreen);
        EXPECT_EQ(at(moved, 35, 20), kBlack) << "the bar's old place is drawn again";
        EXPECT_EQ(at(moved, 50, 32), bandOverGreen);
        EXPECT_EQ(at(moved, 35, 32), bandOverBlack);

        // The same draws again: none is drawn; a target is copied to the view (a blit, or one
        // drawn quad before OpenGL ES 3).
        const Host::Image still = frame(46);
        EXPECT_LE(Platform::GetDrawStats().vertices, view->KeepsFrame() ? 0u : 6u);
        EXPECT_EQ(still.rgba, moved.rgba);

        const Host::Image back = frame(30);
        EXPECT_EQ(back.rgba, first.rgba);

        // Where the view keeps the frame, only the changed pixels reach the window: none for a
        // still frame, the bar's two places for a moved one. A target is shown whole.
        const auto presented = [&](float _greenX) {
            const std::uint64_t before = view->GetPresentedPixels();
            draw(_greenX);
            Platform::Present();
            return view->GetPresentedPixels() - before;
        };
        const std::uint64_t whole = std::uint64_t(view->GetWidth()) * std::uint64_t(view->GetHeight());
        EXPECT_EQ(presented(30), view->KeepsFrame() ? 0u : whole);
        const std::uint64_t moved30To46 = presented(46);
        if (view->KeepsFrame()) {
            EXPECT_GT(moved30To46, 0u);
            EXPECT_LT(moved30To46, whole / 3) << "more than round the bar's old and new places";
        } else {
            EXPECT_EQ(moved30To46, whole);
        }

        // The same draws of a picture uploaded again show the new picture.
        const uint8_t green[4] = {0, 255, 0, 255};
        picture.UploadRGBA(1, 1, green);
        EXPECT_EQ(at(frame(30), 60, 4), kGreen);
    }
}

// The renderer holds each frame's draws for one case, to present only what changed.
struct HoldingFrames {
    HoldingFrames() { Platform::SetHoldsFrames(true); }
    ~HoldingFrames() { Platform::SetHoldsFrames(false); }
    HoldingFrames(const HoldingFrames&) = delete;
    HoldingFrames& operator=(const HoldingFrames&) = delete;
};

// What a held frame presents: a clear quad that covers the view draws nothing, so it never
// counts as changed, though its blend follows the pictures before it; damage over most of the
// view is presented as the box round it, not the whole view.
TEST_F(RendererPixelTest, HeldFramesPresentNoMoreThanTheBoxOfWhatChanged)
{
    Host::GLView* view = Testing::GetHeadlessView();
    ASSERT_TRUE(view->KeepsFrame());
    const HoldingFrames holding;
    Texture picture;
    const uint8_t white[4] = {255, 255, 255, 255};
    picture.UploadRGBA(1, 1, white);
    const Colour clear(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0));
    const auto presented = [&](int32_t _mode, Colour _bar, float _barBottom) {
        const std::uint64_t before = view->GetPresentedPixels();
        Platform::BeginFrame();
        Platform::Clear(true, false);
        AddQuads(m_materials.Get(1), {{0, 0, 64, _barBottom, _bar}});
        AddQuads(picture.GetMaterial(_mode), {{56, 40, 64, 48, kBlue}});
        AddQuads(m_materials.Get(1), {{0, 0, 64, 48, clear}});
        m_queue.Flush();
        DrawCall::ResetScratch();
        Platform::Present();
        return view->GetPresentedPixels() - before;
    };
    const std::uint64_t whole = std::uint64_t(kViewWidth) * std::uint64_t(kViewHeight);
    EXPECT_EQ(presented(1, kRed, 8), whole);
    EXPECT_EQ(presented(1, kRed, 8), 0u);
    // The picture drawn additive instead: only round it.
    EXPECT_LE(presented(Material::kModeAdditive, kRed, 8), 12u * 12u);
    EXPECT_EQ(ReadPixel(60, 44), kBlue);
    EXPECT_EQ(ReadPixel(30, 20), kBlack);
    // A bar over five eighths of the view turns green: its rows, a row's rounding either side.
    const std::uint64_t bar = presented(Material::kModeAdditive, kGreen, 30);
    EXPECT_GE(bar, 64u * 30u);
    EXPECT_LE(bar, 64u * 32u);
    EXPECT_EQ(ReadPixel(30, 20), kGreen);
    EXPECT_EQ(ReadPixel(30, 40), kBlack);
    EXPECT_EQ(ReadPixel(60, 44), kBlue);

    // Under an opaque picture over all the view, nothing before it is drawn again where a
    // square moved across the view: the pass over its old place draws the picture, over its new
    // one the picture and the square.
    const auto covered = [&](float _x, float _y) {
        Platform::BeginFrame();
        Platform::Clear(true, false);
        AddQuads(m_materials.Get(1), {{0, 0, 64, 48, kRed}});
        AddQuads(picture.GetMaterial(1), {{0, 0, 64, 48, Colour::White()}});
        AddQuads(m_materials.Get(1), {{_x, _y, _x + 8, _y + 8, kGreen}});
        m_queue.Flush();
        DrawCall::ResetScratch();
        Platform::Present();
    };
    covered(4, 4);
    covered(4, 4);
    covered(52, 36);
    EXPECT_EQ(Platform::GetDrawStats().draws, 3u);
    EXPECT_EQ(ReadPixel(56, 40), kGreen);
    EXPECT_EQ(ReadPixel(8, 8), Colour::White());
    EXPECT_EQ(ReadPixel(30, 10), Colour::White());
}

// A pass over a moved shape leaves out the pictures outside it, yet the shape blends as the
// picture before it chose, as in a whole frame: here premultiplied, where the frame before
// ended on straight alpha.
TEST_F(RendererPixelTest, HeldFramesDrawShapesWithTheBlendOfAPictureLeftOutOfThePass)
{
    ASSERT_TRUE(Testing::GetHeadlessView()->KeepsFrame());
    const HoldingFrames holding;
    Texture picture;
    const uint8_t white[4] = {255, 255, 255, 255};
    picture.UploadRGBA(1, 1, white);
    const auto frame = [&](float _x) {
        Platform::BeginFrame();
        Platform::Clear(true, false);
        AddQuads(picture.GetMaterial(Material::kModePremultiplied), {{0, 0, 4, 4, Colour::White()}});
        AddQuads(m_materials.Get(1),
                 {{_x, 20, _x + 8, 28, Colour(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(128))}});
        AddQuads(picture.GetMaterial(1), {{60, 0, 64, 4, Colour::White()}});
        m_queue.Flush();
        DrawCall::ResetScratch();
        Platform::Present();
    };
    frame(10);
    const Colour whole = ReadPixel(14, 24);
    EXPECT_EQ(whole, kRed) << "half red added in full under premultiplied blending";
    frame(40);
    EXPECT_EQ(Platform::GetDrawStats().draws, 1u) << "only the shape is drawn again";
    EXPECT_EQ(ReadPixel(44, 24), whole);
    EXPECT_EQ(ReadPixel(14, 24), kBlack);
}

// A picture with transparent texels still hides what is under the part drawn from its opaque
// ones: a square moving there is no damage, until it leaves that part or the picture's texels
// or colour there let it show.
TEST_F(RendererPixelTest, HeldFramesPresentNothingThatAnOpaquePartOfAPictureHides)
{
    Host::GLView* view = Testing::GetHeadlessView();
    ASSERT_TRUE(view->KeepsFrame());
    const HoldingFrames holding;
    // 16 x 16 texels: the left twelve columns opaque white, the rest transparent.
    std::vector<uint8_t> texels(16 * 16 * 4, 0);
    for (size_t y = 0; y < 16; ++y)
        std::fill_n(texels.begin() + std::ptrdiff_t(y * 16 * 4), 12 * 4, uint8_t(255));
    Texture panel;
    panel.UploadRGBA(16, 16, texels.data());
    const Colour almostOpaque(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(254));
    const auto presented = [&](float _squareX, const Rect& _panel) {
        const std::uint64_t before = view->GetPresentedPixels();
        Platform::BeginFrame();
        Platform::Clear(true, false);
        AddQuads(m_materials.Get(1), {{_squareX, 20, _squareX + 8, 28, kRed}});
        AddQuads(panel.GetMaterial(1), {_panel});
        m_queue.Flush();
        DrawCall::ResetScratch();
        Platform::Present();
        return view->GetPresentedPixels() - before;
    };
    const Rect opaquePart{8, 8, 56, 40, Colour::White(), 0.25f, 0.25f, 0.375f, 0.5f};
    struct Case {
        const char* what;
        Rect panel;
        bool hides;
    };
    const Case cases[] = {
        {"the opaque texels in opaque colours", opaquePart, true},
        {"texels filtering reads from the transparent columns",
         {8, 8, 56, 40, Colour::White(), 0.5f, 0.25f, 0.7f, 0.5f},
         false},
        {"a colour not quite opaque", {8, 8, 56, 40, almostOpaque, 0.25f, 0.25f, 0.375f, 0.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presented(20, c.panel);
        EXPECT_EQ(presented(20, c.panel), 0u);
        const std::uint64_t moved = presented(28, c.panel);
        if (c.hides)
            EXPECT_EQ(moved, 0u);
        else
            EXPECT_GT(moved, 0u);
    }
    // Out from under it, the square is damage; so is the picture where it moves.
    presented(28, opaquePart);
    EXPECT_GT(presented(0, opaquePart), 0u);
    EXPECT_EQ(ReadPixel(2, 24), kRed);
    presented(20, opaquePart);
    Rect shifted = opaquePart;
    shifted.x0 = 30;
    EXPECT_GT(presented(20, shifted), 0u);
    EXPECT_EQ(ReadPixel(22, 24), kRed);
    EXPECT_EQ(ReadPixel(40, 24), Colour::White());
}

// Changes are joined into one rectangle only where its box adds fewer pixels than another pass
// costs, so a small change far from a large one keeps its own; rectangles share pixels only
// under a clear of the whole view, where each pass draws its pixels anew. Every changed pixel
// lies in a rectangle.
TEST_F(RendererPixelTest, DamageJoinsChangesOnlyWhereOneBoxCostsLessThanAnotherPass)
{
    constexpr int32_t kWidth = 640;
    constexpr int32_t kHeight = 480;
    using Quads = std::vector<Rect>;
    const auto hold = [&](Platform::HeldFrame& _frame, bool _clears, const Quads& _quads) {
        _frame.Reset(kWidth, kHeight);
        if (_clears)
            _frame.AddClear(kBlack, 0);
        for (const Rect& quad : _quads) {
            DrawCall* call = AddQuads(m_materials.Get(1), {quad});
            _frame.AddCalls(Platform::HeldFrame::Kind::Quads, &call, 1, Platform::HeldState{}, 0, true);
        }
    };
    const auto inAny = [](const std::vector<Platform::PixelRect>& _rects, int32_t _x, int32_t _y) {
        return std::any_of(_rects.begin(), _rects.end(), [&](const Platform::PixelRect& _r) {
            return _x >= _r.x0 && _x < _r.x1 && _y >= _r.y0 && _y < _r.y1;
        });
    };
    Quads grid;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 6; ++column)
            grid.push_back(
                {float(20 + column * 100), float(20 + row * 90), float(30 + column * 100), float(30 + row * 90), kRed});
    Quads greenGrid = grid;
    for (Rect& quad : greenGrid)
        quad.colour = kGreen;
    struct Case {
        const char* what;
        bool clears;
        Quads before, after;
        size_t fewestRects, mostRects;
        bool overlap;
    };
    const Case cases[] = {
        {"two squares moved far apart",
         true,
         {{10, 10, 30, 30, kRed}, {400, 300, 420, 320, kRed}},
         {{12, 10, 32, 30, kRed}, {402, 300, 422, 320, kRed}},
         2,
         2,
         false},
        {"two squares a few pixels apart",
         true,
         {{10, 10, 50, 50, kRed}, {54, 10, 94, 50, kRed}},
         {{10, 10, 50, 50, kGreen}, {54, 10, 94, 50, kGreen}},
         1,
         1,
         false},
        {"a large change and a small one far from it",
         true,
         {{0, 0, 640, 300, kRed}, {600, 440, 610, 450, kRed}},
         {{0, 0, 640, 300, kGreen}, {600, 440, 610, 450, kGreen}},
         2,
         2,
         false},
        {"a cross under a clear of the whole view",
         true,
         {{0, 200, 640, 210, kRed}, {300, 0, 310, 480, kRed}},
         {{0, 200, 640, 210, kGreen}, {300, 0, 310, 480, kGreen}},
         2,
         2,
         true},
        {"a cross over the last frame",
         false,
         {{0, 200, 640, 210, kRed}, {300, 0, 310, 480, kRed}},
         {{0, 200, 640, 210, kGreen}, {300, 0, 310, 480, kGreen}},
         1,
         1,
         false},
        {"thirty changes far apart", true, grid, greenGrid, 2, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::HeldFrame before, after;
        hold(before, c.clears, c.before);
        hold(after, c.clears, c.after);
        const std::vector<Platform::PixelRect> damage = after.DamageSince(before);
        EXPECT_GE(damage.size(), c.fewestRects);
        EXPECT_LE(damage.size(), c.mostRects);
        bool overlap = false;
        for (size_t a = 0; a < damage.size(); ++a)
            for (size_t b = a + 1; b < damage.size(); ++b)
                overlap = overlap || damage[a].Overlaps(damage[b]);
        EXPECT_EQ(overlap, c.overlap);
        for (const Quads* quads : {&c.before, &c.after})
            for (const Rect& quad : *quads)
                for (auto y = int32_t(quad.y0); y < int32_t(quad.y1); ++y)
                    for (auto x = int32_t(quad.x0); x < int32_t(quad.x1); ++x)
                        ASSERT_TRUE(inAny(damage, x, y)) << x << ", " << y;
        DrawCall::ResetScratch();
    }
}

// A start-up screen may flush before the first frame begins: the uniforms that draw sets must
// still reach the program, or the frames after it sample the picture's first row only.
TEST_F(RendererPixelTest, ADrawBeforeTheFirstFrameLeavesLaterFramesWhole)
{
    Platform::ShutdownGraphics();
    ASSERT_NE(Platform::InitialiseGraphics(), nullptr);
    Texture picture;
    const uint8_t rows[8] = {255, 0, 0, 255, 0, 255, 0, 255}; // red above green
    picture.UploadRGBA(1, 2, rows);
    AddQuads(picture.GetMaterial(1), {{0, 0, 8, 8, Colour::White()}});
    m_queue.Flush();
    DrawCall::ResetScratch();

    Platform::BeginFrame();
    Platform::Clear(true, false);
    AddQuads(picture.GetMaterial(1), {{0, 0, 16, 32, Colour::White()}});
    m_queue.Flush();
    EXPECT_EQ(ReadPixel(8, 2), kRed);
    EXPECT_EQ(ReadPixel(8, 29), kGreen);
}

TEST(RendererFallbackTest, DrawsTheSameWithoutTheExtensions)
{
    Host::GLView* shared = Testing::GetHeadlessView();
    ASSERT_NE(shared, nullptr) << "no offscreen GL context on this machine";
    Host::ViewConfig config;
    config.headless = true;
    config.width = Testing::kViewWidth;
    config.height = Testing::kViewHeight;
    config.disabledExtensions = Host::GLExtensions::kVertexArrayObject | Host::GLExtensions::kMapBuffer
                                | Host::GLExtensions::kDiscardFramebuffer;
    std::string error;
    std::unique_ptr<Host::GLView> plain = Host::GLView::Create(config, error);
    ASSERT_NE(plain, nullptr) << error;
    Platform::ShutdownGraphics();
    Platform::SetGLView(plain.get());
    ASSERT_EQ(Platform::InitialiseGraphics(), plain.get());

    DrawCallQueue queue;
    DrawCallQueue::SetCurrent(&queue);
    const MaterialTable materials;
    Platform::SetClearColour(kBlack);
    Platform::BeginFrame();
    Platform::Clear(true, false);
    DrawCall* call = DrawCall::Add();
    call->Init(materials.Get(1), DrawCall::kPrimitiveQuads, 0.0f);
    Colour* colours = call->AllocColours(8);
    Vec2* positions = call->AllocPositions(8);
    const Vec2 corners[8] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}, {20, 20}, {30, 20}, {20, 30}, {30, 30}};
    for (int i = 0; i < 8; ++i) {
        positions[i] = corners[i];
        colours[i] = i < 4 ? kRed : kGreen;
    }
    queue.Flush();
    EXPECT_EQ(ReadPixel(5, 5), kRed);
    EXPECT_EQ(ReadPixel(25, 25), kGreen);
    EXPECT_EQ(ReadPixel(15, 15), kBlack);
    Platform::Present();
    DrawCall::ResetScratch();
    DrawCallQueue::SetCurrent(nullptr);

    Platform::ShutdownGraphics();
    plain.reset();
    shared->MakeCurrent();
    Platform::SetGLView(shared);
    Platform::InitialiseGraphics();
}

} // namespace
} // namespace Kelvane::Engine
