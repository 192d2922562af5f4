#pragma once
#include "source/game/Game.h"
#include "source/game/tests/LevelRulesRig.h"
#include "source/game/tests/LevelTesting.h"
#include "source/game/MapDescriptionLevelDetails.h"

#include <cstdint>
#include <memory>

// Tests of the level's rules on an authored level set up by the real Game and
// brought into play, its private state reached through the rules rig.
namespace Kelvane::Fizzgrove::Testing {

class PlayedLevelTest : public LevelTest {
protected:
    // The authored timed level (its clock, no shot count).
    static constexpr int32_t kTimedLevel = 913;

    // Level _number of "map_base" ("level_0911" for 911), set up and run to
    // the playing state; _endless plays it as an endless level. A level
    // played before in the same test is torn down first.
    Game& Play(int32_t _number, bool _endless = false);

    LevelRulesRig& Rules() { return *m_rules; }
    // Runs the level's flights in 16 ms steps until every one is over and delivered.
    void LandFlights();

    MapDescriptionLevelDetails m_details;
    std::unique_ptr<LevelRulesRig> m_rules;
};

} // namespace Kelvane::Fizzgrove::Testing
