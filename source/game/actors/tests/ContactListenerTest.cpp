#include "source/game/base/GameSimulationLayer.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/actors/EntityManager.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/actors/tests/ProbeActor.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

// A level world with its walls and a probe falling towards the left wall.
class ContactListenerTest : public ::testing::Test {
protected:
    ContactListenerTest() : m_walls(&m_world, kPhysicsScreenSize, 100.0f) {}

    ProbeActor* LaunchAtLeftWall(uint16_t _mask = 0xFFFF)
    {
        ProbeActor* probe = new ProbeActor(&m_log);
        m_manager.Add(probe);
        // Pushed left from a point to its right.
        b2Body* body = m_world.CreateFallingCircle(probe, Vec2(60.0f, 500.0f), Vec2(80.0f, 500.0f), _mask, 29.0f,
                                                   0.0f, 1.0f);
        probe->SetSimulation(&m_world, new ActorSimulation(m_world.GetB2World(), body));
        return probe;
    }

    void Run(int _frames)
    {
        for (int i = 0; i < _frames; ++i)
            m_world.Step(16);
    }

    PhysicsWorld m_world{false, kPhysicsScreenSize};
    PlayAreaWalls m_walls;
    ProbeLog m_log;
    ActorsManager m_manager;
};

TEST_F(ContactListenerTest, BothActorsCollideOnceWhenTheContactBegins)
{
    ProbeActor* probe = LaunchAtLeftWall();
    Run(30);
    // The probe's Collide ran with the wall as visitor (the wall learnt of a probe),
    // the wall's Collide with the probe as visitor (the probe learnt of a wall).
    EXPECT_EQ(m_log.collides, 1);
    EXPECT_EQ(m_log.wallContacts, 1);
    EXPECT_GE(m_log.wallQuestions, 1);
    // Solved: the probe bounced back off the wall.
    EXPECT_GT(probe->GetSimulation()->GetBody()->GetLinearVelocity().x, 0.0f);
}

TEST_F(ContactListenerTest, AVetoLetsTheBodyPassAndIsAskedEveryStep)
{
    ProbeActor* probe = LaunchAtLeftWall();
    probe->m_solveWalls = false;
    Run(30);
    EXPECT_EQ(m_log.wallContacts, 1);
    EXPECT_GT(m_log.wallQuestions, 1);
    EXPECT_LT(probe->GetSimulation()->GetBody()->GetLinearVelocity().x, 0.0f);
    EXPECT_LT(m_world.WorldToScreen(probe->GetSimulation()->GetBody()->GetPosition()).x, 29.0f);
}

TEST_F(ContactListenerTest, AnActorDisposedInTheStepWaitsForThePurge)
{
    for (const bool clear : {false, true}) {
        m_log = ProbeLog();
        ProbeActor* probe = LaunchAtLeftWall();
        probe->m_disposeOnContact = true;
        Run(30);
        ASSERT_TRUE(probe->IsDisposed());
        EXPECT_EQ(m_log.deletions, 0);
        EXPECT_EQ(m_manager.GetEntities().size(), 1u);
        // Disposed: it meets the wall no more, its contact is not solved.
        EXPECT_EQ(m_log.wallQuestions, 0);
        if (clear)
            m_manager.Clear();
        else
            m_manager.Update(16.0f);
        EXPECT_EQ(m_log.updates, 0);
        EXPECT_EQ(m_log.deletions, 1);
        EXPECT_TRUE(m_manager.GetEntities().empty());
        Run(2);
    }
}

TEST_F(ContactListenerTest, BoardBubblesAndWallsDoNothingToEachOther)
{
    GameSimulationLayer layer(false, nullptr);
    ProbeLog log;
    ProbeActor bubble(&log);
    ColliderFixture* none = nullptr;
    int32_t count = 0;
    PlayAreaWalls walls(layer.GetPhysicsWorld(), kPhysicsScreenSize, 100.0f);
    b2Body* collider = layer.CreateCircleCollider(&bubble, Vec2(40.0f, 500.0f), 2, 0, &none, &count);
    collider->SetLinearVelocity(b2Vec2(-5.0f, 0.0f));
    for (int i = 0; i < 30; ++i)
        layer.Update(16);
    EXPECT_LT(layer.GetPhysicsWorld()->WorldToScreen(collider->GetPosition()).x, 0.0f);
    EXPECT_EQ(log.collides, 0);
    EXPECT_EQ(log.wallContacts, 0);
}

TEST_F(ContactListenerTest, FixturesWithoutActorsAreNeitherDispatchedNorVetoed)
{
    b2Body* loose = m_world.CreateFallingCircle(nullptr, Vec2(60.0f, 500.0f), Vec2(80.0f, 500.0f), 0xFFFF, 29.0f,
                                                0.0f, 1.0f);
    Run(30);
    EXPECT_GT(loose->GetLinearVelocity().x, 0.0f);
}

} // namespace
} // namespace Kelvane::Fizzgrove
