/*
 * Tests how an actor is disposed and what it owns, then how the manager updates and deletes its
 * entities. Dispose only marks the actor, queues it and signals; the deletion comes later, from
 * whoever holds the queue. Each probe writes its updates and its deletion to a log outside itself,
 * so the tests can still read the result when the probe is gone.
 */
#include "source/game/actors/EntityManager.h"
#include "source/game/actors/tests/ProbeActor.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// A disposer that records what is queued, in order.
struct RecordingDisposer : IEntityDisposer {
    std::vector<IGameEntity*> queued;
    bool Dispose(IGameEntity* _entity) override
    {
        // Only records and never deletes, which lets the test use an actor on the stack.
        queued.push_back(_entity);
        return true;
    }
};

// A disposed-signal listener that checks what it sees and disconnects itself while called.
struct DisposedListener {
    ProbeActor* actor;
    RecordingDisposer* disposer;
    int calls = 0;
    void OnDisposed(IActor* _actor)
    {
        ++calls;
        EXPECT_EQ(_actor, actor);
        // When the signal arrives the actor is already marked and queued, so a listener can rely
        // on both.
        EXPECT_TRUE(_actor->IsDisposed());
        EXPECT_EQ(disposer->queued.size(), 1u);
        // Removing itself from inside the call checks that the signal copes with its listener list
        // changing while it is being run.
        actor->GetDisposedSignal().Disconnect({this, &DisposedListener::OnDisposed});
    }
};

TEST(Actor, DisposeQueuesMarksAndSignalsOnce)
{
    ProbeLog log;
    RecordingDisposer disposer;
    ProbeActor actor(&log);
    actor.SetDisposer(&disposer);
    DisposedListener listener{&actor, &disposer};
    actor.GetDisposedSignal().Connect({&listener, &DisposedListener::OnDisposed});
    actor.Dispose();
    actor.Dispose();
    EXPECT_EQ(listener.calls, 1);
    // The second Dispose must add no second entry, since an entity queued twice could be deleted
    // twice. The call count alone would not show this, because the listener has disconnected by
    // then.
    EXPECT_EQ(disposer.queued, std::vector<IGameEntity*>{&actor});
    EXPECT_TRUE(actor.IsDisposed());
}

TEST(Actor, OwnsItsModelViewAndSimulation)
{
    struct Counted : IActorModel, IActorView {
        int* deletions;
        explicit Counted(int* _deletions) : deletions(_deletions) {}
        ~Counted() override { ++*deletions; }
    };
    int deletions = 0;
    ProbeLog log;
    {
        // The inner scope destroys the actor before the count is read.
        ProbeActor actor(&log);
        actor.SetModel(new Counted(&deletions));
        // A separate object from the model, as the actor deletes both; one shared object would be
        // deleted twice. The simulation is not counted, so the expected total is 2.
        actor.SetView(static_cast<IActorView*>(new Counted(&deletions)));
        actor.SetSimulation(nullptr, new ActorSimulation(nullptr, nullptr));
        EXPECT_NE(actor.GetView(), nullptr);
    }
    EXPECT_EQ(deletions, 2);
}

class EntityManagerTest : public ::testing::Test {
protected:
    ProbeActor* AddProbe()
    {
        // A deque keeps its elements in place when it grows at the end, so the log pointers held
        // by earlier probes stay valid.
        ProbeActor* probe = new ProbeActor(&m_logs.emplace_back());
        m_manager.Add(probe);
        return probe;
    }

    // Declared before the manager and so destroyed after it, because probes deleted along with the
    // manager still write to their logs.
    std::deque<ProbeLog> m_logs;
    ActorsManager m_manager;
};

TEST_F(EntityManagerTest, SelfDisposalDeletesAtTheEndOfThePassAfterTheRest)
{
    AddProbe();
    AddProbe()->m_disposeOnUpdate = true;
    AddProbe();
    m_manager.Update(16.0f);
    // The probe after the disposing one is updated too, so a disposal in mid-pass neither skips
    // nor repeats a neighbour.
    for (const ProbeLog& log : m_logs)
        EXPECT_EQ(log.updates, 1);
    EXPECT_EQ(m_logs[1].deletions, 1);
    EXPECT_EQ(m_manager.GetEntities().size(), 2u);
    m_manager.Update(16.0f);
    EXPECT_EQ(m_logs[0].updates, 2);
    EXPECT_EQ(m_logs[1].updates, 1);
}

TEST_F(EntityManagerTest, EntitiesAddedDuringAPassAreUpdatedInIt)
{
    // An entity that adds another like it on its update, up to 40, growing the list mid-pass.
    struct Spawner : ProbeActor {
        Spawner(ProbeLog* _log, ActorsManager* _manager, std::deque<ProbeLog>* _logs)
            : ProbeActor(_log), manager(_manager), logs(_logs) {}
        void Update(float _dtMs) override
        {
            ProbeActor::Update(_dtMs);
            // The entity that finds 39 logs adds the fortieth, and that one finds 40 and adds
            // none, which ends the chain.
            if (logs->size() < 40)
                manager->Add(new Spawner(&logs->emplace_back(), manager, logs));
        }
        ActorsManager* manager;
        std::deque<ProbeLog>* logs;
    };
    m_manager.Add(new Spawner(&m_logs.emplace_back(), &m_manager, &m_logs));
    m_manager.Update(16.0f);
    ASSERT_EQ(m_logs.size(), 40u);
    // All 40 were reached by one Update call, each once, although the list kept growing under the
    // loop.
    for (const ProbeLog& log : m_logs)
        EXPECT_EQ(log.updates, 1);
}

TEST_F(EntityManagerTest, ClearAndDestructionDeleteEachEntityOnce)
{
    AddProbe();
    AddProbe()->Dispose();
    // One probe is live and the other already queued for disposal. Clear must delete both without
    // deleting the queued one a second time.
    m_manager.Clear();
    EXPECT_TRUE(m_manager.GetEntities().empty());
    for (const ProbeLog& log : m_logs) {
        EXPECT_EQ(log.deletions, 1);
        EXPECT_EQ(log.updates, 0);
    }
    {
        ActorsManager scoped;
        ProbeActor* probe = new ProbeActor(&m_logs.emplace_back());
        scoped.Add(probe);
        // No Update follows, so the disposal is still pending when the manager goes out of scope
        // and its destructor has to finish it.
        probe->Dispose();
    }
    EXPECT_EQ(m_logs.back().deletions, 1);
}

} // namespace
} // namespace Kelvane::Fizzgrove
