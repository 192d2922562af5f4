#pragma once
#include "tools/content/ImageFiles.h"
#include "tools/content/PackWriter.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Kelvane::Tools {

inline constexpr uint32_t kTextureTag = MakeTypeTag("Txtr");
inline constexpr uint32_t kRegionTag = MakeTypeTag("TxRg");
// Pixel formats the engine's textures take; the writers make RGB, RGBA and, for
// white glyph pages, grey and alpha.
inline constexpr uint8_t kFormatRGB = 1;
inline constexpr uint8_t kFormatRGBA = 5;
inline constexpr uint8_t kFormatLuminanceAlpha = 6;

// One picture of an atlas as the engine's texture region reads it (atlas pixels).
struct RegionRecord {
    uint32_t textureId = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t sourceWidth = 0;
    uint16_t sourceHeight = 0;
    uint16_t offsetX = 0;
    uint16_t offsetY = 0;
    uint16_t width = 0;  // the kept part as the picture stands
    uint16_t height = 0;
    uint16_t borderLeft = 0;
    uint16_t borderRight = 0;
    uint16_t borderTop = 0;
    uint16_t borderBottom = 0;
    bool rotated = false;
};

// Payloads (the data behind the tag and size words) of the two blob kinds.
// A texture whose pixels follow: RGB or RGBA by the image's channels.
std::vector<uint8_t> MakeTexturePayload(const Image& _image);
// Any format with its pixels as given (the engine checks that they fit).
std::vector<uint8_t> MakeTexturePayload(uint8_t _format, uint16_t _width, uint16_t _height,
                                        std::span<const uint8_t> _pixels);
// A texture that names a WebP file (without folder or extension).
std::vector<uint8_t> MakeTextureFilePayload(uint8_t _format, uint16_t _width, uint16_t _height,
                                            std::string_view _name);
std::vector<uint8_t> MakeRegionPayload(const RegionRecord& _region);

} // namespace Kelvane::Tools
