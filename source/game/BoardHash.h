#pragma once
#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

class PuzzleBoardModel;

// A fingerprint of the board for replay checks: 64-bit FNV-1a over each placed
// bubble in grid order (its cell, kind, colour, flags and counter byte), then
// over the current forecast page (each non-empty cell with its descriptor) and
// the forecast's row shift. Equal boards give equal hashes on every machine.
uint64_t ComputeBoardHash(const PuzzleBoardModel& _model);
// Sixteen lower-case hexadecimal digits.
std::string FormatBoardHash(uint64_t _hash);

} // namespace Kelvane::Fizzgrove
