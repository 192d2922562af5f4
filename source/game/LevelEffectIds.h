#pragma once
#include <cstdint>

// Texture ids of the level's particle bursts that more than one part of the
// level plays; each names a region of the level's effect pack.
namespace Kelvane::Fizzgrove::LevelEffectIds {

// A blocker breaking, by its strength flag: 0x10000, 0x8000 and 0x4000.
inline constexpr uint32_t kBurstA = 0x62BD09C2;
inline constexpr uint32_t kBurstB = 0x60F33A2D;
inline constexpr uint32_t kBurstC = 0x9CB3174B;
// A power shot ending.
inline constexpr uint32_t kBurstD = 0x3A1E6C55;
// A shot crossing an area cell.
inline constexpr uint32_t kSparkle = 0x5E11A001;
// A collected item (kinds 19 and 67) leaving the board.
inline constexpr uint32_t kCascade = 0x5E11A002;
// The flower (kind 51) popping.
inline constexpr uint32_t kFlowerBurst = 0xB8DE4626;
// Beside a floating score earned at double points.
inline constexpr uint32_t kDoublePointsBadge = 0x5E11A003;

} // namespace Kelvane::Fizzgrove::LevelEffectIds
