/*
 * Squashes and hits small boards of bubbles and checks which pictures are set wobbling, how far,
 * which way and how late, then tests the pool of wobbles by itself. The pack manager asks about
 * the board through a callback object, here answered by the real model, and keeps its wobbles in a
 * WobbleList. The fixture works back from running wobbles to cells by comparing graphics nodes. A
 * wobble shifts its node while it runs and has to leave it at zero however it ends: by time, by
 * release of its bubble or by destruction of the list.
 */
#include "source/game/IPackInfoCB.h"
#include "source/game/SquidgyPackManager.h"
#include "source/game/WobbleList.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/tests/BoardTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;

// The third field is zero here; the shielded bubbles below keep the same first two values and set
// 0x10000 there.
const BubbleType kSquashBlue{1, 2, 0};

// The board's answers, straight from the model; pushes of falling bubbles are recorded.
class ModelPackInfo : public IPackInfoCB {
public:
    explicit ModelPackInfo(PuzzleBoardModel* _model) : m_model(_model) {}

    bool GetParity() override { return m_model->GetGridParity(); }
    bool IsCellOccupied(Cell _cell) override { return m_model->IsOnBoardAt(_cell); }
    bool IsCollectCell(Cell _cell) override
    {
        // Reads the kind from the model on each call, so a board loaded after this object was
        // built is still answered correctly.
        const int32_t kind = m_model->GetKindAt(_cell);
        return kind == 19 || kind == 67;
    }
    bool HasTiedFallingActors(Cell) override { return false; }
    void PushFallingBubbles(Cell _cell, const Engine::Vec2&) override { pushed.push_back(ToString(_cell)); }
    void OnPackInfoIdle() override {}
    bool HasFallingBubble(Cell _cell) override { return fallingCells.count(ToString(_cell)) != 0; }

    std::vector<std::string> pushed;
    // Keyed by the text of a cell, column first, as in "(6,5)". A test fills it in before the
    // squash.
    std::set<std::string> fallingCells;

private:
    PuzzleBoardModel* m_model;
};

class PackSquashTest : public ::testing::Test {
protected:
    PackSquashTest() : m_info(m_rig.model.get()), m_squash(m_rig.model.get(), &m_info, 0) {}

    // The cells whose pictures wobble, and each one's wobble.
    std::map<std::string, const Wobble*> Wobbling()
    {
        // A wobble knows its target node but not its cell, so the grid is searched for the bubble
        // that owns the node. Two wobbles on one cell would share an entry, and a target that has
        // left the board is dropped, so this map can be smaller than the running list.
        std::map<std::string, const Wobble*> cells;
        for (const Wobble* wobble : m_squash.GetWobbles().GetRunning()) {
            for (const auto& [cell, entry] : m_rig.model->GetGrid().GetEntries()) {
                if (entry.value != nullptr && entry.value->GetPackBubbleView()->GetGraphicsNode() == wobble->GetTarget())
                    cells[ToString(cell)] = wobble;
            }
        }
        return cells;
    }

    static std::vector<std::string> Keys(const std::map<std::string, const Wobble*>& _map)
    {
        // The map sorts its keys as text, so expected lists must be in text order: "(10,5)" would
        // come before "(3,5)".
        std::vector<std::string> keys;
        for (const auto& [key, value] : _map)
            keys.push_back(key);
        return keys;
    }

    // Members are built in this order, and the two below take pointers to the rig's model, so the
    // rig has to stay first.
    BoardRig m_rig;
    ModelPackInfo m_info;
    SquidgyPackManager m_squash;
};

TEST_F(PackSquashTest, ARadiusOneSquashPushesTheSixNeighboursByTheFullAmountAndNotTheCentre)
{
    std::vector<std::pair<Cell, BubbleType>> cells;
    // Seven columns by five rows put at least two more bubbles on every side of (6,5), so a squash
    // reaching beyond radius one would raise the count above six.
    for (int16_t row = 3; row <= 7; ++row) {
        for (int16_t column = 3; column <= 9; ++column)
            cells.push_back({{column, row}, kSquashBlue});
    }
    m_rig.Load(cells);
    m_squash.OnPackSquash({6, 5}, 1, 2.0f);

    const auto wobbling = Wobbling();
    ASSERT_EQ(wobbling.size(), 6u);
    EXPECT_EQ(wobbling.count("(6,5)"), 0u);
    for (const auto& [cell, wobble] : wobbling) {
        // Strength 2 times 35 px gives 70 px.
        EXPECT_NEAR(wobble->GetAmplitude(), 2.0f * 35.0f, 1e-3f) << cell;
        EXPECT_EQ(wobble->GetDelay(), 40u) << cell;
        EXPECT_FLOAT_EQ(wobble->GetDuration(), 1500.0f) << cell;
    }
    // Away from the centre: the right neighbour to the right, the left one to the left.
    EXPECT_NEAR(wobbling.at("(7,5)")->GetDirection().x, 1.0f, 1e-5f);
    EXPECT_NEAR(wobbling.at("(5,5)")->GetDirection().x, -1.0f, 1e-5f);
}

TEST_F(PackSquashTest, ShieldedBubblesAndTheCollectKindsNeverMove)
{
    const struct {
        const char* name;
        BubbleType type;
    } cases[] = {{"shielded", BubbleType{1, 2, 0x10000}}, {"kind 19", BubbleType{19, 0, 0}},
                 {"kind 67", BubbleType{67, 0, 0}}};
    for (const auto& c : cases) {
        // A fresh rig and manager per case keep the wobbles of the previous case out of the count.
        BoardRig rig;
        ModelPackInfo info(rig.model.get());
        SquidgyPackManager squash(rig.model.get(), &info, 0);
        rig.Load({{{5, 5}, kSquashBlue}, {{6, 5}, c.type}, {{7, 5}, kSquashBlue}});
        squash.OnPackSquash({5, 5}, 2, 1.0f);
        ActorPackBubble* still = rig.At({6, 5});
        for (const Wobble* wobble : squash.GetWobbles().GetRunning())
            EXPECT_NE(wobble->GetTarget(), still->GetPackBubbleView()->GetGraphicsNode()) << c.name;
        // Radius two reaches (6,5) and (7,5). The centre is left out and (6,5) holds still, so the
        // one wobble is at (7,5): a squash passes over a bubble that cannot move, unlike a shot's
        // impulse.
        EXPECT_EQ(squash.GetWobbles().GetRunning().size(), 1u) << c.name;
    }
}

TEST_F(PackSquashTest, AShotsImpulseRunsForwardFourStepsAndStopsAtAShield)
{
    std::vector<std::pair<Cell, BubbleType>> row;
    for (int16_t column = 3; column <= 10; ++column)
        row.push_back({{column, 5}, kSquashBlue});
    m_rig.Load(row);
    // Eight bubbles lie in the row, but only the hit one and the next four move; (8,5) to (10,5)
    // stay at rest.
    m_squash.OnPackHit({3, 5}, Engine::Vec2(1.0f, 0.0f), 0, 1.0f);
    EXPECT_EQ(Keys(Wobbling()), (std::vector<std::string>{"(3,5)", "(4,5)", "(5,5)", "(6,5)", "(7,5)"}));
    // Each step on keeps 70% and starts 40 ms later.
    EXPECT_NEAR(Wobbling().at("(4,5)")->GetAmplitude(), 35.0f, 1e-3f);
    // 35 x 0.7 is 24.5, and the fraction is cut off.
    EXPECT_NEAR(Wobbling().at("(5,5)")->GetAmplitude(), 24.0f, 1e-3f) << "whole pixels of 35 x 0.7";
    // Four steps from the hit cell, at 40 ms each.
    EXPECT_EQ(Wobbling().at("(7,5)")->GetDelay(), 160u);

    BoardRig shielded;
    ModelPackInfo info(shielded.model.get());
    SquidgyPackManager squash(shielded.model.get(), &info, 0);
    // The row starts at column 3, so index 1 is (4,5), the first bubble after the hit one. Nothing
    // behind it may move either.
    row[1].second = BubbleType{1, 2, 0x10000};
    shielded.Load(row);
    squash.OnPackHit({3, 5}, Engine::Vec2(1.0f, 0.0f), 0, 1.0f);
    ASSERT_EQ(squash.GetWobbles().GetRunning().size(), 1u);
    EXPECT_EQ(squash.GetWobbles().GetRunning().front()->GetTarget(),
              shielded.At({3, 5})->GetPackBubbleView()->GetGraphicsNode());
}

TEST_F(PackSquashTest, AHitWithNoForwardDirectionEntersByTheUpperRightSide)
{
    m_rig.Load({{{2, 5}, kSquashBlue}, {{3, 5}, kSquashBlue}, {{4, 5}, kSquashBlue}});
    // A zero vector gives no way forward, so the entry side has to come from a fixed choice. With
    // it (2,5) is reached and (4,5) is not.
    m_squash.OnPackHit({3, 5}, Engine::Vec2(0.0f, 0.0f), 0, 1.0f);
    // In by the upper right, on through the lower sides and the left.
    EXPECT_EQ(Keys(Wobbling()), (std::vector<std::string>{"(2,5)", "(3,5)"}));
}

TEST_F(PackSquashTest, CellsHoldingOnlyFallingBubblesArePushedThroughTheBoard)
{
    m_rig.Load({{{5, 5}, kSquashBlue}});
    m_info.fallingCells = {"(6,5)"};
    m_squash.OnPackSquash({5, 5}, 1, 1.0f);
    // One entry means that the other five neighbours, which hold nothing at all, are not pushed.
    EXPECT_EQ(m_info.pushed, std::vector<std::string>{"(6,5)"});
    EXPECT_TRUE(m_squash.GetWobbles().GetRunning().empty());
}

TEST(WobbleList, HandsOutAHundredThenNothingAndTakesFinishedOnesBackFirst)
{
    Engine::SharedPtr<BubbleGraphicsNode> node(new BubbleGraphicsNode(false));
    WobbleList list;
    std::vector<Wobble*> started;
    for (int i = 0; i < 100; ++i)
        started.push_back(list.Start(node.Get(), Engine::Vec2(1.0f, 0.0f), 10.0f, 0, 300.0f));
    EXPECT_NE(started.back(), nullptr);
    // The hundred and first request gets null, so callers must be ready for a missing wobble.
    EXPECT_EQ(list.Start(node.Get(), Engine::Vec2(1.0f, 0.0f), 10.0f, 0, 300.0f), nullptr);

    started[37]->Detach();
    // Update takes the detached wobble out of the running list, which frees its slot for the next
    // Start.
    list.Update(16);
    EXPECT_EQ(list.GetRunning().size(), 99u);
    EXPECT_EQ(list.Start(node.Get(), Engine::Vec2(1.0f, 0.0f), 10.0f, 0, 300.0f), started[37]);
}

TEST(WobbleList, AWobbleSwingsAfterItsDelayAndEndsAtRest)
{
    Engine::SharedPtr<BubbleGraphicsNode> node(new BubbleGraphicsNode(false));
    WobbleList list;
    // 5 x 100 = 500 ms after a 100 ms delay.
    Wobble* wobble = list.Start(node.Get(), Engine::Vec2(0.0f, 1.0f), 10.0f, 100, 100.0f);
    // 90 ms is still inside the 100 ms delay, so the node has not moved.
    wobble->Update(90);
    EXPECT_FLOAT_EQ(node->GetOffset().y, 0.0f);
    wobble->Update(60);
    const float e = 50.0f / 500.0f;
    // 150 ms in all is 50 ms past the delay, so e is 0.1. The sine argument is then a quarter
    // turn, and the offset is 1 x 10 x 0.9 = 9 px.
    EXPECT_NEAR(node->GetOffset().y, std::sin(e * 15.707964f) * 10.0f * (1.0f - e), 1e-4f);
    EXPECT_FLOAT_EQ(node->GetOffset().x, 0.0f);
    // Steps far past the end at 600 ms; the overshoot must not leave an offset behind.
    wobble->Update(1000);
    EXPECT_TRUE(wobble->IsFinished());
    EXPECT_FLOAT_EQ(node->GetOffset().y, 0.0f);
}

// A bubble back in the pool comes out again for another cell with the same picture: that one must not shake.
TEST(WobbleList, ABubbleGoingBackToThePoolStopsItsWobbleAtRest)
{
    Engine::SharedPtr<BubbleGraphicsNode> node(new BubbleGraphicsNode(false));
    ActorPackBubble bubble(kSquashBlue);
    WobbleList list;
    Wobble* wobble = list.Start(node.Get(), Engine::Vec2(1.0f, 0.0f), 10.0f, 0, 300.0f, &bubble);
    wobble->Update(100);
    ASSERT_NE(node->GetOffset().x, 0.0f);
    bubble.ReturnToPool();
    EXPECT_TRUE(wobble->IsFinished());
    EXPECT_EQ(wobble->GetTarget(), nullptr);
    EXPECT_FLOAT_EQ(node->GetOffset().x, 0.0f);
    list.Update(16);
    EXPECT_TRUE(list.GetRunning().empty());
    // Taken again for another bubble before this one's next release: that release leaves it be.
    ActorPackBubble other(kSquashBlue);
    EXPECT_EQ(list.Start(node.Get(), Engine::Vec2(1.0f, 0.0f), 10.0f, 0, 300.0f, &other), wobble);
    // The wobble now belongs to the other bubble, so a second release of its former owner must not
    // stop it.
    bubble.ReturnToPool();
    wobble->Update(100);
    EXPECT_FALSE(wobble->IsFinished());
    EXPECT_NE(node->GetOffset().x, 0.0f);
}

TEST(WobbleList, DestroyingTheListLeavesEveryTargetAtRest)
{
    // Declared outside the block so that the nodes outlive the list and can be read after it is
    // gone.
    std::vector<Engine::SharedPtr<BubbleGraphicsNode>> nodes;
    {
        WobbleList list;
        for (int i = 0; i < 5; ++i) {
            nodes.emplace_back(new BubbleGraphicsNode(false));
            list.Start(nodes.back().Get(), Engine::Vec2(1.0f, 0.0f), 10.0f, 0, 300.0f);
        }
        list.Update(16);
        list.Update(100);
        // Shows that the nodes were off their rest position, without which the zero check after
        // the block would prove nothing.
        EXPECT_NE(nodes[0]->GetOffset().x, 0.0f);
    }
    for (const auto& node : nodes)
        EXPECT_FLOAT_EQ(node->GetOffset().x, 0.0f);
}

} // namespace
} // namespace Kelvane::Fizzgrove
