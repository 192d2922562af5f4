#pragma once

#include <cstdint>

namespace Kelvane::Fizzgrove {

// What a character animation means; a character registers its animations by these values
// and plays them by value. Values above 13 are groups of a character's own.
enum eAnimation : int32_t {
    eAnimation_Idle = 0,
    eAnimation_Bored = 1,
    eAnimation_Scared = 2,
    eAnimation_Falling = 3,
    eAnimation_Laugh = 4,
    eAnimation_EvilLaugh = 5,
    eAnimation_Hit = 6,
    eAnimation_PlayerLoses = 7,
    eAnimation_ScrollComplete = 8,
    eAnimation_Dizzy = 9,
    eAnimation_SuckInAir = 10,
    eAnimation_HoldAir = 11,
    eAnimation_BlowBubble = 12,
    eAnimation_SpitBubble = 13,
};

// The value named by "eAnimation_Idle" ... "eAnimation_SpitBubble" (as animation
// definitions name them); -1 for any other name.
int32_t FindAnimationByName(const char* _name);

} // namespace Kelvane::Fizzgrove
