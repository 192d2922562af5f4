#pragma once
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// One reward a rewarded video may grant, as the remote settings list it: the
// reward's name ("fireball", ...) and its weight in the random choice. Read-only:
// the game never writes one.
class IncentivisedReward : public ISerialisable {
public:
    int32_t weight = 0;
    Engine::String name;

    // Name empty, weight 0.
    void Reset() override;
    // Writing a reward is a programming error.
    void WriteJson(Json::Value& _json) const override;
    // "name" when it is a text, "weight" when it is a 32-bit integer; other
    // members and types leave the field as it was.
    void ReadJson(const Json::Value& _json) override;

    bool operator==(const IncentivisedReward& _other) const
    {
        return weight == _other.weight && name == _other.name;
    }
};

} // namespace Kelvane::Fizzgrove
