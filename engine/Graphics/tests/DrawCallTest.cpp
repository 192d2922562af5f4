/*
 * Checks how draw calls take vertices, colours, texture coordinates and indices from shared
 * scratch buffers, and how they pack their fields and enter the queue. The scratch totals and the
 * current queue are static state, so the fixture resets them around each test. The limits are
 * tested on both sides: the last request that fits, then the first that must be refused.
 */
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/Material.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Engine {
namespace {

class DrawCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The totals compared below are counted from zero, so whatever an earlier test allocated
        // has to go first.
        DrawCall::ResetScratch();
        DrawCallQueue::SetCurrent(&m_queue);
    }
    void TearDown() override
    {
        // The queue is a member of the fixture and dies with it, so the static pointer must let go
        // of it here.
        DrawCallQueue::SetCurrent(nullptr);
        DrawCall::ResetScratch();
    }

    DrawCall& NewCall(Material* _material)
    {
        // Add appends to the queue that SetUp made current and returns the new record there.
        DrawCall* call = DrawCall::Add();
        call->Init(_material, DrawCall::kPrimitiveQuads, 0.0f);
        return *call;
    }

    DrawCallQueue m_queue;
    MaterialTable m_materials;
};

TEST_F(DrawCallTest, PositionsStopOneShortOfTheBuffer)
{
    DrawCall& call = NewCall(m_materials.Get(1));
    ASSERT_NE(call.AllocPositions(49150), nullptr);
    // 49150 and 1 make 49151, the most positions a frame may hold. The next request gets null and
    // leaves the total unchanged.
    ASSERT_NE(call.AllocPositions(1), nullptr);
    EXPECT_EQ(call.vertexCount, 49151u);
    EXPECT_EQ(call.AllocPositions(1), nullptr);
    EXPECT_EQ(DrawCall::GetPositionTotal(), 49151u);
}

TEST_F(DrawCallTest, ColoursAndIndicesAreGuardedLikePositions)
{
    DrawCall& call = NewCall(m_materials.Get(1));
    ASSERT_NE(call.AllocColours(50175), nullptr);
    EXPECT_EQ(call.AllocColours(1), nullptr);
    EXPECT_EQ(DrawCall::GetColourTotal(), 50175u);

    std::vector<uint16_t> source(50175, 7);
    ASSERT_NE(DrawCall::CopyIndices(source.data(), 50000), nullptr);
    // 50000 and 176 would make 50176, one over the limit. The refused copy takes no room, so the
    // 175 that still fit succeed afterwards.
    EXPECT_EQ(DrawCall::CopyIndices(source.data(), 176), nullptr);
    EXPECT_EQ(DrawCall::GetIndexTotal(), 50000u);
    uint16_t* last = DrawCall::CopyIndices(source.data(), 175);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last[174], 7);
}

TEST_F(DrawCallTest, UVsAreGuarded)
{
    DrawCall& call = NewCall(m_materials.Get(1));
    ASSERT_NE(call.AllocUVs(50175), nullptr);
    EXPECT_EQ(call.AllocUVs(1), nullptr);
}

TEST_F(DrawCallTest, ResetScratchStartsTheFrameOver)
{
    DrawCall& call = NewCall(m_materials.Get(1));
    Vec2* first = call.AllocPositions(4);
    DrawCall::ResetScratch();
    DrawCall& next = NewCall(m_materials.Get(1));
    // The same address again shows that a reset rewinds the one buffer instead of taking another.
    EXPECT_EQ(next.AllocPositions(4), first);
}

TEST_F(DrawCallTest, IndexCountKeepsElevenBits)
{
    DrawCall& call = NewCall(m_materials.Get(1));
    // 2050 is 2048 + 2, and the 2048 needs a twelfth bit, so 2 is left. 2047 is the largest count
    // that survives.
    call.SetIndices(DrawCall::GetQuadIndices(), 2050);
    EXPECT_EQ(call.indexCount, 2u);
    call.SetIndices(DrawCall::GetQuadIndices(), 2047);
    EXPECT_EQ(call.indexCount, 2047u);
}

TEST_F(DrawCallTest, InitTakesDepthTimesSixteenAndThePremultipliedMode)
{
    DrawCall& plain = NewCall(m_materials.Get(1));
    // -1.27 times 16 is -20.32, stored as -20, so the fraction is dropped towards zero and not
    // downwards. Of the primitive 0x15 the low bits, 5, are kept.
    plain.Init(m_materials.Get(1), 0x15, -1.27f);
    EXPECT_EQ(plain.depth, -20);
    EXPECT_EQ(plain.primitive, 5u);
    EXPECT_EQ(plain.premultiplied, 0u);
    DrawCall& premultiplied = NewCall(m_materials.Get(2));
    premultiplied.Init(m_materials.Get(2), DrawCall::kPrimitiveQuads, 2.5f);
    EXPECT_EQ(premultiplied.depth, 40);
    EXPECT_EQ(premultiplied.premultiplied, 1u);
}

TEST_F(DrawCallTest, QuadTableRunsTwoTrianglesPerQuad)
{
    // Each quad takes four entries, its corners in the order 0, 2, 3, 1, and the next quad adds 4
    // to them. The last quad checked, 12543, ends at entry 50175 with the value 50173, which still
    // fits 16 bits.
    const uint16_t* table = DrawCall::GetQuadIndices();
    const uint16_t expected[] = {0, 2, 3, 1, 4, 6, 7, 5};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(table[i], expected[i]) << i;
    EXPECT_EQ(table[12543 * 4 + 3], 12543 * 4 + 1);
}

TEST_F(DrawCallTest, RemoveLastDropsTheNewestRecord)
{
    NewCall(m_materials.Get(1));
    NewCall(m_materials.Get(2));
    DrawCall::RemoveLast();
    ASSERT_EQ(m_queue.GetCount(), 1u);
    EXPECT_EQ(m_queue[0].material, m_materials.Get(1));
}

// A quad with no area queues nothing; a sliver or a sheared quad still draws.
TEST_F(DrawCallTest, AddQuadSkipsQuadsOfNoArea)
{
    // Corners come as top left, top right, bottom left, bottom right.
    struct Case {
        Vec2 corners[4];
        uint32_t queued;
    };
    const Case cases[] = {
        {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}, 0},     // scaled to nothing
        {{{0, 0}, {10, 0}, {0, 0}, {10, 0}}, 0},   // no height
        {{{0, 0}, {10, 10}, {5, 5}, {20, 20}}, 0}, // corners on one line
        {{{0, 0}, {10, 0}, {0, 1}, {10, 1}}, 1},   // one pixel high
        {{{0, 0}, {0, 0}, {0, 10}, {10, 10}}, 1},  // one triangle folded away, the other drawn
    };
    for (const Case& c : cases) {
        DrawCall::AddQuad(m_materials.Get(1), 0.0f, nullptr, nullptr, c.corners);
        EXPECT_EQ(m_queue.GetCount(), c.queued) << c.corners[3].x;
        // Emptying the queue lets the next case count from zero.
        if (m_queue.GetCount() > 0)
            DrawCall::RemoveLast();
    }
}

TEST_F(DrawCallTest, ComparingTwoCallsIsAProgrammingError)
{
    // Searching an array compares elements, and comparing draw calls stops the program with the
    // class's path in the message. With no elements there is no comparison, so the first two
    // searches return normally.
    Array<DrawCall> calls;
    const DrawCall probe = NewCall(m_materials.Get(1));
    EXPECT_FALSE(calls.Contains(probe)) << "an empty array compares nothing";
    EXPECT_EQ(calls.IndexOf(probe), -1);
    calls.Add(probe);
    EXPECT_DEATH(calls.Contains(probe), "Engine/Graphics/DrawCall");
}

} // namespace
} // namespace Kelvane::Engine
