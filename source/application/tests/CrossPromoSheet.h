#pragma once
// A cross-promotion archive of our own, made by our tools: one red 64 x 64 picture whose
// whole frame is the region the map's promotion button draws.
#include "source/network/CrossPromo/CrossPromoTextureManager.h"
#include "tools/content/DzWriter.h"
#include "tools/content/ImageFiles.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Testing {

// Writes the archive at _path, making its folder; false with _error set when it cannot.
inline bool WriteCrossPromoArchive(const std::filesystem::path& _path, std::string& _error)
{
    Tools::Image red(64, 64, 4);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            uint8_t* p = red.At(x, y);
            p[0] = 250;
            p[1] = p[2] = 10;
            p[3] = 255;
        }
    std::vector<uint8_t> png;
    if (!Tools::EncodePng(red, png, _error))
        return false;
    const std::string sheet = R"({"spriteSheets": [{"meta": {"image": "promo.png", "format": "PNG",
        "size": {"w": 64, "h": 64}}, "frames": [{"filename": "CROSS_PROMO_AD_BUTTON",
        "frame": {"x": 0, "y": 0, "w": 64, "h": 64}}]}]})";
    Tools::DzWriter writer;
    if (!writer.AddFile(CrossPromoTextureManager::kSheetFile, {sheet.begin(), sheet.end()})
        || !writer.AddFile("promo.png", png)) {
        _error = "the archive took no sheet or picture";
        return false;
    }
    std::error_code ignored;
    std::filesystem::create_directories(_path.parent_path(), ignored);
    return writer.Write(_path, _error);
}

} // namespace Kelvane::Fizzgrove::Testing
