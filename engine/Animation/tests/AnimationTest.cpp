/*
 * Checks the animation clips with small hand-computed timelines: play modes and stopping, keyframe
 * lookup in both directions, easing, and the node animator. The play mode tests use a clip that
 * records the progress values it receives, so they can check both the values and how many times
 * Apply ran. The others drive real clips with Update and compare the value held afterwards.
 */
#include "engine/Animation/KeyframeValueAnimation.h"
#include "engine/Animation/LinearValueAnimation.h"
#include "engine/Animation/NodeAnimator.h"
#include "engine/Scenegraph/Node.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Engine {
namespace {

// Records every progress it is given.
class RecordingAnimation : public Animation {
public:
    void Apply(float _progress) override { applied.push_back(_progress); }
    // Play applies a progress too, so the first entry comes from Play and not from an Update.
    std::vector<float> applied;
};

TEST(Animation, OnceRunsToItsEndAndStops)
{
    RecordingAnimation clip;
    clip.SetDuration(1.0f);
    clip.Play(kPlayOnce);
    EXPECT_EQ(clip.applied, std::vector<float>{0.0f});
    clip.Update(0.5f);
    // Time reaches 1.1, past the duration, yet the progress applied is held at 1.
    clip.Update(0.6f);
    EXPECT_FALSE(clip.IsPlaying());
    EXPECT_EQ(clip.applied.back(), 1.0f);
    clip.Update(0.1f);
    EXPECT_EQ(clip.applied.size(), 3u) << "a stopped clip applies nothing";
}

TEST(Animation, LoopStopsAfterItsRepeatCountOrNever)
{
    // A count of 2 ends the loop by itself; 0 means no limit, so the cap of 100 steps is what ends
    // the test.
    for (const int32_t repeats : {2, 0}) {
        RecordingAnimation clip;
        clip.SetDuration(1.0f);
        clip.SetRepeatCount(repeats);
        clip.Play(kPlayLoop);
        int steps = 0;
        while (clip.IsPlaying() && steps < 100) {
            clip.Update(0.4f);
            ++steps;
        }
        if (repeats == 2) {
            // Ends at 1.2 (wrap to 0), then at 1.2 again.
            EXPECT_EQ(steps, 6);
            EXPECT_EQ(clip.GetCounter(), 2);
        } else {
            EXPECT_EQ(steps, 100);
        }
    }
}

TEST(Animation, PingPongOnceRunsForwardThenBackAndStops)
{
    RecordingAnimation clip;
    clip.SetDuration(1.0f);
    clip.Play(kPlayPingPongOnce);
    clip.Update(0.6f);
    // Time 1.2 is past the end: the clip turns round and applies 1, but the time keeps its
    // overshoot, which is why the next 0.6 back lands on 0.6.
    clip.Update(0.6f);
    EXPECT_TRUE(clip.IsReversed());
    EXPECT_EQ(clip.applied.back(), 1.0f);
    clip.Update(0.6f); // 0.6
    EXPECT_NEAR(clip.applied.back(), 0.6f, 1e-6f);
    clip.Update(0.7f); // below 0
    EXPECT_FALSE(clip.IsPlaying());
    EXPECT_EQ(clip.applied.back(), 0.0f);
}

TEST(Animation, DurationZeroAppliesTheEndAtOnce)
{
    RecordingAnimation clip;
    clip.SetDuration(0.0f);
    // Dividing time by a zero duration would give no usable progress, so the clip counts as
    // finished.
    EXPECT_EQ(clip.GetProgress(), 1.0f);
    clip.Play(kPlayOnce);
    EXPECT_EQ(clip.applied, std::vector<float>{1.0f});
}

TEST(KeyframeAnimation, InterpolatesForwardAndBackward)
{
    Array<float> times;
    Array<float> values;
    for (float t : {0.0f, 1.0f, 3.0f})
        times.Add(t);
    for (float v : {0.0f, 10.0f, 30.0f})
        values.Add(v);
    KeyframeValueAnimationF32 track(&times, &values, true);
    times.Clear(); // the track owns its copies
    EXPECT_FLOAT_EQ(track.GetDuration(), 3.0f);
    track.Play(kPlayPingPongOnce);
    struct Step {
        float dt;
        float value;
    } steps[] = {{0.5f, 5.0f},  {0.5f, 10.0f}, {1.0f, 20.0f}, {1.0f, 30.0f},
                 // Past the end: turned round at time 4, the overshoot kept.
                 {1.0f, 30.0f}, {0.5f, 30.0f}, {1.0f, 25.0f}, {1.75f, 7.5f}};
    // The steps visit times 0.5, 1, 2, 3, 4, 3.5, 2.5 and 0.75. At 2.5 the value is 10 + 0.75 * 20
    // = 25, and the last step takes the key search back across the key at 1.
    for (const Step& s : steps) {
        track.Update(s.dt);
        EXPECT_NEAR(track.GetValue(), s.value, 1e-4f) << "at time " << track.GetTime();
    }
}

TEST(KeyframeAnimation, EmptyAndSingleKeyTracksAreSafe)
{
    Array<float> none;
    KeyframeValueAnimationF32 empty(&none, &none, false);
    empty.Play(kPlayOnce);
    EXPECT_EQ(empty.GetValue(), 0.0f);

    Array<float> times;
    Array<float> values;
    times.Add(0.0f);
    values.Add(4.0f);
    values.Add(9.0f); // longer than the times: the extra value is ignored
    // One usable key at time 0 makes the duration 0 as well.
    KeyframeValueAnimationF32 single(&times, &values, false);
    single.Play(kPlayOnce);
    EXPECT_EQ(single.GetValue(), 4.0f);
}

TEST(LinearValueAnimation, GoesThroughItsEase)
{
    // Id 1 is the quadratic in, so half the time gives 0.25 of the way: 10 + 0.25 * 20 = 15.
    LinearValueAnimation<float> clip(10.0f, 30.0f, EaseById(1));
    clip.SetDuration(2.0f);
    clip.Play(kPlayOnce);
    clip.Update(1.0f);
    EXPECT_FLOAT_EQ(clip.GetValue(), 15.0f);
    clip.Update(1.5f);
    EXPECT_FLOAT_EQ(clip.GetValue(), 30.0f);
    EXPECT_FALSE(clip.IsPlaying());
}

TEST(NodeAnimator, StartsFromTheNodesPosition)
{
    SharedPtr<Node> node(new Node());
    node->SetPosition(Vec2(5.0f, 7.0f));
    // The animator holds a plain pointer, so the node must stay alive until SetTarget has read its
    // position.
    NodeAnimator animator(node.Get(), 1.0f);
    animator.SetTarget(Vec2(15.0f, 27.0f), EaseById(0));
    EXPECT_TRUE(animator.HasTarget());
    animator.Reset();
    animator.GetAnimation(0).Update(0.5f);
    animator.GetAnimation(1).Update(0.5f);
    EXPECT_FLOAT_EQ(animator.GetAnimation(0).GetValue(), 10.0f);
    EXPECT_FLOAT_EQ(animator.GetAnimation(1).GetValue(), 17.0f);
    // SetTarget fills only x and y, so the third animation keeps its default duration.
    EXPECT_EQ(animator.GetAnimation(2).GetDuration(), 0.0f);
}

} // namespace
} // namespace Kelvane::Engine
