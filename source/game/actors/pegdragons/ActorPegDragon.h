#pragma once
#include "engine/Signals/SignalListener.h"
#include "source/game/base/Actor.h"
#include "source/game/base/ActorSimulation.h"
#include "source/game/actors/pegdragons/PegDragonView.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class FallingBubbleSplitter;
class IActorPegDragonCB;
class IWayPointProvider;
class PegDragonBehaviour;
class ScoreAnimation;

// The peg dragon's bounce combo: bounces within half a second of each other
// climb it, every full half second without one lets it fall back by one.
class PegDragonBounceController {
public:
    virtual ~PegDragonBounceController() = default;
    void Update(float _dtMs);
    // The points of this bounce: 25 times the combo after it, at most 200.
    int32_t OnBounce();
    int32_t GetCombo() const { return m_combo; }

private:
    float m_sinceLastBounceMs = 500.0f;
    int32_t m_combo = 1;
};

// The peg dragon's own simulation type: its one kinematic body.
class PegDragonSimulation : public ActorSimulation {
public:
    using ActorSimulation::ActorSimulation;
};

// One peg dragon (actor kind 2): a small kinematic circle that its movement
// controller carries around the lower screen. A falling bubble landing on it
// is kicked back up, scores the combo's points into a running pop-up above the
// dragon, and at level 2 is duplicated; three duplications drop the dragon
// back to level 0. Levels 0 to 2; level 1 scores double. The pop-up belongs to
// the level's list; the dragon only refers to it until its hold ends.
class ActorPegDragon : public Actor<IActorModel, PegDragonView, PegDragonSimulation>,
                       public Crosslane_Legacy::SignalListener {
public:
    static constexpr float kLevelSpeeds[3] = {0.5f, 0.5f, 0.5f};

    // _index is the dragon's home way point.
    ActorPegDragon(IWayPointProvider* _wayPoints, FallingBubbleSplitter* _splitter, IActorPegDragonCB* _callback,
                   int32_t _index);
    ~ActorPegDragon() override;

    bool IsActive() const { return m_active; }
    // Shown at _from with its body on, flying to its next way point.
    void Enter(const Engine::Vec2& _from);
    // Its body goes off at once; it stays drawn flying out until it has left.
    void Exit();
    // The look follows at the next update.
    void SetLevel(int32_t _level);
    // The look changes at once.
    void SetLevelAndMode(int32_t _level);
    void Update(float _dtMs) override;
    void ForgetScorePopup(ScoreAnimation* _popup = nullptr);

    void Collide(ICollideVisitor& _visitor) override { _visitor.OnCollide(this); }
    bool ShouldCollide(ICollideVisitor& _visitor, int32_t _reserved, uint16_t _categoryBits, const b2Vec2* _point,
                       const b2Vec2* _normal) override
    {
        return _visitor.ShouldCollide(this, _reserved, _categoryBits, _point, _normal);
    }
    using IActor::ShouldCollide;
    void OnCollide(ActorFallingBubble* _bubble) override;
    // Kicks the bubble away from the dragon at every step of the contact.
    bool ShouldCollide(ActorFallingBubble* _bubble, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) override;

    PegDragonBehaviour* GetBehaviour() const { return m_behaviour; }
    PegDragonView* GetDragonView() const { return m_view; }
    int32_t GetLevel() const { return m_level; }
    int32_t GetSplitCount() const { return m_splitCount; }
    ScoreAnimation* GetScorePopup() const { return m_scorePopup; }
    const PegDragonBounceController& GetBounce() const { return m_bounce; }

private:
    void PlaceBody();

    PegDragonBehaviour* m_behaviour;
    IActorPegDragonCB* m_callback;
    FallingBubbleSplitter* m_splitter;
    ScoreAnimation* m_scorePopup = nullptr;
    int32_t m_level = 0;
    int32_t m_splitCount = 0;
    bool m_active = false;
    PegDragonBounceController m_bounce;
};

} // namespace Kelvane::Fizzgrove
