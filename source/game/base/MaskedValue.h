#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// Values a player would like to change in memory (the running score, the shots
// left) are held combined with this word; combining again gives the value back.
constexpr uint32_t kValueMask = 0x5A3C96E1u;

constexpr uint32_t MaskValue(uint32_t _word) { return _word ^ kValueMask; }

} // namespace Kelvane::Fizzgrove
