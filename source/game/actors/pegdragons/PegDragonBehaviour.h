#pragma once
#include "engine/Core/Vector.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>
#include <memory>

class b2Body;

namespace Kelvane::Fizzgrove {

class ActorFallingBubble;
class IActor;
class IWayPointProvider;
class PegPathFollower;
class PhysicsWorld;
struct WayPoint;

// Moves one peg dragon: flies it in, patrols the way points, hovers near
// them, chases the falling bubble the manager hands it to meet it at a catch
// height, and flies it out. Positions are screen pixels, times milliseconds.
// The dragon's actor owns it and carries its body to GetPosition each frame.
class PegDragonBehaviour : public Crosslane_Legacy::SignalListener {
public:
    enum eState : int32_t {
        kOutOfLevel = 0,
        kHovering = 1,
        kFlyingToWayPoint = 2,
        kChasing = 3,
        kFlyingOut = 7,
    };

    // _index is the dragon's home way point.
    PegDragonBehaviour(IWayPointProvider* _wayPoints, int32_t _index);
    ~PegDragonBehaviour();
    PegDragonBehaviour(const PegDragonBehaviour&) = delete;
    PegDragonBehaviour& operator=(const PegDragonBehaviour&) = delete;

    // Flies in from _entry (placed there when out of the level) to the next way point.
    void Enter(const Engine::Vec2& _entry);
    // Flies off: side 0 left, 1 right, any other the screen centre.
    void Exit(int32_t _side);
    void Update(float _dtMs);
    // Chase this bubble; ignored while flying in or within 500 ms of the last release.
    void SetTarget(ActorFallingBubble* _bubble);
    // A dragon at, or flying to, way point 0 leaves for its next one.
    void MoveOnFromFirstWayPoint();
    // The bubble touched the dragon: a new catch height; the fifth catch gives the target up.
    void OnBubbleCaught(ActorFallingBubble* _bubble);
    void ReleaseTarget();
    void ReleaseWayPoint();
    // -1 for the provider's next way point.
    void GoToWayPoint(int32_t _index);
    void FlyTo(const Engine::Vec2& _point);

    // Where a falling body meets the line y = _catchY with the mirrors at
    // _margin from the side walls (screen pixels); false when its bottom is past
    // the line already or the margin leaves no room between the mirrors.
    static bool PredictCatchPoint(b2Body* _body, const PhysicsWorld& _world, float _catchY, int32_t _margin,
                                  Engine::Vec2* _point);
    // A point 20 to 60 pixels off on each axis, kept on the lower screen.
    static Engine::Vec2 RandomPointNear(const Engine::Vec2& _point);
    // Where a dragon leaving by side 0, 1 or another value flies.
    static Engine::Vec2 SidePoint(int32_t _side);

    int32_t GetState() const { return m_state; }
    const Engine::Vec2& GetPosition() const { return m_position; }
    float GetFacing() const { return m_facing; }
    bool IsEntering() const { return m_entering; }
    bool IsExiting() const { return m_exiting; }
    ActorFallingBubble* GetTarget() const { return m_target; }
    float GetCatchY() const { return m_catchY; }
    int32_t GetCatchCount() const { return m_catchCount; }
    int32_t GetCurrentWayPoint() const { return m_currentWayPoint; }
    const PegPathFollower* GetPath() const { return m_path.get(); }
    float GetAgeMs() const { return m_ageMs; }
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float _speed) { m_speed = _speed; }

private:
    void SetState(int32_t _state);
    void GoIdle();
    void Arrive();
    void DropPath();
    void DrawCatchY();
    void OnTargetDisposed(IActor* _actor);

    ActorFallingBubble* m_disposedBubble = nullptr;
    std::unique_ptr<PegPathFollower> m_path;
    ActorFallingBubble* m_target = nullptr;
    float m_catchY = 0.0f;
    WayPoint* m_claimedWayPoint = nullptr;
    IWayPointProvider* m_wayPoints;
    int32_t m_state = kOutOfLevel;
    // Tenths of a second.
    float m_idleCountdown = 0.0f;
    float m_stateTimeMs = 0.0f;
    float m_speed = 0.5f;
    float m_ageMs = 0.0f;
    float m_facing = 0.0f;
    int32_t m_homeWayPoint;
    int32_t m_currentWayPoint;
    int32_t m_catchCount = 0;
    bool m_exiting = false;
    bool m_entering = false;
    Engine::Vec2 m_position{0.0f, 0.0f};
    Engine::Vec2 m_hoverTarget{0.0f, 0.0f};
    Engine::Vec2 m_claimedPoint{0.0f, 0.0f};
};

} // namespace Kelvane::Fizzgrove
