/*
 * Answers lookups by bird kind or objective without keeping any state: the meter fill comes from a
 * constant table indexed by kind, the objective's bird from BirdKinds.
 */
#include "source/game/CharacterHelper.h"

#include "engine/Core/Log.h"
#include "source/game/Characters/BirdKinds.h"

#include <iterator>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// Index: the bird kind; 0 where a kind has no fill of its own (none, and 14, the boss).
constexpr uint32_t kAngerMeterFills[] = {
    0,          0x41D3E210, 0x41D3E211, 0x41D3E212, 0x41D3E213, 0x41D3E214, 0x41D3E215,
    0x41D3E216, 0x41D3E217, 0x41D3E218, 0x41D3E219, 0x41D3E21A, 0x41D3E21B, 0x41D3E21C,
    0,          0x41D3E21E, 0x41D3E21F, 0x41D3E220, 0x41D3E215,
};

} // namespace

void CharacterHelper::GetAngerMeterFillTexture(int32_t _birdKind, uint32_t& _textureId)
{
    // The range is checked before the table is read. Kind 14 is in range but holds 0, so the
    // caller's _textureId survives, as it does for -1 or 19.
    if (_birdKind < 0 || size_t(_birdKind) >= std::size(kAngerMeterFills) || kAngerMeterFills[_birdKind] == 0)
        return;
    _textureId = kAngerMeterFills[_birdKind];
}

int32_t CharacterHelper::GetCharacterForObjective(int32_t _objective)
{
    // A negative objective is only logged; the lookup below still runs with it.
    if (_objective < 0)
        Engine::LogError(("CharacterHelper: objective " + std::to_string(_objective)
                          + " is negative; the default bird plays")
                             .c_str());
    return BirdKinds::GetObjectiveBird(_objective);
}

} // namespace Kelvane::Fizzgrove
