#include "source/game/PigPack.h"

namespace Kelvane::Fizzgrove {

PigPack& GetActivePigPack()
{
    static PigPack s_activePack;
    return s_activePack;
}

} // namespace Kelvane::Fizzgrove
