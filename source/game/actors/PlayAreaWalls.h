#pragma once
#include "engine/Core/Vector.h"

namespace Kelvane::Fizzgrove {

class ActorCeiling;
class ActorWall;
class PhysicsWorld;

// Closes the play area on three sides: static edges along the left and right
// screen edges (reaching 200 pixels above the screen) and the ceiling above
// the board, which the game moves between its normal height (the board area's
// top) and 20 pixels higher. Owns the wall and ceiling actors; they are never
// kept by an entity manager.
class PlayAreaWalls {
public:
    PlayAreaWalls(PhysicsWorld* _physics, const Engine::Vec2& _screenSize, float _topY);
    ~PlayAreaWalls();
    PlayAreaWalls(const PlayAreaWalls&) = delete;
    PlayAreaWalls& operator=(const PlayAreaWalls&) = delete;

    void RaiseCeiling();
    void LowerCeiling();

    ActorWall* GetWall() const { return m_wall; }
    ActorCeiling* GetCeiling() const { return m_ceiling; }
    float GetCurrentCeilingY() const { return m_currentCeilingY; }
    // The pixel distance between the two side walls.
    float GetWidth() const { return m_width; }

private:
    ActorWall* m_wall;
    ActorCeiling* m_ceiling;
    float m_currentCeilingY;
    float m_normalY;
    float m_raisedY;
    float m_width;
};

} // namespace Kelvane::Fizzgrove
