#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The game's progress helpers. So far the power-up (boost) ids, one enumeration for the whole game.
class GameProgressHelper {
public:
    enum ePowerUpId : int32_t {
        ePowerUp_LineExtension = 1,
        ePowerUp_TreasureSeed = 2,
        ePowerUp_ExtraBubbles = 3,
        ePowerUp_ExtraTime = 4,
        ePowerUp_ColourCrush = 5,
        ePowerUp_Fireball = 6,
        ePowerUp_RainbowBubble = 7,
        ePowerUp_EagleEye = 8,
        ePowerUp_ContinueBubbles = 9,
        ePowerUp_ContinueTime = 10,
        ePowerUp_BirdBoost = 11,
        ePowerUp_SuperFireball = 12,
        ePowerUp_SuperRainbow = 13,
    };

    // The level on map 1 from which a boost may be used in levels. Every boost
    // from the first level until the remote game settings give their own table.
    static uint32_t GetPowerUpUnlockLevel(int32_t /*_powerUpId*/) { return 1; }
};

} // namespace Kelvane::Fizzgrove
