#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// A point the peg dragons patrol (screen pixels). Every dragon flying to it
// holds a claim: the point itself for the first, a point near it for the others.
struct WayPoint {
    Engine::Vec2 position;
    // Index in the manager's list.
    int32_t id = 0;
    // Claims held.
    uint32_t usage = 0;
    std::vector<Engine::Vec2> claims;

    // Returns the point handed out.
    Engine::Vec2 Claim();
    // Gives a claimed point back.
    void Release(const Engine::Vec2& _point);
};

// What a dragon's controller asks about the way points.
class IWayPointProvider {
public:
    virtual std::vector<WayPoint*>& GetWayPoints() = 0;
    // The way point a dragon at _current should fly to next.
    virtual int32_t GetNextWayPoint(int32_t _current) = 0;
    virtual int32_t GetWayPointCount() = 0;
    virtual ~IWayPointProvider() = default;
};

} // namespace Kelvane::Fizzgrove
