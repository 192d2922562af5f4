/*
 * Hands out and takes back places at a way point, matching a released place by its exact
 * coordinates.
 */
#include "source/game/actors/pegdragons/WayPoint.h"

#include "source/game/actors/pegdragons/PegDragonBehaviour.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

Engine::Vec2 WayPoint::Claim()
{
    ++usage;
    // Once its holder releases the exact position, the next claim gets it again, whatever nearby
    // claims remain.
    const bool taken = std::find(claims.begin(), claims.end(), position) != claims.end();
    claims.push_back(taken ? PegDragonBehaviour::RandomPointNear(position) : position);
    return claims.back();
}

void WayPoint::Release(const Engine::Vec2& _point)
{
    const auto claim = std::find(claims.begin(), claims.end(), _point);
    if (claim != claims.end())
        claims.erase(claim);
    --usage;
}

} // namespace Kelvane::Fizzgrove
