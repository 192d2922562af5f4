// The level's sound choices by bubble kind: one table per moment of a shot and one for a pop.
#include "source/game/Game.h"

namespace Kelvane::Fizzgrove {

namespace {
constexpr int32_t kSoundShot = 297;
constexpr int32_t kSoundFireballShot = 312;
constexpr int32_t kSoundRainbowShot = 311;
// Registered by the bird in play's own sound loader.
constexpr int32_t kSoundBirdPowerShot = 238;
constexpr int32_t kSoundBounce = 300;
constexpr int32_t kSoundRainbowBounce = 310;
constexpr int32_t kSoundPop = 286;
// A popped bubble holding a freed candy, whatever its kind.
constexpr uint64_t kCandyExtra = 256;
constexpr int32_t kSoundCandyFreed = 333;
} // namespace

int32_t Game::GetShootSound(const BubbleBase::BubbleType& _type)
{
    switch (_type.kind) {
    case 6:
    case 7:
        return kSoundFireballShot;
    case 9:
    case 69:
        return kSoundRainbowShot;
    case 42:
        return kSoundBirdPowerShot;
    default:
        return kSoundShot;
    }
}

int32_t Game::GetBounceSound(const BubbleBase::BubbleType& _type)
{
    return _type.kind == 9 ? kSoundRainbowBounce : kSoundBounce;
}

int32_t Game::GetHitSound(const BubbleBase::BubbleType& _type)
{
    switch (_type.kind) {
    case 4:
    case 34:
        return 139;
    case 9:
        return 130;
    case 13:
        return 137;
    case 33:
    case 56:
    case 57:
        return 138;
    case 41:
        return 237;
    // The bird powers' own sounds.
    case 48:
        return 228;
    case 49:
        return 262;
    case 53:
        return 275;
    case 55:
        return 229;
    case 59:
        return 280;
    case 70:
        return 141;
    default:
        return kSoundBounce;
    }
}

int32_t Game::GetPopSound(const BubbleBase::BubbleType& _type)
{
    if (_type.flags == kCandyExtra)
        return kSoundCandyFreed;
    switch (_type.kind) {
    case 12:
        return 321;
    case 19:
    case 32:
    case 66:
    case 67:
        return 94;
    case 45:
        return 331;
    case 50:
        return 332;
    case 51:
        return 334;
    case 65:
        return 337;
    default:
        return kSoundPop;
    }
}

} // namespace Kelvane::Fizzgrove
