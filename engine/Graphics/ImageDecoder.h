#pragma once
#include <cstddef>
#include <cstdint>

namespace Kelvane::Engine {

// Pixels decoded from an image file: rows top to bottom, tightly packed, alpha not
// premultiplied, in texture format 1 (RGB) or 5 (RGBA). Owns its buffer.
class DecodedImage {
public:
    DecodedImage() = default;
    ~DecodedImage() { FreePixels(m_pixels); }
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;

    // A buffer of width x height x bytes for the format; false (logged with the
    // name) when the size is beyond the limit or the memory is not there.
    bool Allocate(const char* _name, uint32_t _width, uint32_t _height, uint32_t _format);
    // Hands the buffer over; it is then freed with FreePixels.
    uint8_t* TakePixels();
    static void FreePixels(uint8_t* _pixels);

    uint8_t* GetPixels() const { return m_pixels; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetFormat() const { return m_format; }
    uint32_t GetRowBytes() const { return m_width * (m_format == kFormatRGBA ? 4 : 3); }

    static constexpr uint32_t kFormatRGB = 1;
    static constexpr uint32_t kFormatRGBA = 5;
    // Largest side accepted from a file (the GL sizes of the devices we run on).
    static constexpr uint32_t kMaxSide = 16384;

private:
    uint8_t* m_pixels = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_format = 0;
};

// The three decoders of run-time images. Each keeps its state in the call, so
// decodes on several threads do not disturb each other. A failure is logged with
// the name and what is wrong, and leaves the image empty.
namespace ImageDecoder {

bool DecodeJPEG(const char* _name, const uint8_t* _bytes, size_t _length, DecodedImage& _image);
// Only 8-bit RGB and RGBA images are accepted.
bool DecodePNG(const char* _name, const uint8_t* _bytes, size_t _length, DecodedImage& _image);
bool DecodeWebP(const char* _name, const uint8_t* _bytes, size_t _length, DecodedImage& _image);

// The JPEG decoder reads a header from the bytes; never stops the process.
bool IsJPEG(const uint8_t* _bytes, size_t _length);
// The first 8 bytes are the PNG signature.
bool IsPNG(const uint8_t* _bytes, size_t _length);

} // namespace ImageDecoder

} // namespace Kelvane::Engine
