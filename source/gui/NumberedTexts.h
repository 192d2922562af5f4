#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The texts the game names by number rather than by wording. Each number stands for
// its English wording, which is its key in the localisation table (assets/text/en.txt
// holds every one of them), so a translation comes from the same line as any other
// text. An unknown number gives an empty text and a log line.
Engine::String GetNumberedText(int32_t _number);

} // namespace Kelvane::Fizzgrove
