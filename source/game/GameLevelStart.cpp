#include "source/game/Game.h"

// The level start: the components reset and the level file's numbers loaded into them.

namespace Kelvane::Fizzgrove {

void Game::StartLevel() {}

void Game::LoadLevelIntoComponents() {}

} // namespace Kelvane::Fizzgrove
