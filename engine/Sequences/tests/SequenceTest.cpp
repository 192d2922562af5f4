/*
 * Checks the order and timing of sequence steps by feeding fixed frame times and reading back step
 * states and the node's matrix. Steps are created with new and handed to the sequence, which frees
 * them when the test ends. Finished steps stay allocated until then, so the tests may still query
 * them through their raw pointers.
 */
#include "engine/Sequences/Sequence.h"

#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Sequences/SequenceSteps.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::UIFramework {
namespace {

DelaySequenceStep* Delay(int32_t _start, float _seconds)
{
    DelayStepDesc desc;
    desc.start = _start;
    desc.duration = _seconds;
    return new DelaySequenceStep(desc);
}

// Element 0 equals the scale here because these tests never rotate the node.
float ScaleOf(Engine::Node& _node)
{
    return _node.GetLocalMatrix()[0];
}

TEST(Sequences, EmptySequenceIsDoneOnPlay)
{
    Sequence sequence;
    // With no steps to activate, the state goes from playing to done inside Play, without an
    // update.
    sequence.Play();
    EXPECT_EQ(sequence.GetState(), kSequenceDone);
}

TEST(Sequences, AfterPreviousWaitsForTheStepJustBefore)
{
    // A and B start together; C follows B (0.5 s), not A; the whole ends with A.
    Sequence sequence;
    // The start value of the first step has no effect, since Play activates index 0 directly.
    auto* a = Delay(kStepWithPrevious, 1.0f);
    auto* b = Delay(kStepWithPrevious, 0.5f);
    auto* c = Delay(kStepAfterPrevious, 0.2f);
    sequence.AddStep(a);
    sequence.AddStep(b);
    sequence.AddStep(c);
    sequence.Play();
    std::vector<bool> cDone;
    // Ten frames of 0.125 s make 1.25 s, enough to pass A's 1 s. 0.125 is exact in binary, so the
    // sums carry no rounding error.
    for (int frame = 0; frame < 10; ++frame) {
        sequence.Update(0.125f);
        cDone.push_back(c->IsDone());
    }
    // B is done in frame 4 (0.5 s); C starts in frame 5 and runs 0.2 s: done in frame 6.
    EXPECT_EQ(cDone, (std::vector<bool>{false, false, false, false, false, true, true, true, true, true}));
    // A reaches 1 s in frame 8, when C is already done, so the sequence ends in that same update.
    EXPECT_FALSE(a->IsDone() && sequence.IsPlaying());
    EXPECT_EQ(sequence.GetState(), kSequenceDone);
}

TEST(Sequences, ScaleStepFollowsItsGraph)
{
    Engine::Node node;
    Sequence sequence;
    TransformStepDesc desc;
    desc.duration = 0.5f;
    desc.from = 0.0f;
    desc.to = 1.0f;
    sequence.AddStep(new KelvaneScaleSequenceStep(desc, &node));
    sequence.Play();
    // 0.25 s of 0.5 s is half way, and from 0 to 1 that gives a scale of 0.5.
    sequence.Update(0.25f);
    EXPECT_FLOAT_EQ(ScaleOf(node), 0.5f);
    EXPECT_TRUE(sequence.IsPlaying());
    sequence.Update(0.25f);
    EXPECT_FLOAT_EQ(ScaleOf(node), 1.0f);
    EXPECT_EQ(sequence.GetState(), kSequenceDone);
}

TEST(Sequences, StepsChainPositionScaleAndDelayInOrder)
{
    Engine::Node node;
    Sequence sequence;
    Vec2TransformStepDesc move;
    move.start = kStepWithPrevious;
    move.duration = 1.0f;
    move.from = Vec2(0, 0);
    move.to = Vec2(100, 50);
    sequence.AddStep(new KelvaneTranslationSequenceStep(move, &node));
    sequence.AddStep(Delay(kStepAfterPrevious, 0.5f));
    TransformStepDesc shrink;
    shrink.duration = 0.5f;
    shrink.from = 1.0f;
    shrink.to = 0.0f;
    sequence.AddStep(new KelvaneScaleSequenceStep(shrink, &node));
    sequence.Play();
    // Half of the 1 s move from (0, 0) to (100, 50) puts the node at (50, 25), read from elements
    // 3 and 7.
    sequence.Update(0.5f);
    EXPECT_FLOAT_EQ(node.GetLocalMatrix()[3], 50.0f);
    EXPECT_FLOAT_EQ(node.GetLocalMatrix()[7], 25.0f);
    // The move ends here, but steps are started before they are updated, so the delay begins with
    // the next update and gets its full 0.5 s.
    sequence.Update(0.5f);
    EXPECT_FLOAT_EQ(node.GetLocalMatrix()[3], 100.0f);
    sequence.Update(0.5f); // the delay
    EXPECT_FLOAT_EQ(ScaleOf(node), 1.0f);
    // The shrink starts in this update: 0.25 s of 0.5 s from 1 to 0 leaves 0.5.
    sequence.Update(0.25f);
    EXPECT_FLOAT_EQ(ScaleOf(node), 0.5f);
    sequence.Update(0.25f);
    EXPECT_EQ(sequence.GetState(), kSequenceDone);
}

TEST(Sequences, NestedStepStartsItsChildAndEndsWithIt)
{
    // Ownership passes from the test to the nested step and from there to the outer sequence, so
    // nothing is deleted here.
    auto* child = new Sequence();
    child->AddStep(Delay(kStepWithPrevious, 0.3f));
    Sequence sequence;
    auto* nested = new NestedSequenceStep(SequenceStepDesc{}, child);
    sequence.AddStep(nested);
    sequence.Play();
    sequence.Update(0.2f);
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_FALSE(nested->IsDone());
    // The child has now had 0.4 s, more than its 0.3 s delay, so it and the outer sequence finish
    // in the same update.
    sequence.Update(0.2f);
    EXPECT_TRUE(nested->IsDone());
    EXPECT_EQ(sequence.GetState(), kSequenceDone);
}

TEST(Sequences, UnknownStartValueHoldsTheSequence)
{
    Sequence sequence;
    sequence.AddStep(Delay(kStepWithPrevious, 0.1f));
    // 2 is neither start value, so the cursor stays on the first step and the sequence cannot
    // reach its end.
    sequence.AddStep(Delay(2, 0.1f));
    sequence.Play();
    for (int frame = 0; frame < 20; ++frame)
        sequence.Update(0.1f);
    EXPECT_TRUE(sequence.IsPlaying());
    // Clear ends a held sequence whatever its cursor or steps.
    sequence.Clear();
    EXPECT_EQ(sequence.GetState(), kSequenceDone);
}

} // namespace
} // namespace Kelvane::UIFramework
