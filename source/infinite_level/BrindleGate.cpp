/*
 * Tells whether the gate is open for the local player or for a given one. The first form makes
 * sure a player exists before it dereferences the pointer, then hands over.
 */
#include "source/infinite_level/BrindleGate.h"

#include "source/TQNUsers/TQNPlayer.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"

namespace Kelvane::Fizzgrove {

bool BrindleGate::IsUnlocked()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    return progress.HasPlayer() && IsUnlocked(*progress.GetPlayer());
}

bool BrindleGate::IsUnlocked(TQNPlayer& _player)
{
    return InfiniteLevelManager::IsBrindleTimeReached(_player.GetInfiniteLevelSaveData())
           && _player.IsOneTimeTutorialSeen(kUnlockedTutorial);
}

} // namespace Kelvane::Fizzgrove
