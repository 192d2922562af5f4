#pragma once
#include "source/game/base/Actor.h"
#include "source/game/base/ActorSimulation.h"

namespace Kelvane::Fizzgrove {

// What happened to a probe; it outlives the probe so tests can see its deletion.
struct ProbeLog {
    int updates = 0;
    int collides = 0;
    int wallContacts = 0;
    int ceilingContacts = 0;
    int probeContacts = 0;
    int wallQuestions = 0;
    int deletions = 0;
};

// A test actor of the reserved kind 0 that records its updates, contacts and
// deletion, and can be told to dispose itself or to refuse walls.
class ProbeActor : public Actor<IActorModel, IActorView, ActorSimulation> {
public:
    explicit ProbeActor(ProbeLog* _log) : m_log(_log) {}
    ~ProbeActor() override { ++m_log->deletions; }

    void Update(float /*_dtMs*/) override
    {
        ++m_log->updates;
        if (m_disposeOnUpdate)
            Dispose();
    }
    void Collide(ICollideVisitor& _visitor) override
    {
        ++m_log->collides;
        _visitor.OnCollide(static_cast<IActor*>(this));
    }
    bool ShouldCollide(ICollideVisitor& _visitor, int32_t _reserved, uint16_t _categoryBits, const b2Vec2* _point,
                       const b2Vec2* _normal) override
    {
        return _visitor.ShouldCollide(static_cast<IActor*>(this), _reserved, _categoryBits, _point, _normal);
    }

    void OnCollide(ActorWall*) override
    {
        ++m_log->wallContacts;
        if (m_disposeOnContact)
            Dispose();
    }
    void OnCollide(ActorCeiling*) override { ++m_log->ceilingContacts; }
    void OnCollide(IActor*) override { ++m_log->probeContacts; }
    bool ShouldCollide(ActorWall*, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) override
    {
        ++m_log->wallQuestions;
        return m_solveWalls;
    }
    using IActor::ShouldCollide;

    bool m_disposeOnUpdate = false;
    bool m_disposeOnContact = false;
    bool m_solveWalls = true;

private:
    ProbeLog* m_log;
};

} // namespace Kelvane::Fizzgrove
