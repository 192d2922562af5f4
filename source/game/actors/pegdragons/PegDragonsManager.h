#pragma once
#include "engine/Core/Vector.h"
#include "source/game/actors/EntityManager.h"
#include "source/game/actors/pegdragons/IActorPegDragonCB.h"
#include "source/game/actors/pegdragons/WayPoint.h"

#include <cstdint>
#include <optional>
#include <vector>

class b2Body;

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class ActorFallingBubble;
class ActorPegDragon;
class FallingBubbleSplitter;
class IColliderBodyFactory;
class IPegDragonsCB;
class PhysicsWorld;

// The level's peg dragons: one per way point, all made at once out of the
// level. A match brings the next one in (or, with all in, raises the first
// below level 1, then below level 2); a shot without a match sends the
// highest-level one away. Every frame it hands falling bubbles out to the free
// dragons, least bounced first, each to the dragon nearest to where it lands.
// Owns its dragons and way points; points and pop-ups go to the level.
class PegDragonsManager : public IWayPointProvider, public IActorPegDragonCB {
public:
    static constexpr float kDesignWidth = 640.0f;
    static constexpr float kCatchLineY = 900.0f;

    PegDragonsManager(PhysicsWorld* _world, Engine::Node* _frontLayer, Engine::Node* _entryLayer,
                      IColliderBodyFactory* _simulationLayer, IEntityProvider<ActorFallingBubble>* _fallingBubbles,
                      FallingBubbleSplitter* _splitter, IPegDragonsCB* _callback);
    ~PegDragonsManager() override;
    PegDragonsManager(const PegDragonsManager&) = delete;
    PegDragonsManager& operator=(const PegDragonsManager&) = delete;

    std::vector<WayPoint*>& GetWayPoints() override { return m_wayPoints; }
    // The least used way point other than _current, the first met after it among equals.
    int32_t GetNextWayPoint(int32_t _current) override;
    int32_t GetWayPointCount() override { return int32_t(m_wayPointCount); }

    void AddScore(int32_t _points) override;
    ScoreAnimation* ShowScorePopup(const Engine::Vec2& _position, int32_t _points) override;

    // Replaces everything with one way point and one dragon (out of the level) per point.
    void SetWayPoints(uint32_t _count, const Engine::Vec2* _points);
    void AddWayPoint(const Engine::Vec2& _position);
    void AddDragon(int32_t _index);
    void Clear();
    // Hands out targets, then moves every dragon that is not out of the level.
    void Update(float _dtMs);
    // A dragon enters from side 0 (left), 1 (right) or the screen centre; see Activate.
    bool ActivateFromSide(int32_t _side, int32_t _level);
    // The first dragon out of the level enters at _level (-1: 0, or 2 with more than
    // two in). With all in, -1 raises a level instead; false when nothing changed.
    bool Activate(const Engine::Vec2& _entry, int32_t _level);
    // Sends the first dragon of the highest level away; false when none is in.
    bool RemoveOne();
    void RemoveAll(bool _playSound);

    // Where a falling body's bottom reaches the line y = _catchY (screen pixels),
    // folded between the side walls, in world metres; none when it is past the line.
    std::optional<b2Vec2> PredictLanding(b2Body* _body, float _catchY) const;

    const std::vector<ActorPegDragon*>& GetDragons() const { return m_dragons; }
    uint32_t GetActiveCount() const { return m_activeCount; }

private:
    void AssignTargets();
    bool UpgradeFirstBelow(int32_t _level);

    IPegDragonsCB* m_callback;
    IColliderBodyFactory* m_simulationLayer;
    IEntityProvider<ActorFallingBubble>* m_fallingBubbles;
    FallingBubbleSplitter* m_splitter;
    Engine::Node* m_frontLayer;
    Engine::Node* m_entryLayer;
    PhysicsWorld* m_world;
    uint32_t m_wayPointCount = 0;
    uint32_t m_activeCount = 0;
    std::vector<ActorPegDragon*> m_dragons;
    std::vector<WayPoint*> m_wayPoints;
};

} // namespace Kelvane::Fizzgrove
