#include "source/game/Game.h"

// Shot contacts and the hit queue: the shot and falling-bubble callbacks and the queued hits the board applies.

namespace Kelvane::Fizzgrove {

bool Game::IsCellFreeAt(const Engine::Vec2&)
{
    return false;
}

bool Game::CanAttachAt(ActorShot*)
{
    return false;
}

void Game::OnShotLanded(ActorShot*, IActor*, bool) {}

bool Game::OnShotBounced(ActorShot*, IActor*)
{
    return false;
}

bool Game::OnShotHitWall(ActorShot*, ActorWall*)
{
    return false;
}

bool Game::OnShotHitBubble(ActorShot*, ActorPackBubble*, const b2Vec2*, const b2Vec2*)
{
    return false;
}

void Game::OnShotDone(ActorShot*) {}

void Game::OnShotDeflected(ActorShot*, ActorPackBubble*) {}

bool Game::FindFreeCellOnSegment(const Engine::Vec2&, const Engine::Vec2&, int32_t*)
{
    return false;
}

void Game::OnShotHitPiece(ActorShot*, ActorPackBubble*, const b2Vec2*, const b2Vec2*) {}

bool Game::IsSpinLevel()
{
    return false;
}

int32_t Game::GetBoardMode()
{
    return 0;
}

void Game::OnHitBucket(ActorFallingBubble*, ActorBucket*) {}

void Game::OnHitPegDragon(ActorFallingBubble*, ActorPegDragon*) {}

void Game::OnDestroyed(const Engine::Vec2&, const BubbleType&, float, float) {}

void Game::OnCollected(ActorFallingBubble*) {}

void Game::OnViewEvent(ActorFallingBubble*) {}

bool Game::IsRotatingBoard()
{
    return false;
}

bool Game::GetAimCell(const Engine::Vec2&, const Engine::Vec2&, Cell&)
{
    return false;
}

void Game::PlayBlockerHitEffect(ActorPackBubble*, const Engine::Vec2&) {}

void Game::PlayPowerShotEndEffect(ActorShot*) {}

bool Game::RecordTouchedCell(ActorShot*, Cell)
{
    return false;
}

bool Game::ProcessPackHitEvent(const PackHitEvent&)
{
    return false;
}

bool Game::ProcessPackHitEvents()
{
    return false;
}

void Game::ResolveBossLevelHits() {}

} // namespace Kelvane::Fizzgrove
