#pragma once
#include <cstdint>

namespace Kelvane::Engine {

// The font ids of each language group by size index 0 to 3; they are the "name"
// members of the fonts files. Another size index stops the program.
uint32_t GetENFontAssetId(int32_t _sizeIndex);
uint32_t GetKRFontAssetId(int32_t _sizeIndex);
uint32_t GetRUFontAssetId(int32_t _sizeIndex);
uint32_t GetCSFontAssetId(int32_t _sizeIndex);
uint32_t GetCTFontAssetId(int32_t _sizeIndex);
uint32_t GetJPFontAssetId(int32_t _sizeIndex);

} // namespace Kelvane::Engine
