#pragma once
#include "engine/Timeline/FlashPlayer.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The double-points announcement shown beside the level's intro: the herald timeline of
// the running event, looping until its owner takes it away.
class DoublePointsHerald : public FlashPlayerNodeAnimation {
public:
    explicit DoublePointsHerald(uint32_t _assetId) : FlashPlayerNodeAnimation(_assetId, true, nullptr) {}
};

} // namespace Kelvane::Fizzgrove
