#pragma once
#include "engine/Core/String.h"
#include "source/network/InAppPurchase/SingleBoostPack.h"

#include <cstdint>
#include <map>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// A bundle of boosts sold for gold: its price, its key and at most one pack per
// power-up id (adding to an id already held adds to its amount).
struct BoostBundle {
    // The power-up id of a boost definition's name; 0 for an unknown name.
    using BoostIdByName = int32_t (*)(const Engine::String& _name);

    int32_t m_cost = 0;
    Engine::String m_name = "anonymous";
    std::map<int32_t, SingleBoostPack> m_powerups;

    void AddPack(int32_t _powerUpId, uint32_t _amount);
    // The pack of the lowest power-up id; an empty pack for an empty bundle.
    SingleBoostPack FirstPack() const;
    // Replaces this record by the remote bundle _name, {"cost": int above 0,
    // "powerups": [{"powerupid": name, "number": int above 0}, ...]}; false when a
    // rule is broken. A single-kind bundle (by its name) holds exactly its own kind.
    bool ReadSettings(const Engine::String& _name, const Json::Value& _bundle, BoostIdByName _idByName);
};

} // namespace Kelvane::Fizzgrove
