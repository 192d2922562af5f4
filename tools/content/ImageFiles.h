#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Tools {

// An 8-bit picture in memory: rows top to bottom, 1 (grey), 2 (grey and alpha),
// 3 (RGB) or 4 (RGBA) channels.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 4;
    std::vector<uint8_t> pixels;

    Image() = default;
    Image(uint32_t _width, uint32_t _height, uint32_t _channels)
        : width(_width), height(_height), channels(_channels), pixels(size_t(_width) * _height * _channels, 0)
    {
    }
    uint8_t* At(uint32_t _x, uint32_t _y) { return pixels.data() + (size_t(_y) * width + _x) * channels; }
    const uint8_t* At(uint32_t _x, uint32_t _y) const { return pixels.data() + (size_t(_y) * width + _x) * channels; }
};

// The image encoders and the PNG reader of the content tools. The game's own
// pictures are drawn as PNG; tests encode their fixtures with these at run time.
bool EncodePng(const Image& _image, std::vector<uint8_t>& _bytes, std::string& _error);
// Any PNG, expanded to 8-bit RGBA.
bool DecodePng(const std::vector<uint8_t>& _bytes, Image& _image, std::string& _error);
// _channels 1 writes a grey picture from the red channel.
bool EncodeJpeg(const Image& _image, int _quality, uint32_t _channels, std::vector<uint8_t>& _bytes,
                std::string& _error);
// Lossless, so a decode gives the pixels back; a _lossyQuality of 1 to 100 encodes lossy at that
// quality instead, for large opaque backdrops where lossless files run to many times the size.
bool EncodeWebP(const Image& _image, std::vector<uint8_t>& _bytes, std::string& _error, int _lossyQuality = 0);

bool ReadFileBytes(const std::string& _path, std::vector<uint8_t>& _bytes);
bool WriteFileBytes(const std::string& _path, const std::vector<uint8_t>& _bytes);

} // namespace Kelvane::Tools
