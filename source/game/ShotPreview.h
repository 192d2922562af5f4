#pragma once
#include "engine/Collections/Array.h"
#include "source/common/PositionTemplate.h"

namespace Kelvane::Fizzgrove {

// What the loaded shot would act on while the player aims: the cells whose
// bubbles it affects, and further cells of its area (mostly empty ones). The
// board view draws the two lists as its strong and its weak highlight.
struct ShotPreview {
    Engine::Array<PositionTemplate<short>> affected;
    Engine::Array<PositionTemplate<short>> area;
};

} // namespace Kelvane::Fizzgrove
