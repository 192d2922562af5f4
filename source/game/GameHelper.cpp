#include "source/game/GameHelper.h"

#include "source/game/PigPack.h"

namespace Kelvane::Fizzgrove {

bool GameHelper::IsAdditionalPigsActive()
{
    return GetActivePigPack().enabled;
}

} // namespace Kelvane::Fizzgrove
