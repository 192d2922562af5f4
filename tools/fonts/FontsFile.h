#pragma once
#include "tools/fonts/FontBaker.h"

#include <string>
#include <vector>

namespace Kelvane::Tools {

// The fonts file text the engine's font loader reads: every member of every font,
// ids written unsigned.
std::string MakeFontsFileText(const std::vector<BakedFont>& _fonts);
// The same fonts baked, in the binary form the engine reads at start-up instead of the text
// (its layout is where the engine's font set declares it).
std::string MakeBakedFontSet(const std::vector<BakedFont>& _fonts);

} // namespace Kelvane::Tools
