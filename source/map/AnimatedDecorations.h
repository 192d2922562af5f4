#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// Still decoration pictures of the maps that are shown as looping timeline
// animations instead. Filled when the application starts, read-only afterwards.
void FillAnimatedDecorationTable();
void ClearAnimatedDecorationTable();
// True and the animation's id when _stillId has one; false and 0 otherwise.
bool FindAnimatedDecoration(uint32_t _stillId, uint32_t& _animationId);

} // namespace Kelvane::Fizzgrove
