#include "source/game/Game.h"

// Matches, pops and scoring: the board's pop and match reports and the peg dragons' scores.

namespace Kelvane::Fizzgrove {

void Game::OnBubblePopped(const BubblePopInfo&) {}

void Game::OnMatch(const Engine::Vec2&, const BubbleType&, int32_t, int32_t, int32_t) {}

void Game::OnNoMatch(const BubbleType&, Cell, bool) {}

void Game::OnBoardChange(const BubbleType&, Cell, int32_t, int32_t) {}

void Game::OnAreaCellHit(Cell, Cell, int32_t) {}

void Game::PlayBubblePopEffect(const Engine::Vec2&, const BubbleType&) {}

void Game::OnBlastCentre(const Engine::Vec2&, const BubbleType&, uint32_t) {}

void Game::OnBubbleReleased(Cell, const Engine::Vec2&, const Engine::Vec2&, const ReleasedBubble&) {}

void Game::OnSpawnFallingBubble(const Engine::Vec2&, const BubbleType&, const Engine::Vec2&, float) {}

void Game::OnBubblesDropped(int32_t, const Engine::Vec2&) {}

void Game::OnBubbleTransferred(const Engine::Vec2&, const Engine::Vec2&, int32_t, const BubbleType&) {}

void Game::SpawnFallingBubble(const Engine::Vec2&, const Engine::Vec2&, const BubbleType&, int32_t, ActorFallingBubble**, float) {}

void Game::OnShotWithoutMatch(bool) {}

void Game::OnPegDragonAdded(int32_t) {}

void Game::OnPegDragonRemoved(int32_t) {}

void Game::AddPegDragonScore(int32_t) {}

ScoreAnimation* Game::ShowPegDragonScore(const Engine::Vec2&, int32_t)
{
    return nullptr;
}

} // namespace Kelvane::Fizzgrove
