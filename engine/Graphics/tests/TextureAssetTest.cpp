/*
 * Checks how textures and atlas regions are read from blobs, packs, picture files and encoded
 * bytes, and what reaches GL from them. Most tests build their input with the content tools, hand
 * it to an AssetManager or to Texture, then look at the object or read pixels back from an
 * offscreen view. Those that draw make a local DrawCallQueue current, fill quads, flush it and
 * clear the current queue before it goes out of scope. The asset scale and the texture path prefix
 * are static state, so a pack's file name is made only after the scale is chosen, and the prefix
 * is reset around each test.
 */
#include "engine/Collections/ByteArray.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureImplOpenGL.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Graphics/TextureRowScale.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Serialisation/AssetManager.h"
#include "tools/content/AtlasPacker.h"
#include "tools/content/ByteWriter.h"
#include "tools/content/ImageFiles.h"
#include "tools/content/TextureBlobs.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

namespace Kelvane::Engine {
namespace {

using Testing::TempFolders;
using Tools::Image;
using Tools::RegionRecord;

// A whole blob: tag, size word, payload.
std::vector<uint8_t> Blob(uint32_t _tag, const std::vector<uint8_t>& _payload)
{
    Tools::ByteWriter out;
    out.WriteU32(_tag);
    // The size word counts the tag and itself as well as the payload, hence the 8.
    out.WriteU32(uint32_t(8 + _payload.size()));
    out.WriteBytes(_payload);
    return out.TakeBytes();
}

// A picture of one opaque colour, four bytes a pixel. With no clear border there is nothing for
// the atlas packer to trim, and a sample taken anywhere inside it gives the same colour.
Image Solid(uint32_t _w, uint32_t _h, uint8_t _r, uint8_t _g, uint8_t _b)
{
    Image image(_w, _h, 4);
    for (uint32_t y = 0; y < _h; ++y) {
        for (uint32_t x = 0; x < _w; ++x) {
            uint8_t* p = image.At(x, y);
            p[0] = _r;
            p[1] = _g;
            p[2] = _b;
            p[3] = 255;
        }
    }
    return image;
}

ByteArray ToByteArray(const std::vector<uint8_t>& _bytes)
{
    ByteArray array;
    for (uint8_t byte : _bytes)
        array.Add(byte);
    return array;
}

// Gives each test a GL context, its own temporary folders and a fresh asset manager. The manager
// is declared after the folders, so it is destroyed before them.
class TextureAssetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can count on a
        // current context.
        ASSERT_NE(Testing::GetHeadlessView(), nullptr) << "no offscreen GL context on this machine";
        m_folders = std::make_unique<TempFolders>();
        Texture::SetPathPrefix(String());
    }
    // The prefix outlives the fixture, so a test that sets one must not leave it to the next.
    void TearDown() override { Texture::SetPathPrefix(String()); }

    // The caller owns the object that comes back, or gets null when the blob is refused. Tests
    // hold it in a unique_ptr, while objects got through GetAsset stay with the manager and are
    // not deleted here.
    Object* Create(const std::vector<uint8_t>& _blob) { return m_manager.CreateFromBlob(_blob.data(), uint32_t(_blob.size())); }

    std::unique_ptr<TempFolders> m_folders;
    AssetManager m_manager;
};

TEST_F(TextureAssetTest, PackOfAnAtlasGivesUploadedTextureAndRegions)
{
    Tools::AtlasPacker packer;
    // Only the alpha of columns 4 to 9 and rows 5 to 24 is set, so of the 20 by 30 picture the
    // packer keeps a part 6 wide and 20 high, 4 from the left. The region checks below rest on
    // these numbers.
    Image trimmed(20, 30, 4);
    for (uint32_t y = 5; y < 25; ++y) {
        for (uint32_t x = 4; x < 10; ++x)
            trimmed.At(x, y)[3] = 255;
    }
    packer.Add(0x501, Solid(24, 8, 255, 0, 0));
    packer.Add(0x502, trimmed);
    Tools::AtlasPacker::Packed packed;
    std::string error;
    ASSERT_TRUE(packer.Pack(0x500, packed, error)) << error;
    Tools::PackWriter writer;
    Tools::AtlasPacker::AddToPack(writer, 0x500, packed);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Build(bytes, error));
    // The scale must be chosen before the name is made: LoadPackfile is given only "atlas", and
    // the file it finds carries the scale as a suffix.
    AssetManager::ChooseAssetScale(640);
    const std::string name = "atlas_x" + std::to_string(AssetManager::GetAssetScale()) + ".pack";
    TempFolders::Put(m_folders->Documents() / name, std::string(bytes.begin(), bytes.end()));

    m_manager.LoadPackfile("atlas");
    auto* texture = static_cast<Texture*>(m_manager.GetAsset(0x500));
    // The cast above checks nothing, so the type is asserted before any Texture method is called.
    ASSERT_TRUE(IsInstanceOf<Texture>(texture));
    EXPECT_EQ(texture->GetInfo().GetWidth(), packed.atlas.width);
    EXPECT_EQ(texture->GetInfo().GetFormat(), 5u);
    EXPECT_EQ(texture->GetOrigin(), uint32_t(Texture::kOriginBlob));
    EXPECT_NE(texture->GetPlatformTexture(), nullptr);
    EXPECT_EQ(texture->GetPixels(), nullptr) << "blob pixels are not kept";
    EXPECT_EQ(texture->GetMaterial(3)->GetTexture(), texture);

    auto* region = static_cast<TextureRegion*>(m_manager.GetAsset(0x502));
    ASSERT_TRUE(IsInstanceOf<TextureRegion>(region));
    // The kept part lies on its side in the page. Its width and height stay those of the upright
    // picture, 6 and 20, while the span across the page is the 20 of its height.
    EXPECT_TRUE(region->m_rotated);
    EXPECT_EQ(region->m_offsetX, 4);
    EXPECT_EQ(region->m_width, 6);
    EXPECT_EQ(region->m_height, 20);
    EXPECT_EQ(region->GetTexelRight() - region->m_x, 20);
    EXPECT_EQ(region->GetTexture(), texture);
}

// A page in a mapped pack goes to the driver when first drawn, and that draw shows it: the
// pack's file is kept for it meanwhile, and its materials stay the ones the draws hold. A page
// never drawn before its pack goes costs nothing.
TEST_F(TextureAssetTest, PackPageUploadsAtItsFirstDraw)
{
    Tools::PackWriter writer;
    Tools::AtlasPacker::Packed packed;
    std::string error;
    // Two pages of the same make go into one pack: 0x700 is drawn below, 0x710 never is. The
    // packed record is reused, so after the loop it describes the second page, whose single
    // picture is laid out just as the first one's.
    for (const uint32_t id : {0x700u, 0x710u}) {
        Tools::AtlasPacker packer;
        packer.Add(id + 1, Solid(8, 8, 200, 30, 90));
        ASSERT_TRUE(packer.Pack(id, packed, error)) << error;
        Tools::AtlasPacker::AddToPack(writer, id, packed);
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Build(bytes, error)) << error;
    AssetManager::ChooseAssetScale(640);
    const std::string file = "pages_x" + std::to_string(AssetManager::GetAssetScale()) + ".pack";
    TempFolders::Put(m_folders->Documents() / file, std::string(bytes.begin(), bytes.end()));
    m_manager.LoadPackfile("pages");
    // The file may go: the kept mapping still reads.
    std::filesystem::remove(m_folders->Documents() / file);

    auto* texture = static_cast<Texture*>(m_manager.GetAsset(0x700));
    ASSERT_TRUE(IsInstanceOf<Texture>(texture));
    const auto* platform = static_cast<const Platform::TextureImplOpenGL*>(texture->GetImpl());
    EXPECT_FALSE(platform->IsUploaded()) << "not drawn yet";
    // Taken before the upload, so that the later comparison shows the upload did not replace a
    // material that draw calls may already hold by pointer.
    Material* const material = texture->GetMaterial(1);

    DrawCallQueue queue;
    // Draw calls are added to the current queue, which here is a local object. It has to be unset
    // before the function returns, or the static pointer would outlive it.
    DrawCallQueue::SetCurrent(&queue);
    Platform::SetClearColour(Colour(uint8_t(20), uint8_t(40), uint8_t(60), uint8_t(255)));
    Platform::BeginFrame();
    Platform::Clear(true, false);
    DrawCall* call = DrawCall::Add();
    call->Init(material, DrawCall::kPrimitiveQuads, 0.0f);
    Vec2* positions = call->AllocPositions(4);
    Vec2* uvs = call->AllocUVs(4);
    Colour* colours = call->AllocColours(4);
    const Vec2 corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Every corner at the picture's middle: the quad takes its one colour.
    const RegionRecord& picture = packed.regions[0];
    // The picture is 8 by 8, so 4 texels in from its corner is its middle. Dividing by the page
    // size gives the 0 to 1 coordinate, and filtering there meets only the picture's own colour.
    const Vec2 middle((float(picture.x) + 4.0f) / float(packed.atlas.width),
                      (float(picture.y) + 4.0f) / float(packed.atlas.height));
    for (int k = 0; k < 4; ++k) {
        positions[k] = Vec2(corners[k].x * 16.0f, corners[k].y * 16.0f);
        uvs[k] = middle;
        // White leaves the texel as it is, so the pixel read back can be compared with 200, 30, 90
        // directly.
        colours[k] = Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));
    }
    call->SetIndices(DrawCall::GetQuadIndices(), 4);
    // The draw happens here and not when the call is filled in, so this is the step that must
    // bring the page to GL.
    queue.Flush();
    EXPECT_TRUE(platform->IsUploaded());
    EXPECT_EQ(texture->GetMaterial(1), material) << "the draws' materials are kept";
    // The quad covers 16 by 16 pixels from the corner, which puts (8, 8) well inside it.
    const Colour shown = Testing::ReadPixel(8, 8);
    EXPECT_EQ((std::array<int, 3>{shown.r, shown.g, shown.b}), (std::array<int, 3>{200, 30, 90}))
        << "the first draw shows the page";
    DrawCall::ResetScratch();
    DrawCallQueue::SetCurrent(nullptr);

    // Fetching the asset and asking for its platform object must not count as drawing it, and
    // neither must drawing the other page of the pack.
    EXPECT_FALSE(
        static_cast<const Platform::TextureImplOpenGL*>(static_cast<Texture*>(m_manager.GetAsset(0x710))->GetImpl())
            ->IsUploaded());
    m_manager.UnloadPackfile("pages", false);
    EXPECT_FALSE(m_manager.HasAsset(0x710));
}

// The shift is the number of doublings that bring a size to 4096 or past it. 256 needs 4 and lands
// on 4096; 300 also needs 4, since 3 give only 2400, and ends at 4800. A size already at 4096 or
// above, such as 5000, gets 0.
TEST_F(TextureAssetTest, UVShiftDoublesSizesUpTo4096)
{
    const std::pair<uint32_t, uint8_t> cases[] = {{256, 4}, {4096, 0}, {300, 4}, {1, 12}, {1024, 2}, {5000, 0}};
    for (const auto& [size, shift] : cases)
        EXPECT_EQ(Texture::ComputeUVShift(size), shift) << size;
}

TEST_F(TextureAssetTest, BlobFormatsUploadAsStored)
{
    // Format 0 (5-6-5) takes two bytes a pixel.
    std::vector<uint8_t> pixels(8 * 4 * 2, 0x5A);
    std::unique_ptr<Object> texture(Create(Blob(Tools::kTextureTag, Tools::MakeTexturePayload(0, 8, 4, pixels))));
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(static_cast<Texture*>(texture.get())->GetPlatformTexture(), nullptr);
    // 8 doubled 9 times is 4096.
    EXPECT_EQ(static_cast<Texture*>(texture.get())->GetUVShiftX(), 9);
}

// The texel at (x, y) as the texture holds it, read back through a framebuffer.
std::array<uint8_t, 4> ReadTexel(Texture& _texture, int _x, int _y)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    // Binds GL directly, so the binding is put back to 0 before returning; a later draw would
    // otherwise land in this framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture.GetPlatformTexture()->name, 0);
    // Stays all zero when the framebuffer is incomplete. The caller expects alpha 255, so a failed
    // read shows up as a mismatch and can't pass unnoticed.
    std::array<uint8_t, 4> texel{};
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        glReadPixels(_x, _y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return texel;
}

// Three-byte texels have no alpha of their own, so the value read back must be 255. Red, green and
// blue come from x, y and their sum, which makes a shifted row or column show as a wrong colour.
TEST_F(TextureAssetTest, RGBBlobUploadsEveryRowOpaque)
{
    // Tall and wide enough for the widening to take more than one band.
    constexpr uint16_t kWidth = 300;
    constexpr uint16_t kHeight = 300;
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 3];
            // The values wrap at 256, here and in the expected texel alike: at (299, 299) they are
            // 43, 43 and 598 - 512 = 86.
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x + y);
        }
    }
    std::unique_ptr<Object> object(Create(Blob(Tools::kTextureTag, Tools::MakeTexturePayload(1, kWidth, kHeight, pixels))));
    ASSERT_NE(object, nullptr);
    auto& texture = *static_cast<Texture*>(object.get());
    ASSERT_NE(texture.GetPlatformTexture(), nullptr);
    EXPECT_EQ(texture.GetInfo().GetFormat(), 1u);
    const std::pair<int, int> texels[] = {{0, 0}, {299, 0}, {17, 217}, {17, 218}, {150, 219}, {0, 299}, {299, 299}};
    for (const auto& [x, y] : texels) {
        const std::array<uint8_t, 4> expected = {uint8_t(x), uint8_t(y), uint8_t(x + y), 0xFF};
        EXPECT_EQ(ReadTexel(texture, x, y), expected) << x << "," << y;
    }
}

// Glyph pages are grey and alpha: drawn tinted, each coverage must give the pixel its white
// RGBA form gives, the clear texels between glyphs (grey 0) included.
TEST_F(TextureAssetTest, GreyAlphaBlobDrawsAsItsRGBAForm)
{
    // Six texels as pairs of grey and alpha: four white ones with alpha 0, 64, 200 and 255, then
    // two black ones with alpha 0 and 128.
    const std::vector<uint8_t> grey = {255, 0, 255, 64, 255, 200, 255, 255, 0, 0, 0, 128};
    std::vector<uint8_t> rgba;
    // Grey is repeated into red, green and blue and alpha is carried over, so the pair (255, 64)
    // becomes 255, 255, 255, 64.
    for (size_t i = 0; i < grey.size(); i += 2)
        rgba.insert(rgba.end(), {grey[i], grey[i], grey[i], grey[i + 1]});
    std::unique_ptr<Object> greyTexture(Create(Blob(Tools::kTextureTag, Tools::MakeTexturePayload(6, 6, 1, grey))));
    std::unique_ptr<Object> rgbaTexture(Create(Blob(Tools::kTextureTag, Tools::MakeTexturePayload(5, 6, 1, rgba))));
    ASSERT_NE(greyTexture, nullptr);
    ASSERT_NE(rgbaTexture, nullptr);
    ASSERT_NE(static_cast<Texture*>(greyTexture.get())->GetPlatformTexture(), nullptr);

    DrawCallQueue queue;
    DrawCallQueue::SetCurrent(&queue);
    Platform::SetClearColour(Colour(uint8_t(20), uint8_t(40), uint8_t(60), uint8_t(255)));
    Platform::BeginFrame();
    Platform::Clear(true, false);
    // Three different channel values, so that a tint applied to the wrong channel, or to alpha
    // alone, would change the result.
    const Colour tint(uint8_t(250), uint8_t(180), uint8_t(90), uint8_t(255));
    // The grey page on the top half of the view, the RGBA one below, each stretched across it.
    const std::pair<Object*, float> halves[] = {{greyTexture.get(), 0.0f}, {rgbaTexture.get(), 24.0f}};
    for (const auto& [object, top] : halves) {
        DrawCall* call = DrawCall::Add();
        call->Init(static_cast<Texture*>(object)->GetMaterial(1), DrawCall::kPrimitiveQuads, 0.0f);
        Vec2* positions = call->AllocPositions(4);
        Vec2* uvs = call->AllocUVs(4);
        Colour* colours = call->AllocColours(4);
        const Vec2 corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k) {
            // Each page is one texel row stretched over 24 pixel rows, so rows 12 and 36 read
            // below lie at the same place in their halves.
            positions[k] = Vec2(corners[k].x * Testing::kViewWidth, top + corners[k].y * 24.0f);
            uvs[k] = corners[k];
            colours[k] = tint;
        }
        call->SetIndices(DrawCall::GetQuadIndices(), 4);
    }
    queue.Flush();
    for (int x = 1; x < Testing::kViewWidth; x += 3)
        EXPECT_EQ(Testing::ReadPixel(x, 12), Testing::ReadPixel(x, 36)) << "column " << x;
    // Two halves left at the clear colour would also match each other. Pixel 2 lies by the fully
    // clear first texel and the middle column by nearly opaque ones, so they differ only if
    // something was drawn.
    EXPECT_NE(Testing::ReadPixel(Testing::kViewWidth / 2, 12), Testing::ReadPixel(2, 12)) << "the page drew";
    // Done after the flush, once nothing reads the positions, coordinates and colours allocated
    // for the calls.
    DrawCall::ResetScratch();
    DrawCallQueue::SetCurrent(nullptr);
}

// A page whose pictures fill its top rows stores only those: drawn, it must look as the same page
// stored whole, its clear rows clear.
TEST_F(TextureAssetTest, PageWithClearRowsBelowDrawsAsStoredWhole)
{
    constexpr uint16_t kWidth = 2;
    constexpr uint16_t kHeight = 8;
    std::vector<uint8_t> trimmed(size_t(kWidth) * kHeight * 4, 0);
    for (uint32_t y = 0; y < 5; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &trimmed[(size_t(y) * kWidth + x) * 4];
            // Rows 0 to 2 are red and rows 3 and 4 green, so a vertical stretch by the wrong
            // factor moves the border between the colours. Rows 5 to 7 stay clear.
            p[y < 3 ? 0 : 1] = 255;
            p[3] = 255;
        }
    }
    // One visible texel in the last row keeps every row of the other page.
    std::vector<uint8_t> whole = trimmed;
    // The last byte is the alpha of the last texel. It lies in row 7, so this page has no clear
    // rows to drop, while the other keeps its 5 coloured rows and one clear row.
    whole[whole.size() - 1] = 255;
    std::unique_ptr<Object> trimmedTexture(Create(Blob(Tools::kTextureTag, Tools::MakeTexturePayload(5, kWidth, kHeight, trimmed))));
    std::unique_ptr<Object> wholeTexture(Create(Blob(Tools::kTextureTag, Tools::MakeTexturePayload(5, kWidth, kHeight, whole))));
    ASSERT_NE(trimmedTexture, nullptr);
    ASSERT_NE(wholeTexture, nullptr);

    DrawCallQueue queue;
    DrawCallQueue::SetCurrent(&queue);
    const Colour clear(uint8_t(20), uint8_t(40), uint8_t(60), uint8_t(255));
    Platform::SetClearColour(clear);
    Platform::BeginFrame();
    Platform::Clear(true, false);
    // The trimmed page on the left half of the view, the whole one on the right, each stretched over it.
    constexpr float kHalf = Testing::kViewWidth / 2.0f;
    const std::pair<Object*, float> halves[] = {{trimmedTexture.get(), 0.0f}, {wholeTexture.get(), kHalf}};
    for (const auto& [object, left] : halves) {
        DrawCall* call = DrawCall::Add();
        call->Init(static_cast<Texture*>(object)->GetMaterial(1), DrawCall::kPrimitiveQuads, 0.0f);
        Vec2* positions = call->AllocPositions(4);
        Vec2* uvs = call->AllocUVs(4);
        const Vec2 corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k) {
            // Both quads use coordinates from 0 to 1 over the full 8 rows, although fewer are
            // stored for the trimmed page. The drawing has to make up for that, or its colours
            // would reach too far down.
            positions[k] = Vec2(left + corners[k].x * kHalf, corners[k].y * Testing::kViewHeight);
            uvs[k] = corners[k];
        }
        call->SetIndices(DrawCall::GetQuadIndices(), 4);
    }
    queue.Flush();
    // Six pixels a texel row: above 36 the filter reads no further than row 6, clear in both.
    for (int y = 1; y < 36; y += 2)
        EXPECT_EQ(Testing::ReadPixel(8, y), Testing::ReadPixel(8 + int(kHalf), y)) << "row " << y;
    // Pixel row 33 falls in texel row 5, since 33 / 6 is 5.5: the first clear row, and the one the
    // trimmed page keeps so that filtering fades to clear below the last colour.
    EXPECT_EQ(Testing::ReadPixel(8, 33), clear);
    EXPECT_NE(Testing::ReadPixel(8, 3), clear) << "the page drew";
    DrawCall::ResetScratch();
    DrawCallQueue::SetCurrent(nullptr);
}

// The stored rows end one below the last texel with any alpha, wherever it sits in its row (in
// the whole eight-byte words or the bytes after them); colour under zero alpha stores nothing.
TEST_F(TextureAssetTest, StoredRowsEndOneBelowTheLastTexelWithAlpha)
{
    // The widths decide where the visible alpha byte falls. With format 5 and width 4 a row is 16
    // bytes, and texel 1 has its alpha at byte 7, the end of the first word. With format 6 and
    // width 6 a row is 12 bytes, and texel 5 has it at byte 11, past the only whole word.
    constexpr uint16_t kHeight = 8;
    struct Case {
        uint8_t format; // 5 RGBA, 6 grey and alpha
        size_t texelBytes;
        uint16_t width;
        uint16_t x;
        uint16_t row;
    };
    const Case cases[] = {
        {5, 4, 4, 1, 2}, {5, 4, 3, 2, 4}, {5, 4, 3, 0, 0}, {5, 4, 2, 1, 7},
        {6, 2, 3, 1, 5}, {6, 2, 6, 5, 1}, {6, 2, 8, 3, 3}, {6, 2, 5, 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << ", width " << c.width << ", texel "
                                        << c.x << " of row " << c.row);
        std::vector<uint8_t> pixels(size_t(c.width) * kHeight * c.texelBytes, 0);
        // Full colour and no alpha in every row below the visible texel.
        for (uint16_t y = uint16_t(c.row + 1); y < kHeight; ++y)
            for (size_t i = 0; i + 1 < size_t(c.width) * c.texelBytes; i += c.texelBytes)
                std::fill_n(&pixels[size_t(y) * c.width * c.texelBytes + i], c.texelBytes - 1, uint8_t(255));
        // Alpha is the last byte of a texel in both formats. The least value above zero is used,
        // so a scan that asked for more than merely nonzero alpha would miss it.
        pixels[(size_t(c.row) * c.width + c.x) * c.texelBytes + c.texelBytes - 1] = 1;
        std::unique_ptr<Object> texture(Create(Blob(Tools::kTextureTag, Tools::MakeTexturePayload(c.format, c.width, kHeight, pixels))));
        ASSERT_NE(texture, nullptr);
        const Platform::TextureImplOpenGL* stored = static_cast<Texture*>(texture.get())->GetPlatformTexture();
        ASSERT_NE(stored, nullptr);
        // The last visible row, the rows above it and one clear row make row + 2, never more than
        // the page has. Row 2 gives 4 of 8 rows and a scale of 2; row 7 gives all 8 and a scale of
        // 1.
        const float rows = float(std::min<int>(kHeight, c.row + 2));
        EXPECT_FLOAT_EQ(Platform::GetTextureRowScale(stored->name), float(kHeight) / rows);
    }
}

// A page read from a pack stores the rows down to the lowest its regions reach, and the kept
// clear row: a texel no region shows further down is never read. Regions come after their page,
// as the packer writes them, and only the page's own count. A page read outside a pack is
// scanned whole.
TEST_F(TextureAssetTest, PageInAPackStoresTheRowsItsRegionsReach)
{
    constexpr uint16_t kWidth = 4;
    constexpr uint16_t kHeight = 16;
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4, 0);
    // Column 1 is visible in rows 0 to 2, and below that only one texel in row 12 is. A scan of
    // the whole page must find row 12, while one held to the regions must stop at row 2.
    for (uint32_t y = 0; y < 3; ++y)
        pixels[(size_t(y) * kWidth + 1) * 4 + 3] = 255;
    pixels[(size_t(12) * kWidth + 2) * 4 + 3] = 255;
    const std::vector<uint8_t> page = Tools::MakeTexturePayload(5, kWidth, kHeight, pixels);
    // Makes a region two texels wide whose bottom edge is _y + _height. Only the texture id and
    // the vertical extent matter to the stored rows here.
    const auto regionOf = [](uint32_t _texture, uint16_t _y, uint16_t _height) {
        RegionRecord region;
        region.textureId = _texture;
        region.y = _y;
        region.sourceWidth = region.width = 2;
        region.sourceHeight = region.height = _height;
        return Tools::MakeRegionPayload(region);
    };
    // Read from the mapped file: the page's region reaches row 3; another page's reaches row 14.
    Tools::PackWriter flat;
    flat.AddBlob(0x600, Tools::kTextureTag, page);
    flat.AddBlob(0x601, Tools::kRegionTag, regionOf(0x600, 0, 3));
    // If this region were counted for page 0x600, the scan would reach row 12 and 14 rows would be
    // stored in place of 4.
    flat.AddBlob(0x602, Tools::kRegionTag, regionOf(0x700, 0, 14));
    // A nested pack is read with its own blobs; its parent's page after it with the parent's.
    Tools::PackWriter inner;
    inner.AddBlob(0x610, Tools::kTextureTag, page);
    inner.AddBlob(0x611, Tools::kRegionTag, regionOf(0x610, 1, 2));
    Tools::PackWriter nesting;
    nesting.AddPack(0x620, inner);
    nesting.AddBlob(0x630, Tools::kTextureTag, page);
    // Covers rows 3 to 5, which are clear. The region only limits how far down the scan looks, so
    // the last visible row is still 2 and the page still stores 4 rows.
    nesting.AddBlob(0x631, Tools::kRegionTag, regionOf(0x630, 3, 3));
    AssetManager::ChooseAssetScale(640);
    const std::string scale = std::to_string(AssetManager::GetAssetScale());
    std::string error;
    for (const auto& [name, writer] : {std::pair{"flat", &flat}, std::pair{"nesting", &nesting}}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer->Build(bytes, error)) << error;
        TempFolders::Put(m_folders->Documents() / (std::string(name) + "_x" + scale + ".pack"),
                         std::string(bytes.begin(), bytes.end()));
        m_manager.LoadPackfile(name);
    }
    // Gives 0 for a missing object or platform texture. No expected scale is 0, so a page that
    // failed to load fails its check instead of being read through a null pointer.
    const auto rowScale = [](Object* _texture) {
        auto* texture = static_cast<Texture*>(_texture);
        return texture != nullptr && texture->GetPlatformTexture() != nullptr
                   ? Platform::GetTextureRowScale(texture->GetPlatformTexture()->name)
                   : 0.0f;
    };
    // Three visible rows and one clear row are stored out of 16, so the scale is 4.
    EXPECT_FLOAT_EQ(rowScale(m_manager.GetAsset(0x600)), 16.0f / 4.0f);
    const auto* nested = static_cast<const Packfile*>(m_manager.GetAsset(0x620));
    ASSERT_TRUE(IsInstanceOf<Packfile>(nested));
    // Must hold before entry 0 is read below; that entry is the page, added to the inner pack
    // ahead of its region.
    ASSERT_EQ(nested->GetAssets().GetCount(), 2u);
    EXPECT_FLOAT_EQ(rowScale(nested->GetAssets()[0].m_pObject), 16.0f / 4.0f) << "the nested pack's own region";
    EXPECT_FLOAT_EQ(rowScale(m_manager.GetAsset(0x630)), 16.0f / 4.0f) << "the parent's region reaches row 6";
    std::unique_ptr<Object> alone(Create(Blob(Tools::kTextureTag, page)));
    // With no regions to go by, the texel in row 12 counts, so 13 rows and one clear row are
    // stored.
    EXPECT_FLOAT_EQ(rowScale(alone.get()), 16.0f / 14.0f) << "outside a pack every row is looked at";
}

TEST_F(TextureAssetTest, NamedWebPFileLoadsThroughThePathPrefix)
{
    Image picture = Solid(16, 8, 10, 20, 30);
    // One clear pixel gives the picture an alpha channel to keep, in line with the format 5 its
    // blob states.
    picture.At(0, 0)[3] = 0;
    std::vector<uint8_t> webp;
    std::string error;
    ASSERT_TRUE(Tools::EncodeWebP(picture, webp, error));
    TempFolders::Put(m_folders->Documents() / "tex" / "wp" / "logo.webp", std::string(webp.begin(), webp.end()));
    // The prefix is joined to the name as it stands, so it has to end in a slash. The blob says
    // only "logo"; the folder and the .webp ending are added on loading, as the texture's name
    // below shows.
    Texture::SetPathPrefix("tex/wp/");

    std::unique_ptr<Object> object(Create(Blob(Tools::kTextureTag, Tools::MakeTextureFilePayload(5, 16, 8, "logo"))));
    ASSERT_NE(object, nullptr);
    auto* texture = static_cast<Texture*>(object.get());
    EXPECT_EQ(texture->GetName(), "tex/wp/logo.webp");
    EXPECT_EQ(texture->GetOrigin(), uint32_t(Texture::kOriginWebPFile));
    EXPECT_NE(texture->GetPlatformTexture(), nullptr);

    // The same file described with another size or format, or missing, is refused.
    for (const auto& payload : {Tools::MakeTextureFilePayload(5, 32, 8, "logo"),
                                Tools::MakeTextureFilePayload(1, 16, 8, "logo"),
                                Tools::MakeTextureFilePayload(5, 16, 8, "missing")})
        EXPECT_EQ(Create(Blob(Tools::kTextureTag, payload)), nullptr);
}

// Each case spoils one thing in a record that is otherwise well formed, so a refusal can be put
// down to that one thing. Null must come back before a half-read object could reach a caller.
TEST_F(TextureAssetTest, CorruptRecordsAreRefused)
{
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0xFF);
    std::vector<uint8_t> noNul = Tools::MakeTextureFilePayload(5, 4, 4, "abc");
    // The payload ends with the name's closing NUL. Overwriting it keeps the stated length right
    // but leaves the name without an end.
    noNul.back() = 'd';
    std::vector<uint8_t> longName = Tools::MakeTextureFilePayload(5, 4, 4, "abc");
    longName[6] = 200; // name length beyond the blob
    std::vector<uint8_t> shortPixels = Tools::MakeTexturePayload(5, 4, 4, pixels);
    // One byte short of the 64 that 4 by 4 texels of four bytes need.
    shortPixels.pop_back();

    RegionRecord good;
    good.sourceWidth = good.width = 10;
    good.sourceHeight = good.height = 10;
    RegionRecord empty = good;
    empty.width = 0;
    RegionRecord outside = good;
    // The kept part would span columns 3 to 12 of a source only 10 wide.
    outside.offsetX = 3;
    RegionRecord borders = good;
    // 6 and 6 make 12, more than the width of 10, which would leave the middle part a negative
    // width.
    borders.borderLeft = 6;
    borders.borderRight = 6;
    std::vector<uint8_t> shortRegion = Tools::MakeRegionPayload(good);
    shortRegion.pop_back();

    const uint32_t texture = Tools::kTextureTag;
    const uint32_t region = Tools::kRegionTag;
    const struct Case {
        const char* what;
        uint32_t tag;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"kind 3", texture, {3, 5, 4, 0, 4, 0}},
        {"format 7", texture, Tools::MakeTexturePayload(7, 4, 4, pixels)},
        {"zero width", texture, Tools::MakeTexturePayload(5, 0, 4, pixels)},
        {"pixels cut short", texture, shortPixels},
        {"description cut short", texture, {1, 5, 4}},
        {"name without NUL", texture, noNul},
        {"name past the blob", texture, longName},
        {"name leaving the folder", texture, Tools::MakeTextureFilePayload(5, 4, 4, "../../secret")},
        {"name with a scheme", texture, Tools::MakeTextureFilePayload(5, 4, 4, "ram://x")},
        {"region cut short", region, shortRegion},
        {"empty region", region, Tools::MakeRegionPayload(empty)},
        {"kept part outside", region, Tools::MakeRegionPayload(outside)},
        {"borders too wide", region, Tools::MakeRegionPayload(borders)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Create(Blob(c.tag, c.payload)), nullptr) << c.what;
    // The unchanged record must be read, or the region refusals above would prove nothing.
    std::unique_ptr<Object> fine(Create(Blob(Tools::kRegionTag, Tools::MakeRegionPayload(good))));
    EXPECT_NE(fine, nullptr);
}

// Every cut and every byte set to 0xFF in valid blobs: refused or read, never a crash.
TEST_F(TextureAssetTest, CutAndDamagedBlobsNeverCrash)
{
    RegionRecord region;
    region.textureId = 0x42;
    region.sourceWidth = region.width = 6;
    region.sourceHeight = region.height = 3;
    region.borderLeft = 1;
    const std::vector<std::vector<uint8_t>> blobs = {
        Blob(Tools::kTextureTag, Tools::MakeTexturePayload(Solid(3, 2, 1, 2, 3))),
        Blob(Tools::kTextureTag, Tools::MakeTextureFilePayload(5, 4, 4, "nothing")),
        Blob(Tools::kRegionTag, Tools::MakeRegionPayload(region)),
    };
    for (const std::vector<uint8_t>& blob : blobs) {
        // Starts at 0, so blobs without a whole tag or size word are tried too. The full length is
        // left out, because a cut blob must give null and a whole one need not.
        for (size_t length = 0; length < blob.size(); ++length) {
            // Cut blobs keep their stated size word: only the bytes given are read.
            std::unique_ptr<Object> object(m_manager.CreateFromBlob(blob.data(), uint32_t(length)));
            EXPECT_EQ(object, nullptr) << "cut at " << length;
        }
        // Starts after the tag and the size word, so the reader for the type is still reached and
        // the damage falls on its own fields.
        for (size_t i = 8; i < blob.size(); ++i) {
            std::vector<uint8_t> damaged = blob;
            damaged[i] = 0xFF;
            // The outcome isn't checked, since some bytes may hold 255 rightly, such as a colour.
            // An object that does come back is freed at once, so destroying it is tried as well.
            std::unique_ptr<Object> object(Create(damaged));
        }
    }
}

// The region's record is sound by itself and is read as an object. Only against its page does it
// fail: columns 4 to 9 don't fit a page 8 wide. It then has no texture to draw from, and callers
// must expect null.
TEST_F(TextureAssetTest, RegionOutsideItsAtlasHasNoTexture)
{
    Tools::PackWriter writer;
    writer.AddBlob(0x600, Tools::kTextureTag, Tools::MakeTexturePayload(Solid(8, 8, 0, 0, 0)));
    RegionRecord r;
    r.textureId = 0x600;
    r.x = 4;
    r.sourceWidth = r.width = 6;
    r.sourceHeight = r.height = 2;
    writer.AddBlob(0x601, Tools::kRegionTag, Tools::MakeRegionPayload(r));
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writer.Build(bytes, error));
    AssetManager::ChooseAssetScale(640);
    const std::string name = "outside_x" + std::to_string(AssetManager::GetAssetScale()) + ".pack";
    TempFolders::Put(m_folders->Documents() / name, std::string(bytes.begin(), bytes.end()));
    m_manager.LoadPackfile("outside");
    auto* region = static_cast<TextureRegion*>(m_manager.GetAsset(0x601));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->GetTexture(), nullptr);
    EXPECT_TRUE(region->IsOutsideTexture());
}

TEST_F(TextureAssetTest, RunTimePicturesDecodeAndUploadNowOrLater)
{
    const Image picture = Solid(6, 4, 200, 100, 50);
    std::vector<uint8_t> png;
    std::vector<uint8_t> jpeg;
    std::vector<uint8_t> webp;
    std::string error;
    ASSERT_TRUE(Tools::EncodePng(picture, png, error));
    ASSERT_TRUE(Tools::EncodeJpeg(picture, 90, 3, jpeg, error));
    ASSERT_TRUE(Tools::EncodeWebP(picture, webp, error));

    // With no existing texture passed in, a new one is made and the caller owns it.
    std::unique_ptr<Texture> fromPng(Texture::FromPNG("p.png", ToByteArray(png), nullptr));
    ASSERT_NE(fromPng, nullptr);
    EXPECT_EQ(fromPng->GetOrigin(), uint32_t(Texture::kOriginPNG));
    EXPECT_EQ(fromPng->GetInfo().GetFormat(), 5u);
    EXPECT_NE(fromPng->GetPlatformTexture(), nullptr);

    // The last argument puts off the upload. The decoded pixels then stay with the texture, and
    // the platform object holds a marker in place of a GL name, so GetPlatformTexture gives null
    // until Upload is called.
    std::unique_ptr<Texture> later(Texture::FromJPEG("j.jpg", ToByteArray(jpeg), nullptr, false));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetInfo().GetFormat(), 1u);
    EXPECT_EQ(later->GetPlatformTexture(), nullptr);
    EXPECT_EQ(static_cast<Platform::TextureImplOpenGL*>(later->GetImpl())->name, 0xDEADBEEFu);
    ASSERT_NE(later->GetPixels(), nullptr);
    // The order matters: Upload takes its data from the kept pixels, so they can be released only
    // after it.
    later->GetImpl()->Upload();
    later->ReleasePixels();
    EXPECT_NE(later->GetPlatformTexture(), nullptr);
    EXPECT_EQ(later->GetPixels(), nullptr);

    // Refilling an existing texture keeps the object.
    Texture* same = Texture::FromWebP("w.webp", ToByteArray(webp), later.get(), true);
    // The pointer returned is the one passed in and still belongs to the unique_ptr, so it must
    // not be given a second owner.
    EXPECT_EQ(same, later.get());
    EXPECT_EQ(later->GetOrigin(), uint32_t(Texture::kOriginWebP));
    // JPEG bytes given to the PNG reader are refused with null; each entry point reads only its
    // own format.
    EXPECT_EQ(Texture::FromPNG("j.jpg", ToByteArray(jpeg), nullptr), nullptr);
}

} // namespace
} // namespace Kelvane::Engine
