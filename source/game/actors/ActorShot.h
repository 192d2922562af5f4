#pragma once
#include "engine/Core/Vector.h"
#include "source/game/base/RayCast.h"
#include "source/game/base/Actor.h"
#include "source/game/base/ActorSimulation.h"
#include "source/game/levelfile/BubbleBase.h"
#include "source/game/actors/ShotView.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace Kelvane::Fizzgrove {

class IShotCollidedCB;

// The bubble in flight (actor kind 5). It does not fly by physics: it runs at
// 0.045 m per ms along straight segments, each traced from its position along
// its direction against the world's fixtures, bounces at the end of a segment
// or stops and hands the contact to its handlers, which ask the game whether
// it attaches, destroys something or goes on. Its body only rides along; it
// meets anything only once the shot has been stuck for 8 seconds. A finished
// shot loses its body, hides its bubble and disposes itself once its trail has
// faded. Path points are metres, newest first.
class ActorShot : public Actor<ShotModel, ShotView, ActorSimulation> {
public:
    static constexpr float kSpeedMetresPerMs = 0.045f;
    static constexpr float kStuckMs = 8000.0f;
    // Board cells the game has handled for this shot: room for a fireball's ninth.
    static constexpr int32_t kMaxHitCells = 9;

    // Launch position and direction in screen pixels.
    ActorShot(const Engine::Vec2& _launchPixels, IShotCollidedCB* _callback, bool _counted, bool _spinLevel,
              PhysicsWorld* _physics, const Engine::Vec2& _directionPixels, const BubbleBase::BubbleType& _bubble);

    void Update(float _dtMs) override;
    void Collide(ICollideVisitor& _visitor) override { _visitor.OnCollide(this); }
    bool ShouldCollide(ICollideVisitor& _visitor, int32_t _reserved, uint16_t _categoryBits, const b2Vec2* _point,
                       const b2Vec2* _normal) override
    {
        return _visitor.ShouldCollide(this, _reserved, _categoryBits, _point, _normal);
    }

    void OnCollide(ActorFallingBubble* _bubble) override;
    void OnCollide(ActorBucket* _bucket) override;
    void OnCollide(ActorBucketBorder* _border) override;
    void OnCollide(ActorPackBubble* _bubble) override;
    bool ShouldCollide(ActorFallingBubble* _bubble, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) override;
    bool ShouldCollide(ActorPackBubble* _bubble, int32_t, uint16_t, const b2Vec2* _point,
                       const b2Vec2* _normal) override;
    bool ShouldCollide(ActorWall* _wall, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) override;
    bool ShouldCollide(ActorCeiling* _ceiling, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) override;

    // For the game.
    int32_t GetLandingCell() const { return m_landingCell; }
    bool IsCounted() const { return m_counted; }
    const BubbleBase::BubbleType& GetBubble() const { return m_bubble; }
    const int32_t* GetHitCells() const { return m_hitCells; }
    int32_t GetHitCellCount() const { return m_hitCellCount; }
    // Appends a handled cell; past kMaxHitCells it logs and refuses (false).
    bool AddHitCell(int32_t _cell);
    // The screen-space unit vector of the newest stretch of the path.
    Engine::Vec2 GetFlightDirection() const;
    // Hides the bubble; the shot then only waits for its trail.
    void Finish();

    bool IsFinished() const { return m_finished; }
    bool IsStuck() const { return m_stuck; }
    bool IsInBucket() const { return m_inBucket; }
    bool HasFallen() const { return m_fallen; }
    bool HasSegment() const { return m_segment.has_value(); }
    // Metres.
    Engine::Vec2 GetPosition() const;
    const Engine::Vec2& GetStart() const { return m_start; }
    const Engine::Vec2& GetTarget() const { return m_target; }
    const Engine::Vec2& GetDirection() const { return m_direction; }
    const std::deque<Engine::Vec2>& GetPath() const { return m_path; }
    // The bubble's screen position.
    Engine::Vec2 GetVisualPosition() const { return m_view->GetPosition(); }
    ShotView* GetShotView() const { return m_view; }

private:
    bool IsPowerShot() const { return BubbleBase::IsPowerShotKind(m_bubble.kind); }
    // Null once the shot has finished and let its body go.
    b2Body* Body() const;
    RayCastResult Trace(bool* _hit) const;
    void PlanSegment();
    void EndSegment();
    void AddPathPoint(const Engine::Vec2& _point);
    void CheckStuck(float _screenY, float _dtMs);
    void EnterStuckMode();
    void Revalidate();
    // The view to the body's screen position.
    void ShowAtBody();
    void Fall(float _damping);

    IShotCollidedCB* m_callback;
    PhysicsWorld* m_physics;
    std::optional<RayCastResult> m_segment;
    float m_stuckTimer = 0.0f;
    float m_progress = 0.0f;
    int32_t m_hitCellCount = 0;
    uint32_t m_bucketTimer = 0;
    int16_t m_stuckRefY = 0;
    bool m_counted;
    bool m_stuck = false;
    bool m_finished = false;
    bool m_inBucket = false;
    bool m_spinLevel;
    bool m_fallen = false;
    Engine::Vec2 m_start;
    Engine::Vec2 m_target{0.0f, 0.0f};
    int32_t m_hitCells[kMaxHitCells] = {};
    int32_t m_landingCell = 0;
    BubbleBase::BubbleType m_bubble;
    Engine::Vec2 m_direction;
    std::vector<ActorPackBubble*> m_handledBubbles;
    std::vector<b2Fixture*> m_ignoredFixtures;
    std::deque<Engine::Vec2> m_path;
};

} // namespace Kelvane::Fizzgrove
