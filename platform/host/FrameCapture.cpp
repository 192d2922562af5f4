/*
 * Copies the bound GL frame buffer into memory as a top-down RGBA image and encodes such an image
 * as a PNG through libpng. Both halves share one layout, packed rows of width * 4 bytes, so what
 * ReadFrame returns can go straight to WritePng.
 */
#include "platform/host/FrameCapture.h"

#include <GLES2/gl2.h>
#include <png.h>

#include <cstring>

namespace Kelvane::Host {

Image ReadFrame(int _width, int _height)
{
    Image image;
    if (_width <= 0 || _height <= 0)
        return image;
    image.width = _width;
    image.height = _height;
    const std::size_t rowBytes = static_cast<std::size_t>(_width) * 4;
    image.rgba.resize(rowBytes * _height);
    // Rows of width * 4 bytes are multiples of 4, so this alignment adds no padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // Whole rows through memcpy: a byte-wise swap was a tenth of a sanitized test's time.
    std::vector<std::uint8_t> row(rowBytes);
    // With height 5, rows 0 and 4, then 1 and 3 are swapped; row 2 stays.
    for (int top = 0, bottom = _height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* upper = image.rgba.data() + top * rowBytes;
        std::uint8_t* lower = image.rgba.data() + bottom * rowBytes;
        std::memcpy(row.data(), upper, rowBytes);
        std::memcpy(upper, lower, rowBytes);
        std::memcpy(lower, row.data(), rowBytes);
    }
    return image;
}

bool WritePng(const Image& _image, const std::string& _path, std::string& _error)
{
    if (_image.width <= 0 || _image.height <= 0
        || _image.rgba.size() != static_cast<std::size_t>(_image.width) * _image.height * 4)
    {
        _error = "cannot write " + _path + ": the image is empty or its pixels do not match its size";
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(_image.width);
    png.height = static_cast<png_uint_32>(_image.height);
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means packed rows, as the size check requires.
    if (png_image_write_to_file(&png, _path.c_str(), 0, _image.rgba.data(), 0, nullptr) == 0)
    {
        _error = "cannot write " + _path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

} // namespace Kelvane::Host
