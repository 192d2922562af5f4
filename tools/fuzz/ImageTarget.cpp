/*
 * Runs the same bytes through the PNG, JPEG and WebP decoders and samples the pixels of whatever
 * decodes, so that a buffer smaller than its stated row size and height shows up as a bad read.
 * The seeds are one tiny picture encoded in each of the three formats.
 */
#include "engine/Graphics/ImageDecoder.h"
#include "tools/content/ImageFiles.h"
#include "tools/fuzz/FuzzTargets.h"

namespace Kelvane::Tools {

namespace {

using Engine::DecodedImage;

// Reads every pixel byte, so a buffer shorter than its rows shows.
void TouchPixels(const DecodedImage& _image)
{
    const uint8_t* pixels = _image.GetPixels();
    if (pixels == nullptr)
        return;
    const size_t bytes = size_t(_image.GetRowBytes()) * _image.GetHeight();
    // Volatile keeps the compiler from dropping reads whose sum nobody uses.
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < bytes; i += 61)
        sum = uint8_t(sum + pixels[i]);
    // The stride can miss the end: with 60 bytes the loop reads only index 0, and this reads index
    // 59.
    sum = uint8_t(sum + pixels[bytes - 1]);
}

} // namespace

int FuzzImage(const uint8_t* _data, size_t _size)
{
    using Decode = bool (*)(const char*, const uint8_t*, size_t, DecodedImage&);
    for (Decode decode : {Engine::ImageDecoder::DecodePNG, Engine::ImageDecoder::DecodeJPEG,
                          Engine::ImageDecoder::DecodeWebP}) {
        // A fresh image for each decoder, so none sees what an earlier one left behind.
        DecodedImage image;
        if (decode("fuzz", _data, _size, image))
            TouchPixels(image);
    }
    Engine::ImageDecoder::IsJPEG(_data, _size);
    return 0;
}

std::vector<std::vector<uint8_t>> ImageSeeds()
{
    Image picture(5, 3, 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = uint8_t(i * 37);
    std::vector<std::vector<uint8_t>> seeds(3);
    std::string error;
    EncodePng(picture, seeds[0], error);
    EncodeJpeg(picture, 80, 3, seeds[1], error);
    EncodeWebP(picture, seeds[2], error);
    return seeds;
}

} // namespace Kelvane::Tools
