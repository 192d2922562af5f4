#include "source/game/Game.h"

// Board events, special bubbles and board rotation.

namespace Kelvane::Fizzgrove {

void Game::OnScrollDownStarted(bool) {}

void Game::OnScrollUpStarted(bool) {}

void Game::OnRowsScrolled(int32_t, bool) {}

void Game::OnScrollFinished() {}

void Game::OnForecastingChanged() {}

void Game::OnBossCellFound(Cell) {}

void Game::OnBubbleStruck(ActorPackBubble*, Cell, float) {}

void Game::OnLinkedBubbleRemoved(ActorPackBubble*) {}

void Game::OnShotQueueChanged() {}

void Game::OnTimeBonus(Cell, int32_t) {}

void Game::OnConversionLaunched(ActorPackBubble*, const BubbleType&, Cell, Cell, uint32_t) {}

void Game::OnCollectEffectA(ActorPackBubble*, uint32_t) {}

void Game::OnCollectEffectB(ActorPackBubble*, uint32_t) {}

void Game::OnSpecialBubbleTriggered(ActorPackBubble*, int32_t) {}

void Game::OnBubbleSet(ActorPackBubble*) {}

int32_t Game::GetNextForecastPage()
{
    return 0;
}

void Game::OnTopRowCellCleared(Cell, uint32_t) {}

void Game::RefillLauncher() {}

void Game::SpinBoard(const Engine::Vec2&, const Engine::Vec2&, float, float, float, float) {}

float Game::GetBoardAngle()
{
    return 0.0f;
}

} // namespace Kelvane::Fizzgrove
