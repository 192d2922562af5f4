/*
 * Round-trips generated pictures through the content tools' encoders and the engine's decoders,
 * and feeds the decoders input they must refuse. Pattern makes the source pixels, Png, WebP and
 * Jpeg turn them into file bytes in memory, and each test compares what a decoder gives with the
 * source or with the expected refusal. No picture file is read from disk. A refused decode must
 * return false and also leave the DecodedImage without pixels. The last test runs the PNG and WebP
 * decoders on several threads at once.
 */
#include "engine/Graphics/ImageDecoder.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace Kelvane::Engine {
namespace {

using Tools::Image;

// A picture whose every pixel differs from its neighbours.
Image Pattern(uint32_t _w, uint32_t _h, uint32_t _channels, uint8_t _seed = 0)
{
    Image image(_w, _h, _channels);
    for (uint32_t y = 0; y < _h; ++y) {
        for (uint32_t x = 0; x < _w; ++x) {
            uint8_t* p = image.At(x, y);
            // Values wrap at 256. With seed 0 the pixel at (0, 0) gets 0, 67, 134 and 201, and the
            // step below turns that alpha into 202. Alpha thus stays within 1 to 255, 255 itself
            // becoming 1.
            for (uint32_t c = 0; c < _channels; ++c)
                p[c] = uint8_t(x * 31 + y * 17 + c * 67 + _seed);
            // Lossless encoders may change the colour of fully transparent pixels.
            if (_channels == 4)
                p[3] = uint8_t(1 + p[3] % 255);
        }
    }
    return image;
}

std::vector<uint8_t> Png(const Image& _image)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value: after a
    // failed encode the caller still gets whatever bytes holds.
    EXPECT_TRUE(Tools::EncodePng(_image, bytes, error)) << error;
    return bytes;
}

std::vector<uint8_t> WebP(const Image& _image)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Tools::EncodeWebP(_image, bytes, error)) << error;
    return bytes;
}

// The channel count is passed apart from the picture, so one three-channel source can give both a
// colour file and a grey one.
std::vector<uint8_t> Jpeg(const Image& _image, uint32_t _channels)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Tools::EncodeJpeg(_image, 95, _channels, bytes, error)) << error;
    return bytes;
}

using Decoder = bool (*)(const char*, const uint8_t*, size_t, DecodedImage&);

TEST(ImageDecoder, LosslessFormatsGiveThePixelsBackInTheirFormat)
{
    struct Case {
        const char* name;
        Decoder decode;
        std::vector<uint8_t> (*encode)(const Image&);
        uint32_t channels;
        uint32_t format;
    } cases[] = {
        {"rgba.png", ImageDecoder::DecodePNG, Png, 4, DecodedImage::kFormatRGBA},
        {"rgb.png", ImageDecoder::DecodePNG, Png, 3, DecodedImage::kFormatRGB},
        {"rgba.webp", ImageDecoder::DecodeWebP, WebP, 4, DecodedImage::kFormatRGBA},
        {"rgb.webp", ImageDecoder::DecodeWebP, WebP, 3, DecodedImage::kFormatRGB},
    };
    for (const Case& c : cases) {
        Image source = Pattern(13, 7, c.channels);
        // Pattern never yields alpha 0, so this pixel is the only fully transparent one. Its
        // colour is zero too, which leaves an encoder that clears hidden colour nothing to change.
        if (c.channels == 4)
            std::memset(source.At(2, 3), 0, 4); // a transparent pixel
        const std::vector<uint8_t> bytes = c.encode(source);
        DecodedImage image;
        // ASSERT, because the memcmp below needs pixels to read.
        ASSERT_TRUE(c.decode(c.name, bytes.data(), bytes.size(), image)) << c.name;
        EXPECT_EQ(image.GetWidth(), 13u) << c.name;
        EXPECT_EQ(image.GetHeight(), 7u) << c.name;
        EXPECT_EQ(image.GetFormat(), c.format) << c.name;
        // Compares the whole buffer at once, so both sides must lay out their rows alike. Thirteen
        // RGB pixels take 39 bytes, so rows padded to a multiple of four would not match.
        EXPECT_EQ(std::memcmp(image.GetPixels(), source.pixels.data(), source.pixels.size()), 0) << c.name;
    }
}

// JPEG is lossy, so only the format and width are checked here, not the pixel values.
TEST(ImageDecoder, JpegGivesColourPicturesAndRefusesGrey)
{
    const Image source = Pattern(16, 8, 3);
    const std::vector<uint8_t> colour = Jpeg(source, 3);
    DecodedImage image;
    ASSERT_TRUE(ImageDecoder::DecodeJPEG("colour.jpg", colour.data(), colour.size(), image));
    EXPECT_EQ(image.GetFormat(), DecodedImage::kFormatRGB);
    EXPECT_EQ(image.GetWidth(), 16u);
    EXPECT_TRUE(ImageDecoder::IsJPEG(colour.data(), colour.size()));

    const std::vector<uint8_t> grey = Jpeg(source, 1);
    EXPECT_TRUE(ImageDecoder::IsJPEG(grey.data(), grey.size()));
    // The image still holds the colour picture decoded above: a refusal must drop it, not leave
    // the old pixels to be taken for the new file's.
    EXPECT_FALSE(ImageDecoder::DecodeJPEG("grey.jpg", grey.data(), grey.size(), image));
    EXPECT_EQ(image.GetPixels(), nullptr);
}

TEST(ImageDecoder, SignaturesTellTheFormatsApart)
{
    const std::vector<uint8_t> png = Png(Pattern(4, 4, 4));
    EXPECT_TRUE(ImageDecoder::IsPNG(png.data(), png.size()));
    EXPECT_FALSE(ImageDecoder::IsJPEG(png.data(), png.size()));
    // Opens with the three bytes a JPEG starts with, but no valid marker follows, so those three
    // alone must not be enough.
    const uint8_t noise[] = {0xFF, 0xD8, 0xFF, 0x00, 0x13, 0x37};
    EXPECT_FALSE(ImageDecoder::IsJPEG(noise, sizeof(noise)));
    EXPECT_FALSE(ImageDecoder::IsPNG(noise, sizeof(noise)));
    EXPECT_FALSE(ImageDecoder::IsJPEG(nullptr, 0));
}

// Damaged files: cut short, a byte flipped in the header, grey PNG, nonsense.
TEST(ImageDecoder, DamagedFilesAreRefusedWithoutCrashing)
{
    const Image rgba = Pattern(32, 32, 4);
    const std::vector<uint8_t> png = Png(rgba);
    const std::vector<uint8_t> webp = WebP(rgba);
    const std::vector<uint8_t> jpeg = Jpeg(Pattern(32, 32, 3), 3);
    std::vector<uint8_t> pngHugeHeader = png;
    // Width 0x7FFFFFFF in the IHDR chunk.
    pngHugeHeader[16] = 0x7F;
    // The width is big-endian at bytes 16 to 19, after the 8-byte signature and the chunk's length
    // and type. The chunk's CRC is not recomputed, so it no longer matches either.
    pngHugeHeader[17] = pngHugeHeader[18] = pngHugeHeader[19] = 0xFF;
    std::vector<uint8_t> jpegNoise = {0xFF, 0xD8};
    // Fixed arithmetic instead of random bytes (13, 110, 207, 48 and so on), so a failure repeats.
    for (int i = 0; i < 64; ++i)
        jpegNoise.push_back(uint8_t(i * 97 + 13));
    // These two files are well formed: they are refused for having one or two channels, where the
    // decoder takes three or four.
    const std::vector<uint8_t> greyPng = Png(Pattern(8, 8, 1));
    const std::vector<uint8_t> greyAlphaPng = Png(Pattern(8, 8, 2));

    // Each case owns its bytes, cut from the good files above. Twenty bytes of PNG end just after
    // the width, and twelve of WebP hold the RIFF header with no chunk after it.
    struct Case {
        const char* name;
        Decoder decode;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"short.png", ImageDecoder::DecodePNG, {png.begin(), png.begin() + long(png.size() / 2)}},
        {"header.png", ImageDecoder::DecodePNG, {png.begin(), png.begin() + 20}},
        {"huge.png", ImageDecoder::DecodePNG, pngHugeHeader},
        {"grey.png", ImageDecoder::DecodePNG, greyPng},
        {"greyalpha.png", ImageDecoder::DecodePNG, greyAlphaPng},
        {"jpeg-as.png", ImageDecoder::DecodePNG, jpeg},
        {"short.webp", ImageDecoder::DecodeWebP, {webp.begin(), webp.begin() + long(webp.size() / 2)}},
        {"tiny.webp", ImageDecoder::DecodeWebP, {webp.begin(), webp.begin() + 12}},
        {"png-as.webp", ImageDecoder::DecodeWebP, png},
        {"noise.jpg", ImageDecoder::DecodeJPEG, jpegNoise},
        {"header.jpg", ImageDecoder::DecodeJPEG, {jpeg.begin(), jpeg.begin() + 40}},
        {"png-as.jpg", ImageDecoder::DecodeJPEG, png},
        {"empty.jpg", ImageDecoder::DecodeJPEG, {}},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        EXPECT_FALSE(c.decode(c.name, c.bytes.data(), c.bytes.size(), image)) << c.name;
        EXPECT_EQ(image.GetPixels(), nullptr) << c.name;
    }
}

TEST(ImageDecoder, AllocationFailureIsReportedNotFatal)
{
    DecodedImage image;
    // One row high, so it is the side and not the area that is out of range. The same object
    // serves all three calls: a refusal must leave it able to allocate.
    EXPECT_FALSE(image.Allocate("too-wide", DecodedImage::kMaxSide + 1, 1, DecodedImage::kFormatRGB));
    EXPECT_FALSE(image.Allocate("empty", 0, 4, DecodedImage::kFormatRGBA));
    EXPECT_TRUE(image.Allocate("fits", 4, 4, DecodedImage::kFormatRGBA));
}

// Each decode keeps its own reading state: pictures decoded side by side on
// several threads all come out whole.
TEST(ImageDecoder, DecodesOnSeveralThreadsDoNotDisturbEachOther)
{
    constexpr int kThreads = 4;
    std::vector<Image> sources;
    std::vector<std::vector<uint8_t>> pngs;
    std::vector<std::vector<uint8_t>> webps;
    for (int i = 0; i < kThreads; ++i) {
        // Widths of 40 to 43 and seeds of 0 to 150 make each thread's picture different, so state
        // shared between decodes would show up as wrong pixels.
        sources.push_back(Pattern(40 + i, 30, 4, uint8_t(i * 50)));
        pngs.push_back(Png(sources.back()));
        webps.push_back(WebP(sources.back()));
    }
    // One int per thread: each writes only its own element, so no lock is needed.
    std::vector<int> good(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing it. The vectors are
        // captured by reference, and the encoded files and sources are complete before the first
        // thread starts.
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                DecodedImage a;
                DecodedImage b;
                // The order matters: the && chain reaches the compares only once both decodes have
                // succeeded and there are pixels to read.
                const bool ok = ImageDecoder::DecodePNG("t.png", pngs[i].data(), pngs[i].size(), a)
                    && ImageDecoder::DecodeWebP("t.webp", webps[i].data(), webps[i].size(), b)
                    && std::memcmp(a.GetPixels(), sources[i].pixels.data(), sources[i].pixels.size()) == 0
                    && std::memcmp(b.GetPixels(), sources[i].pixels.data(), sources[i].pixels.size()) == 0;
                good[i] += ok ? 1 : 0;
            }
        });
    }
    // Joined before the counts are read, and before the vectors the threads refer to go out of
    // scope.
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(good[i], 20) << "thread " << i;
}

} // namespace
} // namespace Kelvane::Engine
