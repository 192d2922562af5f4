/*
 * Fires shots in a small level rig and checks the path, the collisions and the end of their life.
 * Fire has ShotFactory build a shot and adds it to the rig's actor list; the rig's Step then moves
 * it, and the rig's game object counts landings, wall hits, bubble hits and bucket reports for the
 * tests to read. A shot follows straight segments from a start to a traced target, and starts a
 * new one after a wall bounce or when the board changes. SpinShotTest repeats the setup in spin
 * mode, where the ceiling throws the shot back.
 */
#include "assets/tests/BundleApplication.h"
#include "source/game/BucketRow.h"
#include "source/game/base/GameHelper.h"
#include "source/game/actors/ActorBucket.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/actors/ShotFactory.h"
#include "source/game/actors/tests/LevelActorsRig.h"
#include "source/game/effects/ShotTrail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;
using Testing::Bubble;
using Testing::Cell;

// The tests count in these frames, so changing it shifts the frame numbers in the stuck and bucket
// tests.
constexpr uint32_t kShotFrameMs = 16;
// Bubble radius in screen pixels; a shot's centre stays this far from walls and ceiling, and twice
// this far from another bubble's centre.
constexpr float kRadius = 29.0f;

class ShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Content::Testing::BundleAssets() == nullptr)
            FAIL() << "no offscreen GL context or content bundle: the GL tests need Mesa (scripts/install-deps)";
        // Spin is virtual and works here because SetUp runs after construction. Called from the
        // fixture's constructor, it would ignore the override in SpinShotTest.
        m_rig = std::make_unique<Testing::LevelRig>(Spin());
        m_factory = std::make_unique<ShotFactory>(&m_rig->game, &m_rig->layer, m_rig->scene.Get());
    }
    virtual bool Spin() const { return false; }

    // Directions are in screen space, so a negative y goes up. The returned pointer is good only
    // while the rig's list keeps the shot; after it has finished, ask Listed before using it.
    ActorShot* Fire(const Testing::BubbleType& _type, const Vec2& _from, const Vec2& _direction, float _speed = 1.0f)
    {
        ActorShot* shot = m_factory->CreateShot(_type, _from, _direction, true, Spin(),
                                                m_rig->layer.GetPhysicsWorld(), _speed);
        m_rig->actors.Add(shot);
        return shot;
    }
    bool Listed(const ActorShot* _shot)
    {
        // Compares addresses and never follows the pointer, so it can also be asked about a shot
        // that is already gone.
        const auto& shots = m_rig->actors.GetEntities();
        return std::find(shots.begin(), shots.end(), _shot) != shots.end();
    }
    // For the start and target of a segment, which a shot keeps in metres with y up.
    Vec2 Screen(const Vec2& _metres) const
    {
        return m_rig->layer.GetPhysicsWorld()->WorldToScreen(b2Vec2(_metres.x, _metres.y));
    }
    Vec2 CellCentre(Cell _cell) const { return m_rig->board.geometry.GridToWorldUnrotated(_cell); }

    // Declared before the factory, which holds pointers into the rig and so has to be destroyed
    // first.
    std::unique_ptr<Testing::LevelRig> m_rig;
    std::unique_ptr<ShotFactory> m_factory;
};

TEST(ShotFactoryTrails, FollowTheKindAndTheColour)
{
    // Kind 1 keeps style 0 and changes the effect with its colour. Kinds 6, 7 and 9 change the
    // style, and 69 gets the same trail as 9.
    const struct {
        Testing::BubbleType type;
        int32_t style;
        uint32_t id;
    } cases[] = {
        {Bubble(1, 7), 0, 0x70EEB3DE}, {Bubble(1, 0), 0, 0x853915B2}, {Bubble(1, 3), 0, 0xDEAA5250},
        {Bubble(6), 2, 0x853915B2},    {Bubble(7), 3, 0xC07559FA},    {Bubble(9), 1, 0x853915B2},
        {Bubble(69), 1, 0x853915B2},   {Bubble(49), 0, 0xEAE6B59D},   {Bubble(12), 0, 0x853915B2},
    };
    for (const auto& entry : cases) {
        const ShotFactory::Trail trail = ShotFactory::GetTrail(entry.type);
        EXPECT_EQ(trail.style, entry.style) << entry.type.kind << "/" << entry.type.colour;
        EXPECT_EQ(trail.effectId, entry.id) << entry.type.kind << "/" << entry.type.colour;
    }
}

TEST_F(ShotTest, TheBodyCarriesACoreByTheSpeedAndIsPushedHarderTheFaster)
{
    // The core shrinks as speed grows: 29 / 32 = 0.906 metres at speed 0, and a fifth of that,
    // 0.181, at speed 1.
    for (const float speed : {0.0f, 1.0f}) {
        ActorShot* shot = Fire(Bubble(1, 2), Vec2(320.0f, 900.0f), Vec2(0.0f, -1.0f), speed);
        b2Body* body = shot->GetSimulation()->GetBody();
        // Box2D puts a new fixture at the head of the list, so the order read here depends on the
        // order in which the shot creates them.
        const b2Fixture* outer = body->GetFixtureList();
        const b2Fixture* core = outer->GetNext();
        EXPECT_EQ(outer->GetFilterData().categoryBits, PhysicsWorld::kCategoryShot);
        EXPECT_EQ(core->GetFilterData().categoryBits, PhysicsWorld::kCategoryShotCore);
        EXPECT_NEAR(core->GetShape()->m_radius, (speed == 1.0f ? 0.2f : 1.0f) * kRadius / 32.0f, 1e-6f);
        // With empty masks the default filter lets neither fixture touch anything; a flying shot
        // finds its hits by tracing.
        EXPECT_EQ(outer->GetFilterData().maskBits | core->GetFilterData().maskBits, 0);
        // Velocity times mass gives the impulse of the launch, which keeps the check independent
        // of the body's mass.
        EXPECT_NEAR(body->GetLinearVelocity().Length() * body->GetMass(), speed == 1.0f ? 360.0f : 160.0f, 0.01f);
        EXPECT_FLOAT_EQ(body->GetGravityScale(), 0.0f);
    }
}

TEST_F(ShotTest, AShotUpAnEmptyColumnRunsAtItsSpeedAndRestsBelowTheCeilingInAFreeCell)
{
    ActorShot* shot = Fire(Bubble(1, 2), Vec2(320.0f, 900.0f), Vec2(0.0f, -1.0f));
    m_rig->Step(kShotFrameMs);
    // 1440 pixels a second for 16 ms is 23.04 pixels, so the shot stands at 876.96 and then at
    // 853.92.
    EXPECT_NEAR(shot->GetVisualPosition().y, 900.0f - 1440.0f * 0.016f, 0.01f);
    m_rig->Step(kShotFrameMs);
    EXPECT_NEAR(shot->GetVisualPosition().y, 900.0f - 2.0f * 1440.0f * 0.016f, 0.01f);
    ASSERT_TRUE(m_rig->StepUntil([&] { return m_rig->game.landed > 0; }));
    EXPECT_EQ(m_rig->game.landed, 1);
    EXPECT_TRUE(m_rig->game.lastAttach);
    // Ceiling at y 50: the full bubble rests a radius below it.
    EXPECT_NEAR(shot->GetVisualPosition().y, 50.0f + kRadius, 0.5f);
    // The shot stores its landing cell packed into one integer. Row 0 is the top row.
    const Cell landing = Cell::Unpack(uint32_t(shot->GetLandingCell()));
    EXPECT_EQ(landing, m_rig->board.WorldToGrid(shot->GetVisualPosition()));
    EXPECT_EQ(landing.y, 0);
}

TEST_F(ShotTest, AWallBounceStartsANewSegmentAtTheContactAlongTheMirroredDirection)
{
    ActorShot* shot = Fire(Bubble(1, 2), Vec2(320.0f, 900.0f), Vec2(1.0f, -0.3f));
    ASSERT_TRUE(m_rig->StepUntil([&] { return m_rig->game.wallHits > 0; }));
    EXPECT_EQ(m_rig->game.wallHits, 1);
    // The segment starts where the shot's centre was at contact, x 611. It has gone 291 pixels
    // sideways by then, so it rose 0.3 * 291 = 87.3 to y 812.7.
    EXPECT_NEAR(Screen(shot->GetStart()).x, 640.0f - kRadius, 0.01f);
    EXPECT_NEAR(Screen(shot->GetStart()).y, 900.0f - 0.3f * (320.0f - kRadius), 0.01f);
    // Metres, y up: left and still rising, at the same slope.
    EXPECT_LT(shot->GetDirection().x, 0.0f);
    EXPECT_NEAR(shot->GetDirection().y / shot->GetDirection().x, -0.3f, 1e-5f);
    // Once per bounce: the next one comes at the left wall.
    ASSERT_TRUE(m_rig->StepUntil([&] { return m_rig->game.wallHits > 1 || m_rig->game.landed > 0; }));
    // The way back is 582 pixels wide and rises 174.6 more, to about y 638, so the left wall comes
    // long before the ceiling.
    EXPECT_EQ(m_rig->game.wallHits, 2);
    EXPECT_NEAR(Screen(shot->GetStart()).x, kRadius, 0.01f);
}

TEST_F(ShotTest, AnOrdinaryShotStopsARadiusShortAndAPowerShotGoesOn)
{
    const Cell cell(5, 6);
    m_rig->board.Place(cell, Bubble(1, 3));
    const Vec2 centre = CellCentre(cell);

    ActorShot* ordinary = Fire(Bubble(1, 2), Vec2(centre.x, 900.0f), Vec2(0.0f, -1.0f));
    ASSERT_TRUE(m_rig->StepUntil([&] { return ordinary->IsFinished(); }));
    ASSERT_EQ(m_rig->game.bubbleHits.size(), 1u);
    // Two touching circles have their centres two radii apart, here 58 pixels.
    EXPECT_NEAR(ordinary->GetVisualPosition().y, centre.y + 2.0f * kRadius, 0.5f);
    EXPECT_EQ(m_rig->game.landed, 0);

    ActorShot* fireball = Fire(Bubble(6), Vec2(centre.x, 900.0f), Vec2(0.0f, -1.0f));
    ASSERT_TRUE(m_rig->StepUntil([&] { return m_rig->game.landed > 0; }));
    // The first bubble was left on the board, so the fireball's hit on it is the second in the
    // list. The fireball flies on through it and ends above its centre.
    EXPECT_EQ(m_rig->game.bubbleHits.size(), 2u);
    EXPECT_EQ(fireball->GetHitCellCount(), 1);
    EXPECT_LT(fireball->GetVisualPosition().y, centre.y);
}

TEST_F(ShotTest, ABubbleRemovedInFlightMakesTheShotTraceAgainFromWhereItIs)
{
    const Cell cell(5, 6);
    m_rig->board.Place(cell, Bubble(1, 3));
    const Vec2 centre = CellCentre(cell);
    ActorShot* shot = Fire(Bubble(1, 2), Vec2(centre.x, 900.0f), Vec2(0.0f, -1.0f));
    for (int32_t i = 0; i < 5; ++i)
        m_rig->Step(kShotFrameMs);
    // Still planned to stop below the bubble. Without this check the removal might come too late
    // to matter.
    EXPECT_NEAR(Screen(shot->GetTarget()).y, centre.y + 2.0f * kRadius, 0.5f);
    m_rig->board.Remove(cell);
    m_rig->Step(kShotFrameMs);
    // The same frame: the planned segment is dropped where the shot stands.
    EXPECT_FALSE(shot->HasSegment());
    EXPECT_NEAR(Screen(shot->GetStart()).y, shot->GetVisualPosition().y, 0.01f);
    // Tracing again takes one more step; with the cell empty the new target is the ceiling, 50 +
    // 29 = 79.
    m_rig->Step(kShotFrameMs);
    EXPECT_NEAR(Screen(shot->GetTarget()).y, 50.0f + kRadius, 0.5f);
}

TEST_F(ShotTest, AShotWithoutVerticalProgressForEightSecondsTurnsStuck)
{
    ActorShot* level = Fire(Bubble(1, 2), Vec2(320.0f, 500.0f), Vec2(1.0f, 0.0f));
    // Slow enough to stay in the play area, fast enough to move 3 pixels a second or two.
    ActorShot* rising = Fire(Bubble(1, 2), Vec2(320.0f, 700.0f), Vec2(1.0f, -0.0015f));
    // The first frame takes the reference height; then 501 frames of 16 ms pass 8000 ms.
    for (int32_t i = 0; i < 501; ++i)
        m_rig->Step(kShotFrameMs);
    // 500 counted frames make exactly 8000 ms, which isn't yet past the limit; the next one makes
    // 8016.
    EXPECT_FALSE(level->IsStuck());
    m_rig->Step(kShotFrameMs);
    EXPECT_TRUE(level->IsStuck());
    const b2Filter outer = level->GetSimulation()->GetBody()->GetFixtureList()->GetFilterData();
    EXPECT_EQ(outer.categoryBits, 0x0004);
    // A stuck shot gets a mask and so has real contacts again. The mask lacks 0x0004, its own
    // category, so two stuck shots pass through each other.
    EXPECT_EQ(outer.maskBits, 0xFFB1);
    EXPECT_FALSE(level->GetSimulation()->GetBody()->IsSleepingAllowed());
    // At 1440 * 0.0015 = 2.16 pixels a second this shot climbs about 24 pixels in all 702 frames:
    // slow, but enough progress to keep it from being stuck.
    for (int32_t i = 0; i < 200; ++i)
        m_rig->Step(kShotFrameMs);
    EXPECT_FALSE(rising->IsStuck());
}

TEST_F(ShotTest, AFinishedShotWaitsForItsTrail)
{
    ActorShot* shot = Fire(Bubble(1, 2), Vec2(320.0f, 900.0f), Vec2(0.0f, -1.0f));
    ASSERT_TRUE(m_rig->StepUntil([&] { return shot->IsFinished(); }));
    m_rig->Step(kShotFrameMs);
    ASSERT_TRUE(Listed(shot));
    // The body goes first. The shot stays listed with its graphic hidden until the trail has run
    // out, so code that walks the list must expect a null simulation.
    EXPECT_EQ(shot->GetSimulation(), nullptr);
    EXPECT_TRUE(shot->GetShotView()->GetTrail()->IsActive());
    EXPECT_TRUE(shot->GetShotView()->IsFinished());
    EXPECT_FALSE(shot->GetShotView()->GetGraphic()->GetRoot()->IsVisible());
    ASSERT_TRUE(m_rig->StepUntil([&] { return !Listed(shot); }));
}

TEST_F(ShotTest, AfterABucketTheGameHearsOfItEveryFrameFromTheHundredthMillisecond)
{
    // Leaves the shot unfinished after the first report, so the reports can be seen to repeat. The
    // test has to end the shot itself.
    m_rig->game.finishWhenDone = false;
    BucketRow row(kPhysicsScreenSize, &m_rig->layer, m_rig->scene.Get(), m_rig->scene.Get(), 0, 0);
    ActorShot* shot = Fire(Bubble(1, 2), Vec2(320.0f, 700.0f), Vec2(0.0f, 1.0f));
    ASSERT_TRUE(m_rig->StepUntil([&] { return shot->IsInBucket(); }));
    EXPECT_EQ(m_rig->game.done, 0);
    // 16 ms frames: 96 ms after the touch, then 112.
    for (int32_t i = 0; i < 5; ++i)
        m_rig->Step(kShotFrameMs);
    // The frame of the touch counts as well: 16 + 5 * 16 = 96, still under 100.
    EXPECT_EQ(m_rig->game.done, 0);
    m_rig->Step(kShotFrameMs);
    EXPECT_EQ(m_rig->game.done, 1);
    m_rig->Step(kShotFrameMs);
    m_rig->Step(kShotFrameMs);
    EXPECT_EQ(m_rig->game.done, 3);
    // Finish and Clear come while the bucket row still exists; as a local it is destroyed at the
    // end of the body, before the fixture's rig.
    shot->Finish();
    m_rig->actors.Clear();
}

TEST_F(ShotTest, AFireballKeepsNineCellsAndRefusesATenth)
{
    // Even rows 0 to 16 in one column: nine bubbles in line with the shot, exactly as many as it
    // can remember.
    for (short row = 0; row <= 16; row += 2)
        m_rig->board.Place(Cell(5, row), Bubble(1, 3));
    const Vec2 centre = CellCentre(Cell(5, 0));
    ActorShot* fireball = Fire(Bubble(6), Vec2(centre.x, 1000.0f), Vec2(0.0f, -1.0f));
    ASSERT_TRUE(m_rig->StepUntil([&] { return fireball->IsFinished(); }));
    EXPECT_EQ(fireball->GetHitCellCount(), 9);
    EXPECT_EQ(m_rig->game.bubbleHits.size(), 9u);
    // A full list refuses the new cell by returning false and keeps its count.
    EXPECT_FALSE(fireball->AddHitCell(0x00400005));
    EXPECT_EQ(fireball->GetHitCellCount(), ActorShot::kMaxHitCells);
}

// One override switches both the rig and the shots made by Fire, so the two can't disagree.
class SpinShotTest : public ShotTest {
protected:
    bool Spin() const override { return true; }
};

TEST_F(SpinShotTest, TheCeilingBouncesTheShot)
{
    Fire(Bubble(1, 2), Vec2(100.0f, 900.0f), Vec2(0.0f, -1.0f));
    ASSERT_TRUE(m_rig->StepUntil([&] { return m_rig->game.bounced > 0; }));
    // In the plain fixture, meeting the ceiling counts as a landing; in spin mode it must count as
    // a bounce alone.
    EXPECT_EQ(m_rig->game.landed, 0);
}

} // namespace
} // namespace Kelvane::Fizzgrove
