#include "source/Questbook/GameSettings.h"

#include "engine/Core/Assert.h"

#include <iterator>

namespace Kelvane::Fizzgrove::GameSettings {

namespace {

struct Boost {
    const char* name;
    int32_t goldPrice;
};

// By boost index; 12 and 13 repeat the names (and prices) of 6 and 7.
constexpr Boost kBoosts[] = {{"", 0},
                             {"Line Extension", 1000},
                             {"Treasure Seed", 1000},
                             {"Extra Bubbles", 20},
                             {"Extra Time", 20},
                             {"ColourCrush", 1},
                             {"Fireball", 9},
                             {"RainbowBubble", 6},
                             {"EagleEye", 1},
                             {"ContinueBubbles", 12},
                             {"ContinueTime", 12},
                             {"BirdBoost", 0},
                             {"Fireball", 9},
                             {"RainbowBubble", 6}};
constexpr int32_t kBoostCount = int32_t(std::size(kBoosts));

} // namespace

Engine::String GetBoostName(int32_t _boostIndex)
{
    return _boostIndex >= 0 && _boostIndex < kBoostCount ? kBoosts[_boostIndex].name : "";
}

BoostOffer GetBoostDefinition(int32_t _boostIndex)
{
    KELVANE_ASSERT(_boostIndex >= 0 && _boostIndex < kBoostCount, "Questbook/GameSettings");
    return BoostOffer{_boostIndex, 2, kBoosts[_boostIndex].goldPrice, Engine::String()};
}

} // namespace Kelvane::Fizzgrove::GameSettings
