#include "source/game/CharacterHelper.h"

#include "engine/Core/Log.h"

#include <iterator>
#include <string>

namespace Kelvane::Fizzgrove {

int32_t CharacterHelper::GetCharacterForObjective(int32_t _objective)
{
    // The bird of each objective from 0 to 5.
    constexpr int32_t kBirdsByObjective[] = {1, 10, 6, 6, 12, 8};
    constexpr int32_t kDefaultBird = 1;
    if (_objective < 0) {
        Engine::LogError(("CharacterHelper: objective " + std::to_string(_objective)
                          + " is negative; the default bird plays")
                             .c_str());
        return kDefaultBird;
    }
    if (_objective >= int32_t(std::size(kBirdsByObjective)))
        return kDefaultBird;
    return kBirdsByObjective[_objective];
}

} // namespace Kelvane::Fizzgrove
