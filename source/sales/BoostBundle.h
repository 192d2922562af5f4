#pragma once
#include "engine/Core/String.h"
#include "source/network/InAppPurchase/SingleBoostPack.h"

#include <cstdint>
#include <map>

namespace Kelvane::Fizzgrove {

// A bundle of boosts sold for gold: its price, its key and at most one pack per
// power-up id (adding to an id already held adds to its amount).
struct BoostBundle {
    int32_t m_cost = 0;
    Engine::String m_name = "anonymous";
    std::map<int32_t, SingleBoostPack> m_powerups;

    void AddPack(int32_t _powerUpId, uint32_t _amount);
    // The pack of the lowest power-up id; an empty pack for an empty bundle.
    SingleBoostPack FirstPack() const;
};

} // namespace Kelvane::Fizzgrove
