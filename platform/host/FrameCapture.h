#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Host {

// A frame read back from GL: RGBA bytes, rows from the top of the view down.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* PixelAt(int _x, int _y) const
    {
        return rgba.data() + (static_cast<std::size_t>(_y) * width + _x) * 4;
    }
};

// Reads the bound frame buffer (width x height from its origin) with glReadPixels, turning
// GL's bottom-up rows into top-down ones.
Image ReadFrame(int _width, int _height);

// Writes the image as an 8-bit RGBA PNG; false with the reason in _error.
bool WritePng(const Image& _image, const std::string& _path, std::string& _error);

} // namespace Kelvane::Host
