/*
 * Writes images out with WritePng and reads them back through libpng directly, so the pixel
 * comparison does not rest on the host's own reading code. One test sends a small patterned image
 * through a temporary file and compares size and bytes. The other makes two writes fail and
 * expects a reason and no file for each.
 */
#include "platform/host/FrameCapture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace Kelvane::Host {
namespace {

// Named per process: test runs of several build trees may share the temporary folder.
std::filesystem::path TempPng(const char* _name)
{
    return std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + _name);
}

// Reads a PNG back as 8-bit RGBA with libpng.
bool ReadPng(const std::filesystem::path& _path, Image& _image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, _path.c_str()) == 0)
        return false;
    // Set between the two read calls: libpng converts to this format, and PNG_IMAGE_SIZE counts
    // its four channels, giving 7 * 5 * 4 = 140 bytes for the round trip's image.
    png.format = PNG_FORMAT_RGBA;
    _image.width = static_cast<int>(png.width);
    _image.height = static_cast<int>(png.height);
    _image.rgba.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, _image.rgba.data(), 0, nullptr) != 0;
}

TEST(FrameCapture, PngRoundTripKeepsEveryPixel)
{
    Image image;
    image.width = 7; // odd, so rows are not a multiple of eight bytes
    image.height = 5;
    // Red peaks at 6 * 36 = 216 and green at 4 * 60 = 240, so nothing wraps. Alpha varies too,
    // from 255 down to 245, so a dropped alpha channel would show.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.rgba.insert(image.rgba.end(), {std::uint8_t(x * 36), std::uint8_t(y * 60), std::uint8_t(x ^ y),
                                                 std::uint8_t(255 - x - y)});
    const std::filesystem::path path = TempPng("host-frame-capture-test.png");
    std::string error;
    ASSERT_TRUE(WritePng(image, path.string(), error)) << error;

    Image back;
    ASSERT_TRUE(ReadPng(path, back));
    std::filesystem::remove(path);
    EXPECT_EQ(back.width, image.width);
    EXPECT_EQ(back.height, image.height);
    EXPECT_EQ(back.rgba, image.rgba);
}

TEST(FrameCapture, WriteFailuresNameTheFile)
{
    Image image;
    image.width = 2;
    image.height = 2;
    image.rgba.assign(16, 0x80);
    const std::string unwritable = (TempPng("host-no-such-folder") / "shot.png").string();
    std::string error;
    EXPECT_FALSE(WritePng(image, unwritable, error));
    EXPECT_NE(error.find(unwritable), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(unwritable));

    // One byte short of 2 * 2 * 4 = 16. The error is cleared first so that its text can only come
    // from this call.
    image.rgba.resize(15);
    error.clear();
    EXPECT_FALSE(WritePng(image, TempPng("host-short.png").string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(TempPng("host-short.png")));
}

} // namespace
} // namespace Kelvane::Host
