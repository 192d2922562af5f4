/*
 * Builds a whole PNG in memory from one colour: a single row is made, repeated for the height,
 * packed with zlib and wrapped in header, data and end chunks.
 */
#include "backend/Png.h"

#include <zlib.h>

namespace backend {

namespace {

// Most significant byte first, as PNG wants: 258 gives the bytes 0, 0, 1, 2.
void appendBigEndian(std::string& _out, uint32_t _value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        _out += static_cast<char>((_value >> shift) & 0xFF);
}

void appendChunk(std::string& _png, const char* _type, const std::string& _data)
{
    appendBigEndian(_png, uint32_t(_data.size()));
    // The checksum covers type and data but not the length, so these two are joined first.
    const std::string typed = std::string(_type, 4) + _data;
    _png += typed;
    appendBigEndian(_png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

} // namespace

std::string solidPng(int _width, int _height, uint8_t _red, uint8_t _green, uint8_t _blue)
{
    // With this leading byte a 2 by 2 picture has 2 * (1 + 2 * 3) = 14 bytes before packing.
    std::string row(1, '\0'); // no filter
    for (int x = 0; x < _width; ++x)
        row += {static_cast<char>(_red), static_cast<char>(_green), static_cast<char>(_blue)};
    std::string pixels;
    for (int y = 0; y < _height; ++y)
        pixels += row;
    uLongf packedSize = compressBound(uLong(pixels.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(pixels.data()),
             uLong(pixels.size()));
    packed.resize(packedSize);
    std::string header;
    appendBigEndian(header, uint32_t(_width));
    appendBigEndian(header, uint32_t(_height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

} // namespace backend
