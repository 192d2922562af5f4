#include "source/game/base/ActorPackBubble.h"
#include "source/game/tests/BoardTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

// The rig's board: origin (-57, 50), cells 58 wide and rows 50 apart (row r's
// centres at y = 75 + 50 r), walls 640 apart and the ceiling at y = 0 (no ceiling holder).
namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;
using Engine::StraightLine;
using Engine::Vec2;

const BubbleType kShotBlue{1, 2, 0};
const BubbleType kRed{1, 3, 0};

std::set<std::string> Set(const PuzzleBoardModel::Cells& _cells)
{
    std::set<std::string> out;
    for (const Cell cell : _cells)
        out.insert(ToString(cell));
    return out;
}

std::set<std::string> Set(const std::vector<Cell>& _cells)
{
    std::set<std::string> out;
    for (const Cell cell : _cells)
        out.insert(ToString(cell));
    return out;
}

class ShotPreviewTest : public ::testing::Test {
protected:
    // The cell under a point of the board.
    Cell At(BoardRig& _rig, float _x, float _y) const { return _rig.geometry.WorldToGrid(Vec2(_x, _y)); }

    BoardRig m_rig;
};

TEST_F(ShotPreviewTest, ARayFromTheWallsEdgeMeetsNoCell)
{
    m_rig.Load({{{5, 5}, kShotBlue}});
    EXPECT_EQ(m_rig.model->CastRay(Vec2(1.0f, 300.0f), Vec2(1.0f, 0.0f)).GetCount(), 0u);
    EXPECT_EQ(m_rig.model->CastRay(Vec2(639.0f, 300.0f), Vec2(-1.0f, 0.0f)).GetCount(), 0u);
    EXPECT_GT(m_rig.model->CastRay(Vec2(2.0f, 300.0f), Vec2(1.0f, 0.0f)).GetCount(), 0u);
}

// The aim from (300, 600) through (310, 599) runs right and slightly up: it
// meets the right wall and restarts at x = 611 going left (at y 568.9), meets
// the left wall and restarts at x = 29 going right (at y 510.7); a fourth leg
// would start back at x = 611 (y 452.5).
TEST_F(ShotPreviewTest, APierceGoesOnAfterEachWallAndStopsAfterItsSecondBounce)
{
    const Cell first = At(m_rig, 500.0f, 581.0f);
    const Cell second = At(m_rig, 200.0f, 527.8f);
    const Cell third = At(m_rig, 400.0f, 473.6f);
    const Cell fourthLeg = At(m_rig, 300.0f, 421.4f);
    m_rig.Load({{first, kShotBlue}, {second, kShotBlue}, {third, kShotBlue}, {fourthLeg, kShotBlue}});
    const StraightLine aim(Vec2(300.0f, 600.0f), Vec2(310.0f, 599.0f));

    ShotPreview preview;
    m_rig.model->TracePiercingShot(first, aim, 8, 2, preview);
    EXPECT_EQ(Set(preview.affected), Set(std::vector<Cell>{first, second, third}));
    // Empty cells before a leg's bubble are marked; those behind the last bubble are not.
    EXPECT_TRUE(preview.area.Contains(At(m_rig, 300.0f, 537.8f)));
    EXPECT_FALSE(preview.area.Contains(At(m_rig, 500.0f, 463.6f)));

    // Two bubbles allowed: the trace ends at the second.
    ShotPreview two;
    m_rig.model->TracePiercingShot(first, aim, 2, 2, two);
    EXPECT_EQ(Set(two.affected), Set(std::vector<Cell>{first, second}));
    // No bounce allowed: the first leg only.
    ShotPreview straight;
    m_rig.model->TracePiercingShot(first, aim, 8, 0, straight);
    EXPECT_EQ(Set(straight.affected), Set(std::vector<Cell>{first}));
}

// From (400, 300) up-left the aim reaches the ceiling at x = 100; bouncing, it
// would come down through (30, 70).
TEST(ShotPreviewCeilingTest, OnlyABossLevelsPierceBouncesOffTheCeiling)
{
    for (const int32_t levelKind : {0, PuzzleBoardModel::kLevelKindBoss}) {
        SCOPED_TRACE(levelKind);
        BoardRig rig(levelKind);
        const Cell below = rig.geometry.WorldToGrid(Vec2(30.0f, 70.0f));
        rig.Load({{below, kShotBlue}});
        ShotPreview preview;
        rig.model->TracePiercingShot(Cell(0, 0), StraightLine(Vec2(400.0f, 300.0f), Vec2(399.0f, 299.0f)), 8, 2,
                                     preview);
        EXPECT_EQ(preview.affected.Contains(below), levelKind == PuzzleBoardModel::kLevelKindBoss);
    }
}

TEST_F(ShotPreviewTest, ARowSweepTakesTheLandingRowsBubblesAndNeverAnArea)
{
    m_rig.Load({{{2, 3}, kShotBlue}, {{5, 3}, kRed}, {{8, 3}, kShotBlue}, {{5, 2}, kShotBlue}});
    const StraightLine unused;
    for (const int32_t kind : {34, 53}) {
        SCOPED_TRACE(kind);
        const ShotPreview preview = m_rig.model->TraceAim(Cell(0, 0), Cell(4, 3), kind, unused);
        EXPECT_EQ(Set(preview.affected), Set(std::vector<Cell>{{2, 3}, {5, 3}, {8, 3}}));
        EXPECT_EQ(preview.area.GetCount(), 0u);
    }
    // A kind without a rule shows nothing.
    const ShotPreview plain = m_rig.model->TraceAim(Cell(5, 3), Cell(4, 3), 1, unused);
    EXPECT_EQ(plain.affected.GetCount() + plain.area.GetCount(), 0u);
}

TEST_F(ShotPreviewTest, AreaShotsTakeWhatTheirKindReachesAroundTheLandingCell)
{
    // Around the empty landing cell (5, 6): a plain bubble, a shielding kind
    // 10, a plain one with the 0x10000 shield, a kind 54, a core kind 15 and
    // one empty neighbour; one plain bubble two rings out.
    const Cell landing(5, 6);
    PuzzleBoardModel::Cells ring1;
    m_rig.model->GetCellsInRings(landing, 1, ring1);
    ASSERT_EQ(ring1.GetCount(), 7u);
    const Cell plain = ring1[1], kind10 = ring1[2], shielded = ring1[3], kind54 = ring1[4], core = ring1[5];
    const Cell far(5, 4);
    m_rig.Load({{plain, kShotBlue},
                {kind10, {10, 0, 0}},
                {shielded, {1, 2, 0x10000}},
                {kind54, {54, 0, 0}},
                {core, kShotBlue},
                {far, kShotBlue}});
    // A lone core bubble (the level loader would link it to its parent).
    m_rig.At(core)->SetType(BubbleType{15, 0, 0});
    // Empty cells: 2 within one ring, 13 within two, 31 within three.
    struct Case {
        int32_t kind;
        std::vector<Cell> affected;
        uint32_t areaCount;
        std::vector<Cell> inArea;
    };
    const Case cases[] = {
        {4, {plain, kind10, kind54, core, far}, 13, {}},
        {42, {plain, kind10, kind54, core}, 2, {}},
        {70, {plain, kind10, shielded, kind54, core, far}, 31, {}},
        {59, {plain, kind10, core, far}, 13, {}},
        {33, {plain, far}, 14, {kind54}},
        {55, {plain, kind54}, 33, {core, far}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const ShotPreview preview = m_rig.model->TraceAim(Cell(0, 0), landing, c.kind, StraightLine());
        EXPECT_EQ(Set(preview.affected), Set(c.affected));
        EXPECT_EQ(preview.area.GetCount(), c.areaCount);
        for (const Cell cell : c.inArea)
            EXPECT_TRUE(preview.area.Contains(cell)) << ToString(cell);
    }
}

TEST_F(ShotPreviewTest, TheRhombusPaintsItsBubblesAndMarksItsEmptyCells)
{
    // The rhombus's first cell lies two rows under the landing cell.
    m_rig.Load({{{5, 8}, kShotBlue}});
    const ShotPreview preview = m_rig.model->TraceAim(Cell(0, 0), Cell(5, 6), 61, StraightLine());
    EXPECT_EQ(Set(preview.affected), Set(std::vector<Cell>{{5, 8}}));
    EXPECT_EQ(preview.area.GetCount(), 15u);
    EXPECT_FALSE(preview.area.Contains(Cell(5, 6 + 3)));
}

TEST_F(ShotPreviewTest, AColourStrikeTakesEveryBubbleOfTheChosenColour)
{
    // Red has more bubbles on the board than blue.
    m_rig.Load(
        {{{4, 2}, kShotBlue}, {{5, 2}, kRed}, {{1, 0}, kRed}, {{9, 0}, kRed}, {{8, 1}, kShotBlue},
         {{5, 3}, {10, 0, 0}}});
    // The hit bubble's own colour.
    const ShotPreview byHit = m_rig.model->TraceAim(Cell(4, 2), Cell(4, 3), 48, StraightLine());
    EXPECT_EQ(Set(byHit.affected), Set(std::vector<Cell>{{4, 2}, {8, 1}}));
    // A special hit: the colour around the landing cell with the most bubbles on the board.
    EXPECT_EQ(m_rig.model->DominantNeighbourColour(Cell(4, 3), &PuzzleBoardModel::IsFreeColourBubble), kRed.colour);
    const ShotPreview bySpecial = m_rig.model->TraceAim(Cell(5, 3), Cell(4, 3), 48, StraightLine());
    EXPECT_EQ(Set(bySpecial.affected), Set(std::vector<Cell>{{5, 2}, {1, 0}, {9, 0}}));
}

TEST_F(ShotPreviewTest, EqualColourCountsGoToTheColourMetFirstAroundTheCell)
{
    PuzzleBoardModel::Cells ring;
    m_rig.model->GetCellsInRings(Cell(5, 6), 1, ring);
    m_rig.Load({{ring[1], kRed}, {ring[2], kShotBlue}});
    EXPECT_EQ(m_rig.model->DominantNeighbourColour(Cell(5, 6), &PuzzleBoardModel::IsFreeColourBubble), kRed.colour);
    EXPECT_EQ(m_rig.model->DominantNeighbourColour(Cell(9, 9), &PuzzleBoardModel::IsFreeColourBubble), 0);
}

TEST_F(ShotPreviewTest, ASameKindStrikeFindsThePlainLooksOfItsColourButNoOtherColour)
{
    m_rig.Load(
        {{{2, 0}, {1, 2, 256}}, {{3, 0}, kShotBlue}, {{4, 0}, {1, 2, 4096}}, {{5, 0}, kRed}, {{6, 0}, {1, 2, 2048}}});
    const ShotPreview preview = m_rig.model->TraceAim(Cell(2, 0), Cell(2, 1), 41, StraightLine());
    EXPECT_EQ(Set(preview.affected), Set(std::vector<Cell>{{2, 0}, {3, 0}, {4, 0}}));
    // The boss's parts are never collected.
    BoardRig boss;
    boss.Load({{{2, 0}, {19, 0, 0}}, {{3, 0}, {19, 0, 0}}});
    std::vector<ActorPackBubble*> found;
    boss.model->CollectSameTypeBubbles(Cell(2, 0), found);
    EXPECT_TRUE(found.empty());
}

} // namespace
} // namespace Kelvane::Fizzgrove
