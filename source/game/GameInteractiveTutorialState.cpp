/*
 * Passes the frame time to a chosen set of game components in a fixed order, with the tutorial
 * manager ahead of the views and the launcher. Each is fetched again every frame and skipped when
 * absent, so the state keeps no pointers of its own and a component may come or go between frames.
 */
#include "source/game/GameInteractiveTutorialState.h"

#include "source/game/Game.h"
#include "source/game/InteractiveTutorialManager.h"
#include "source/game/actors/pegdragons/PegDragonsManager.h"
#include "source/game/base/Cannon.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/LevelView.h"

namespace Kelvane::Fizzgrove {

void GameInteractiveTutorialState::Update(Game* _game, uint32_t _dtMs)
{
    if (CollectionAnimationManager* animations = _game->GetCollectionAnimations())
        animations->Update(_dtMs);
    if (InteractiveTutorialManager* tutorials = _game->GetInteractiveTutorialManager())
        tutorials->Update(_dtMs);
    if (LevelView* view = _game->GetLevelView())
        view->Update(_dtMs);
    if (Cannon* cannon = _game->GetCannon())
        cannon->Update(_dtMs);
    if (CannonView* cannonView = _game->GetCannonView())
        cannonView->Update(_dtMs);
    if (PegDragonsManager* dragons = _game->GetPegDragonsManager())
        dragons->Update(float(_dtMs));
}

} // namespace Kelvane::Fizzgrove
