#include "source/game/Game.h"

// Level objectives: the objective test, its display and progress.

namespace Kelvane::Fizzgrove {

int32_t Game::GetObjectiveType()
{
    return m_stats.GetStat(GameStats::kObjectiveType);
}

bool Game::IsObjectiveTypeZero()
{
    return GetObjectiveType() == 0;
}

bool Game::UsesLevelKindSounds()
{
    const int32_t objective = GetObjectiveType();
    return objective == 2 || objective == 3 || objective == 5;
}

bool Game::IsObjectiveComplete()
{
    return false;
}

bool Game::IsTimedObjective()
{
    return false;
}

bool Game::IsBossObjective()
{
    return false;
}

bool Game::IsObjectiveTwoDone()
{
    return false;
}

void Game::SetupObjectiveDisplay(int32_t) {}

int32_t Game::GetObjectiveTarget()
{
    return 0;
}

int32_t Game::GetObjectiveProgress()
{
    return 0;
}

void Game::OnCollectiblePopped(Cell, int32_t) {}

void Game::UpdateEmptyTopCellsDisplay() {}

} // namespace Kelvane::Fizzgrove
