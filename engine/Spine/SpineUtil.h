#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <string>

namespace Kelvane::Engine::SpineUtil {

// Cache and bone keys: the standard library's 64-bit hash of the name as given.
uint64_t HashName(const std::string& _name);

// The texture material index of a slot's blend mode: normal 1, additive 3.
// Other modes never reach drawing (skeletons using them fail to load).
int32_t GetMaterialIndex(int32_t _blendMode);
bool IsDrawableBlendMode(int32_t _blendMode);

// Page textures come from WebP files beside the atlas: "<folder>/wp/x<scale>/<stem>.webp"
// for the page path "<folder>/<stem>.<extension>".
String GetSpinePageTexturePath(const std::string& _pagePath, uint32_t _scale);

} // namespace Kelvane::Engine::SpineUtil
