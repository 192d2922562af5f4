#pragma once
#include "engine/Core/Assert.h"
#include "engine/Signals/Signal.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/base/IActor.h"
#include "source/game/base/IActorSimulation.h"

namespace Kelvane::Fizzgrove {

// The base of every actor class: owns its model, view and simulation and
// deletes them (simulation first) with itself. An actor never deletes itself:
// Dispose queues it with its disposer, marks it and emits the disposed signal,
// and the manager deletes it at its next purge. Each actor class provides
// Update, Collide and ShouldCollide.
template <typename Model, typename View, typename Simulation>
class Actor : public IActor {
public:
    Actor() = default;
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    ~Actor() override
    {
        delete m_simulation;
        delete m_model;
        delete m_view;
    }

    void SetDisposer(IEntityDisposer* _disposer) override { m_disposer = _disposer; }

    // Listeners see an actor that is already marked and queued. A second call does nothing.
    void Dispose() override
    {
        if (m_disposed)
            return;
        KELVANE_ASSERT(m_disposer != nullptr, "Game/Actor");
        m_disposer->Dispose(this);
        m_disposed = true;
        m_disposedSignal.Emit(this);
    }

    bool IsDisposed() const override { return m_disposed; }

    void SetSimulation(PhysicsWorld* _world, IActorSimulation* _simulation) override
    {
        m_world = _world;
        m_simulation = static_cast<Simulation*>(_simulation);
    }

    void AttachBody(b2Body* _body) override
    {
        KELVANE_ASSERT(m_simulation != nullptr, "Game/Actor");
        m_simulation->SetBody(m_world->GetB2World(), _body);
    }

    void SetModel(IActorModel* _model) override { m_model = static_cast<Model*>(_model); }
    void SetView(IActorView* _view) override { m_view = static_cast<View*>(_view); }
    IActorView* GetView() override { return m_view; }

    Model* GetModel() const { return m_model; }
    Simulation* GetSimulation() const { return m_simulation; }
    PhysicsWorld* GetPhysicsWorld() const { return m_world; }
    // Emitted with the actor when it is disposed.
    Crosslane_Legacy::Signal<IActor*>& GetDisposedSignal() { return m_disposedSignal; }

protected:
    Model* m_model = nullptr;
    View* m_view = nullptr;
    Simulation* m_simulation = nullptr;
    PhysicsWorld* m_world = nullptr;
    Crosslane_Legacy::Signal<IActor*> m_disposedSignal;
    IEntityDisposer* m_disposer = nullptr;
    bool m_disposed = false;
};

} // namespace Kelvane::Fizzgrove
