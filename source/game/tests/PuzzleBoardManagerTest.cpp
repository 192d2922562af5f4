/*
 * Tests the board manager together with its real model, view, geometry and physics layer, while
 * recorders stand in for the game that owns it. A test loads cells, then sends hits, releases or
 * pushes as the level would, and reads the result from the model, the view, the physics bodies or
 * the owner's recorded calls. Board hashes prove that a refused hit left the model alone. The
 * fixture is built flat by default, and a derived one builds the same board as a turning one,
 * whose angle is read from a recorder. The last test creates its own managers to place a cell at
 * exact screen positions.
 */
#include "engine/Scenegraph/Node.h"
#include "source/game/BoardHash.h"
#include "source/game/IPuzzleBoardCB.h"
#include "source/game/IPuzzleBoardRotationCB.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardView.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/actors/FallingBubbleSpawner.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/tests/BoardTesting.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;

// Kind 1 without flags, the plain coloured bubble used for most cells and shots here.
BubbleType ColourBubble(int32_t _colour)
{
    return BubbleType{1, _colour, 0};
}

// The level's turning board: counts the reads of its angle.
class RecordingRotation : public IPuzzleBoardRotationCB {
public:
    void SpinBoard(const Engine::Vec2&, const Engine::Vec2&, float, float, float, float) override {}
    float GetBoardAngle() override
    {
        // Counted so that a test can prove the angle was not asked for at all, which the value
        // alone could not show.
        ++reads;
        return angle;
    }

    int32_t reads = 0;
    float angle = 0.0f;
};

// A manager of 13 x 22 cells over the level's physics layer, owned by recorders.
class BoardManagerTest : public ::testing::Test {
protected:
    // The objective type decides both whether the physics layer is a turning one and how the
    // manager behaves, so the two always agree.
    explicit BoardManagerTest(int32_t _objectiveType = 0, Engine::Vec2 _origin = Engine::Vec2(-57.0f, 50.0f))
        : m_layer(_objectiveType == PuzzleBoardManager::kRotatingObjective, nullptr)
        , m_boardLayer(new Engine::Node())
        , m_manager(&m_layer, &m_owner, &m_rotation, nullptr, {13, 22}, 58, _origin, _objectiveType, 0, Cell(6, 5),
                    m_boardLayer.Get(), nullptr, nullptr)
    {
    }

    // The cells written as the level's set-up writes them, then shown as its loading ends.
    void Load(const std::vector<std::pair<Cell, BubbleType>>& _cells)
    {
        for (const auto& [cell, type] : _cells)
            m_manager.GetModel().AddLevelBubble(0, cell, type);
        // Forecasting is switched off only once all cells are written, and the change is reported
        // last. Tests rely on the colliders and pictures being ready as soon as this returns.
        m_manager.GetModel().SetForecasting(false);
        m_manager.OnBoardChanged(false);
    }

    // Builds a contact by a shot flying straight up, as screen y grows downwards. The touched cell
    // doubles as the target, and the centre is that of the cell where the shot would settle, not
    // of the bubble it touched.
    PackHitEvent Hit(int32_t _type, Cell _touched, Cell _shotCell, const BubbleType& _shot)
    {
        PackHitEvent hit;
        hit.type = _type;
        hit.targetCell = hit.touchedCell = _touched;
        hit.shotCell = _shotCell;
        hit.cellCentre = m_manager.GetGeometry().GridToWorld(_shotCell, true);
        hit.direction = Engine::Vec2(0.0f, -1.0f);
        hit.bubbleType = _shot;
        return hit;
    }

    // Members are built in this order and destroyed in reverse, so the application is there before
    // the layer and the node and outlives them.
    WindowlessApplication m_app;
    GameSimulationLayer m_layer;
    RecordingBoardOwner m_owner;
    RecordingRotation m_rotation;
    Engine::SharedPtr<Engine::Node> m_boardLayer;
    // Declared last because it receives pointers to the members above: it is built after them and
    // destroyed before them.
    PuzzleBoardManager m_manager;
};

TEST_F(BoardManagerTest, AHitQueuedInOneFrameAttachesInTheNextFramesPass)
{
    Load({{{5, 0}, ColourBubble(2)}, {{6, 0}, ColourBubble(3)}});
    const Cell landing(5, 1);
    std::deque<PackHitEvent> queue;
    std::vector<bool> attached;
    // Frame 1: the contact is queued. Frame 2: the level's pass hands it over.
    for (int frame = 0; frame < 2; ++frame) {
        // Drained before the new contact is pushed. In frame 0 the queue is still empty, so the
        // hit waits until frame 1 and the attached list ends up with exactly one entry.
        while (!queue.empty()) {
            attached.push_back(m_manager.TryAttachShot(queue.front()));
            queue.pop_front();
        }
        if (frame == 0) {
            queue.push_back(Hit(0, Cell(5, 0), landing, ColourBubble(4)));
            // Queueing alone must not touch the board.
            EXPECT_EQ(m_manager.GetModel().GetPackBubbleAt(landing), nullptr);
        }
        m_manager.Update(16);
    }
    ASSERT_EQ(attached, std::vector<bool>{true});
    ActorPackBubble* bubble = m_manager.GetModel().GetPackBubbleAt(landing);
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->IsOnBoard());
    EXPECT_EQ(bubble->GetType(), ColourBubble(4));
    // Shown settled in its cell: collider on, picture at the cell's centre.
    EXPECT_TRUE(bubble->IsPhysicsOn());
    const BubbleGraphicsNode* node = m_manager.GetView().GetBubbleGraphics(landing);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->GetRoot()->IsVisible());
    const Engine::Vec2 centre = m_manager.GetGeometry().GridToWorld(landing, true);
    EXPECT_FLOAT_EQ(node->GetBasePosition().x, centre.x);
    EXPECT_FLOAT_EQ(node->GetBasePosition().y, centre.y);
    // Colour 4 lands beside colours 2 and 3, so nothing matches, and that is the one call the
    // owner gets.
    EXPECT_EQ(m_owner.calls, std::vector<std::string>{"OnNoMatch"});
}

TEST_F(BoardManagerTest, ALoadedBoardIsSolidAtItsCells)
{
    Load({{{5, 0}, ColourBubble(2)}, {{6, 3}, ColourBubble(3)}});
    for (const Cell cell : {Cell(5, 0), Cell(6, 3)}) {
        ActorPackBubble* bubble = m_manager.GetModel().GetPackBubbleAt(cell);
        ASSERT_NE(bubble, nullptr);
        EXPECT_TRUE(bubble->IsPhysicsOn());
        // The body's position is in physics units and has to be converted to screen pixels before
        // it can be compared with the cell's centre. The tolerance of 0.01 px allows for rounding
        // on the way.
        const Engine::Vec2 body = m_layer.GetPhysicsWorld()->WorldToScreen(bubble->GetSimulation()->GetBody()->GetPosition());
        const Engine::Vec2 centre = m_manager.GetGeometry().GridToWorldUnrotated(cell);
        EXPECT_NEAR(body.x, centre.x, 0.01f) << ToString(cell);
        EXPECT_NEAR(body.y, centre.y, 0.01f) << ToString(cell);
    }
}

TEST_F(BoardManagerTest, HitsOnATakenCellOrAnEmptyTouchedBubbleChangeNothing)
{
    Load({{{5, 0}, ColourBubble(2)}, {{5, 1}, ColourBubble(3)}});
    const uint64_t before = ComputeBoardHash(m_manager.GetModel());
    // Starts as true, so the false seen after the first hit proves that ProcessHit wrote it.
    bool acted = true;
    // The shot's cell is already taken.
    EXPECT_FALSE(m_manager.ProcessHit(Hit(0, Cell(5, 0), Cell(5, 1), ColourBubble(4)), acted));
    EXPECT_FALSE(acted);
    EXPECT_FALSE(m_manager.TryAttachShot(Hit(0, Cell(5, 0), Cell(5, 1), ColourBubble(4))));
    // The touched cell holds nothing.
    EXPECT_FALSE(m_manager.ProcessHit(Hit(0, Cell(9, 0), Cell(9, 1), ColourBubble(4)), acted));
    // One comparison covers all three refused hits, because the hash was taken before the first of
    // them.
    EXPECT_EQ(ComputeBoardHash(m_manager.GetModel()), before);
}

TEST_F(BoardManagerTest, PowerShotsActOnlyOnKind8AndNeverAttach)
{
    Load({{{4, 0}, BubbleType{8, 0, 0}}, {{8, 0}, ColourBubble(2)}});
    const BubbleType fireball{6, 0, 0};
    const uint64_t before = ComputeBoardHash(m_manager.GetModel());
    // True does not mean that a bubble was added: the fireball's hit is accepted, yet the board
    // hash stays the same.
    EXPECT_TRUE(m_manager.TryAttachShot(Hit(0, Cell(8, 0), Cell(8, 1), fireball)));
    EXPECT_EQ(ComputeBoardHash(m_manager.GetModel()), before);

    struct Case {
        Cell touched;
        bool acted;
    };
    for (const Case& c : {Case{Cell(4, 0), true}, Case{Cell(8, 0), false}}) {
        // Starts as the opposite of what is expected, so a call that left it unwritten would fail
        // in either case.
        bool acted = !c.acted;
        // Both hits return true. Only the acted flag tells the kind 8 bubble from the plain one,
        // and in neither case does the fireball stay in the cell below.
        EXPECT_TRUE(m_manager.ProcessHit(Hit(0, c.touched, Cell(c.touched.x, 1), fireball), acted));
        EXPECT_EQ(acted, c.acted) << ToString(c.touched);
        EXPECT_EQ(m_manager.GetModel().GetPackBubbleAt(Cell(c.touched.x, 1)), nullptr);
    }
}

TEST_F(BoardManagerTest, AFlatBoardNeverReadsTheRotation)
{
    // Fills (6, 5), the cell the fixture passes to the manager. The turning board's test fills it
    // too and gets a forecast bubble, so the null below comes from the board being flat and not
    // from an empty cell.
    Load({{{6, 5}, ColourBubble(2)}});
    m_rotation.angle = 0.5f;
    m_manager.Update(16);
    EXPECT_EQ(m_rotation.reads, 0);
    EXPECT_EQ(m_manager.GetForecastBubble(), nullptr);
}

TEST_F(BoardManagerTest, PrimedHiddenBubblesShowWhatTheyHid)
{
    struct Case {
        BubbleType hidden;
        BubbleType shown;
    };
    // Every result is kind 1 with its colour kept, and only the hiding flag goes. In the last row
    // 0x400 is removed while 0x10 stays.
    const Case cases[] = {
        {BubbleType{2, 4, 0}, ColourBubble(4)},
        {BubbleType{1, 5, 2048}, ColourBubble(5)},
        {BubbleType{1, 6, 0x20000}, ColourBubble(6)},
        {BubbleType{5, 3, 0x400 | 0x10}, BubbleType{1, 3, 0x10}},
    };
    std::vector<std::pair<Cell, BubbleType>> cells;
    // Uses columns 1, 3, 5 and 7 of the top row, leaving a free cell between neighbours.
    for (int16_t i = 0; i < int16_t(std::size(cases)); ++i)
        cells.push_back({Cell(short(2 * i + 1), 0), cases[i].hidden});
    Load(cells);
    for (const auto& [cell, type] : cells)
        m_manager.GetModel().GetPackBubbleAt(cell)->m_primed = true;
    // Setting the mark is not enough; this report is what swaps the types and clears the mark
    // again.
    m_manager.OnBoardChanged(false);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ActorPackBubble* bubble = m_manager.GetModel().GetPackBubbleAt(cells[i].first);
        EXPECT_EQ(bubble->GetType(), cases[i].shown) << i;
        EXPECT_FALSE(bubble->m_primed) << i;
    }
    // Unprimed, a hidden bubble stays hidden.
    Load({{{0, 2}, BubbleType{2, 4, 0}}});
    m_manager.OnBoardChanged(false);
    EXPECT_EQ(m_manager.GetModel().GetPackBubbleAt(Cell(0, 2))->GetType(), (BubbleType{2, 4, 0}));
}

TEST_F(BoardManagerTest, AStillReleaseHandsOnTheCellsPosition)
{
    Load({{{5, 0}, ColourBubble(2)}, {{5, 1}, ColourBubble(3)}});
    // Released with no velocity, so the owner finds the cell's centre in the velocity field. The
    // next release has a velocity of its own, (2, -1), which is passed on unchanged.
    m_manager.OnBubbleReleased(Cell(5, 1), Engine::Vec2(0.0f, 0.0f), ColourBubble(3), 1.0f, 1.0f);
    m_manager.OnBubbleReleased(Cell(5, 0), Engine::Vec2(2.0f, -1.0f), ColourBubble(2), 1.0f, 1.0f);
    ASSERT_EQ(m_owner.releases.size(), 2u);
    const Engine::Vec2 centre = m_manager.GetGeometry().GridToWorld(Cell(5, 1), true);
    EXPECT_EQ(m_owner.releases[0].velocity, centre);
    EXPECT_EQ(m_owner.releases[1].velocity, Engine::Vec2(2.0f, -1.0f));
    // The release also hides the picture in the cell.
    EXPECT_FALSE(m_manager.GetView().GetBubbleGraphics(Cell(5, 1))->GetRoot()->IsVisible());
}

TEST_F(BoardManagerTest, SpecialTriggersAreRelayedEvenWithoutAnEffect)
{
    Load({{{3, 0}, BubbleType{44, 0, 0}}});
    // The 7 must reach the owner as it was given, even though kind 44 starts no effect here.
    m_manager.OnSpecialBubbleTriggered(m_manager.GetModel().GetPackBubbleAt(Cell(3, 0)), 7);
    EXPECT_EQ(m_owner.calls, std::vector<std::string>{"OnSpecialBubbleTriggered 7"});
}

// Falling bubbles over a cell, made by the level's spawner over this manager; the game reacts to nothing.
struct IgnoredFalls : IFallingBubbleCollidedCB {
    void OnHitBucket(ActorFallingBubble*, ActorBucket*) override {}
    void OnHitPegDragon(ActorFallingBubble*, ActorPegDragon*) override {}
    void OnDestroyed(const Engine::Vec2&, const BubbleType&, float, float) override {}
    void OnCollected(ActorFallingBubble*) override {}
    void OnViewEvent(ActorFallingBubble*) override {}
};

TEST_F(BoardManagerTest, APackPushMovesOnlyDynamicFallingBubblesAndArmsABombPushedHardUp)
{
    IgnoredFalls falls;
    FallingBubbleSpawner spawner(&m_manager, &falls, &m_layer, m_boardLayer.Get(), m_boardLayer.Get());
    FallingBubbleActorsManager fallingBubbles;
    const Cell cell(6, 8);
    const Engine::Vec2 at = m_manager.GetGeometry().GridToWorld(cell, true);
    // Start and target are the same point and the velocity is zero, so any later motion comes from
    // a push.
    auto drop = [&](int32_t _kind) {
        FallingBubbleSpawnInfo info;
        info.type = BubbleType{_kind, 2, 0};
        ActorFallingBubble* bubble = spawner.SpawnDropped(at, at, info, 0, Engine::Vec2(0.0f, 0.0f), 0.0f, 0.0f);
        fallingBubbles.Add(bubble);
        return bubble;
    };
    auto body = [](ActorFallingBubble* _bubble) { return _bubble->GetSimulation()->GetBody(); };
    ActorFallingBubble* moving = drop(1);
    ActorFallingBubble* fixed = drop(1);
    ActorFallingBubble* bomb = drop(36);
    // A Box2D static body does not react to impulses, so this bubble shows that a push over its
    // cell leaves it at rest.
    body(fixed)->SetType(b2_staticBody);
    // Put to sleep so that the awake flag tells whether a push reached it.
    body(moving)->SetAwake(false);
    // The manager learns from its owner which bubbles fall over a cell. The recorder answers for
    // this cell only, so the push at (5, 8) finds none.
    m_owner.fallingCell = cell;
    m_owner.fallingBubbles = {moving, fixed, bomb};

    m_manager.PushFallingBubbles(Cell(5, 8), Engine::Vec2(0.0f, -1.0f));
    EXPECT_FALSE(body(moving)->IsAwake()) << "another cell's bubbles stay still";

    // Impulse (2, -10): down and to the right, too soft to arm the bomb.
    m_manager.PushFallingBubbles(cell, Engine::Vec2(0.01f, 0.05f));
    EXPECT_TRUE(body(moving)->IsAwake());
    // The bubble starts at rest, so its velocity is the impulse divided by its mass. Comparing y
    // with x leaves the mass out: -10 / 2 gives y = -5x. The sign of y flips because the physics
    // world counts upwards.
    const b2Vec2 velocity = body(moving)->GetLinearVelocity();
    EXPECT_GT(velocity.x, 0.0f);
    EXPECT_NEAR(velocity.y, -5.0f * velocity.x, 1e-4f);
    EXPECT_EQ(body(fixed)->GetLinearVelocity().Length(), 0.0f);
    EXPECT_FALSE(bomb->IsBombArmed());

    // Upward impulses of 14 and 16: only the one past 15 arms the bomb.
    m_manager.PushFallingBubbles(cell, Engine::Vec2(0.0f, -0.07f));
    EXPECT_FALSE(bomb->IsBombArmed());
    m_manager.PushFallingBubbles(cell, Engine::Vec2(0.0f, -0.08f));
    EXPECT_TRUE(bomb->IsBombArmed());
    // It took the same pushes as the bomb, so arming depends on the kind as well as on the
    // strength.
    EXPECT_FALSE(moving->IsBombArmed());
}

// A turning board.
class TurningBoardManagerTest : public BoardManagerTest {
protected:
    // Passes the type to the base constructor, which builds the turning physics layer from it as
    // well.
    TurningBoardManagerTest() : BoardManagerTest(PuzzleBoardManager::kRotatingObjective) {}
};

TEST_F(TurningBoardManagerTest, TheBoardFollowsOnlyAChangedAngle)
{
    Load({{{6, 5}, ColourBubble(2)}, {{6, 4}, ColourBubble(3)}});
    m_manager.Update(16);
    EXPECT_EQ(m_rotation.reads, 1);
    EXPECT_NE(m_manager.GetForecastBubble(), nullptr);
    const Cell cell(6, 4);
    // Taken after the first update, which has already read the angle of 0. The second update reads
    // the same angle and must leave the position exactly equal.
    const Engine::Vec2 still = m_manager.GetView().GetBubblePosition(cell);
    m_manager.Update(16);
    EXPECT_EQ(m_manager.GetView().GetBubblePosition(cell), still);

    m_rotation.angle = 0.5f;
    m_manager.Update(16);
    EXPECT_FLOAT_EQ(m_manager.GetGeometry().GetAngle(), 0.5f);
    // Asked for after the update, so the geometry already includes the new angle, and the view has
    // to have moved the bubble to the same point.
    const Engine::Vec2 turned = m_manager.GetGeometry().GridToWorld(cell, true);
    EXPECT_FLOAT_EQ(m_manager.GetView().GetBubblePosition(cell).x, turned.x);
    EXPECT_FLOAT_EQ(m_manager.GetView().GetBubblePosition(cell).y, turned.y);
}

// Whether a cell is on the screen, the board placed so that the cell's centre
// falls on the x being tested.
TEST(BoardManagerScreen, CellsOnTheScreenEdgesCountAsOn)
{
    WindowlessApplication app;
    const Cell cell(0, 3);
    const Engine::Vec2 origin(0.0f, 50.0f);
    // Measured with the board's origin at x = 0, so it is the cell's own offset from the origin.
    // Adding x - centreX to the origin then puts the centre on x: for 16 the sum is centreX + 16 -
    // centreX = 16.
    const float centreX = BoardGeometry(58, false, origin).GridToWorld(cell, true).x;
    struct Case {
        float x;
        bool onScreen;
    };
    // 16 and 624 themselves count as on the screen, and a tenth of a pixel further out on either
    // side does not.
    for (const Case& c : {Case{16.0f, true}, Case{624.0f, true}, Case{15.9f, false}, Case{624.1f, false}}) {
        GameSimulationLayer layer(false, nullptr);
        RecordingBoardOwner owner;
        RecordingRotation rotation;
        // The origin is fixed at construction, so each position needs a manager of its own.
        PuzzleBoardManager manager(&layer, &owner, &rotation, nullptr, {13, 22}, 58,
                                   Engine::Vec2(origin.x + c.x - centreX, origin.y), 0, 0, Cell(6, 5), nullptr,
                                   nullptr, nullptr);
        EXPECT_EQ(manager.IsCellOnScreen(cell), c.onScreen) << c.x;
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
