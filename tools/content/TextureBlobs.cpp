/*
 * Serialises textures and atlas regions into payload bytes through ByteWriter. Both texture kinds
 * begin with the same six-byte head, whose first byte tells pixel data (1) from a file name (2),
 * while a region has a layout of its own. Nothing in the bytes labels the fields, so their order
 * and widths are the format.
 */
#include "tools/content/TextureBlobs.h"

#include "tools/content/ByteWriter.h"

namespace Kelvane::Tools {

namespace {

void WriteHead(ByteWriter& _out, uint8_t _kind, uint8_t _format, uint16_t _width, uint16_t _height)
{
    _out.WriteU8(_kind);
    _out.WriteU8(_format);
    _out.WriteU16(_width);
    _out.WriteU16(_height);
}

} // namespace

std::vector<uint8_t> MakeTexturePayload(const Image& _image)
{
    // Any channel count but 4 is labelled RGB. The casts keep the low 16 bits, so neither side may
    // exceed 65535.
    return MakeTexturePayload(_image.channels == 4 ? kFormatRGBA : kFormatRGB, uint16_t(_image.width),
                              uint16_t(_image.height), _image.pixels);
}

std::vector<uint8_t> MakeTexturePayload(uint8_t _format, uint16_t _width, uint16_t _height,
                                        std::span<const uint8_t> _pixels)
{
    ByteWriter out;
    WriteHead(out, 1, _format, _width, _height);
    out.WriteBytes(_pixels);
    return out.TakeBytes();
}

std::vector<uint8_t> MakeTextureFilePayload(uint8_t _format, uint16_t _width, uint16_t _height,
                                            std::string_view _name)
{
    ByteWriter out;
    WriteHead(out, 2, _format, _width, _height);
    // The length counts the closing zero as well: "logo" gives 5.
    out.WriteU16(uint16_t(_name.size() + 1));
    out.WriteCString(_name);
    return out.TakeBytes();
}

std::vector<uint8_t> MakeRegionPayload(const RegionRecord& _region)
{
    ByteWriter out;
    // 4 bytes of id, twelve 16-bit values and the flag byte make 29 bytes.
    out.WriteU32(_region.textureId);
    for (uint16_t value : {_region.x, _region.y, _region.sourceWidth, _region.sourceHeight, _region.offsetX,
                           _region.offsetY, _region.width, _region.height, _region.borderLeft, _region.borderRight,
                           _region.borderTop, _region.borderBottom})
        out.WriteU16(value);
    out.WriteU8(_region.rotated ? 1 : 0);
    return out.TakeBytes();
}

} // namespace Kelvane::Tools
