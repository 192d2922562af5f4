/*
 * Plays the hero's animations with hand-fed time steps and checks the tracks, callbacks and bone
 * rotations that result. Every test gets a fresh hero, and after it the fixture checks that
 * destroying the hero left no animator record behind. Track and TrackCount read the runtime's
 * state directly, so the tests see what is really playing. The steps are picked against animation
 * lengths of 1, 0.5 and 2 seconds, so a change to those lengths shifts the expected numbers.
 */
#include "engine/Spine/SpineObject.h"
#include "engine/Spine/tests/SpineFixture.h"
#include "platform/skeletal/Skeletal.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

// Animations of the hero: 0 walk (1 s), 1 rotate (0.5 s), 2 idle (2 s).
class SpineAnimatorTest : public Testing::SpineFixture {
protected:
    void SetUp() override
    {
        SpineFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is tested here
        // before the hero is loaded.
        if (HasFatalFailure())
            return;
        m_hero = std::make_unique<SpineObject>("spine_assets/hero", Vec2(0, 0), 1.0f);
    }
    void TearDown() override
    {
        // The hero has to be gone before the count is read, since its records may live as long as
        // it does.
        m_hero.reset();
        EXPECT_EQ(SpineAnimator::GetRegisteredCount(), 0u) << "a record outlived its animator";
        SpineFixture::TearDown();
    }

    spTrackEntry* Track(int _index) const { return spAnimationState_getCurrent(m_hero->GetState(), _index); }
    int TrackCount() const { return m_hero->GetState()->tracksCount; }
    float Rotation(const char* _bone) const { return m_hero->FindBone(_bone)->rotation; }

    std::unique_ptr<SpineObject> m_hero;
};

TEST_F(SpineAnimatorTest, PlayingAgainReplacesTheTopTrackWithoutCallingBack)
{
    int firstCalls = 0;
    m_hero->PlayAnimation(0, 1, [&] { ++firstCalls; });
    m_hero->Update(0.25f);
    m_hero->PlayAnimation(1, 1, nullptr);
    // Two seconds outlast both the 0.75 s walk had left and the 0.5 s of rotate, so a callback
    // still tied to walk would have run by now.
    m_hero->Update(2.0f);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(TrackCount(), 0) << "the second animation ran out and left the track";
}

TEST_F(SpineAnimatorTest, AnAdditiveTrackIsAppliedOverTheFirst)
{
    m_hero->PlayAnimation(0, 2, nullptr);
    m_hero->PlayAnimationAdditive(1, 2, nullptr);
    // The additive call took the next index, leaving walk on track 0 and putting rotate on track
    // 1.
    EXPECT_EQ(TrackCount(), 2);
    m_hero->Update(0.25f);
    EXPECT_NEAR(Rotation("upper"), 90 + 22.5f, 1e-3f);
    EXPECT_NEAR(Rotation("root"), 90.0f, 1e-3f);
    ASSERT_NE(Track(1), nullptr);
    EXPECT_EQ(Track(1)->animation->name, "rotate");
}

TEST_F(SpineAnimatorTest, TheCallbackRunsOnceAfterTheLastOfItsPlays)
{
    struct Case {
        int plays;
        float callbackAt;
    };
    // Walk lasts 1 s, so three plays call back at 3 s; 0 and -1 plays count as one and call back
    // at 1 s.
    for (const Case& c : {Case{1, 1.0f}, Case{3, 3.0f}, Case{0, 1.0f}, Case{-1, 1.0f}}) {
        int calls = 0;
        float calledAt = -1.0f;
        float time = 0.0f;
        m_hero->PlayAnimation(0, c.plays, [&] {
            ++calls;
            calledAt = time;
        });
        // Ten steps reach 5 s, well past the longest case, so a second call would be counted. The
        // time is advanced before Update so that the callback reads the end of its own step.
        for (int step = 0; step < 10; ++step) {
            time += 0.5f;
            m_hero->Update(0.5f);
        }
        EXPECT_EQ(calls, 1) << c.plays;
        EXPECT_FLOAT_EQ(calledAt, c.callbackAt) << c.plays;
        EXPECT_EQ(Track(0), nullptr) << c.plays;
        EXPECT_EQ(TrackCount(), 0) << c.plays;
    }
}

TEST_F(SpineAnimatorTest, ACallbackMayStartTheNextAnimation)
{
    bool nextDone = false;
    m_hero->PlayAnimation(1, 1, [&] {
        EXPECT_EQ(SpineAnimator::GetRegisteredCount(), 0u) << "its own entry is gone by now";
        m_hero->PlayAnimation(0, 1, [&] { nextDone = true; });
    });
    // This step ends rotate exactly, so its callback has already started walk when Update returns.
    m_hero->Update(0.5f);
    ASSERT_NE(Track(0), nullptr);
    EXPECT_EQ(Track(0)->animation->name, "walk");
    m_hero->Update(1.0f);
    EXPECT_TRUE(nextDone);
}

TEST_F(SpineAnimatorTest, ClearedCallbacksStillStopTheTrack)
{
    int calls = 0;
    m_hero->PlayAnimation(1, 2, [&] { ++calls; });
    // Two plays of rotate last 1 s: the track is still running here at 0.6 s and is over at 1.2 s,
    // after the callbacks were cleared.
    m_hero->Update(0.6f);
    m_hero->ClearCallbacks();
    m_hero->Update(0.6f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Track(0), nullptr);
}

TEST_F(SpineAnimatorTest, ProgressIsAClampedFractionOfTrackZero)
{
    m_hero->PlayAnimation(2, 1, nullptr);
    struct Case {
        float t;
        float time;
    };
    // Progress is a fraction of idle's 2 s: 0.5 gives 1 s, -1 is clamped to 0, and 3 is clamped to
    // 1 and gives the full 2 s.
    for (const Case& c : {Case{0.5f, 1.0f}, Case{-1.0f, 0.0f}, Case{3.0f, 2.0f}}) {
        m_hero->SetProgress(c.t);
        EXPECT_FLOAT_EQ(Track(0)->trackTime, c.time) << c.t;
    }
    EXPECT_FALSE(m_hero->IsPlaying()) << "at its end";
    m_hero->SetProgress(0.5f);
    EXPECT_TRUE(m_hero->IsPlaying());
}

TEST_F(SpineAnimatorTest, ALoopReportsNotPlayingAfterItsFirstCycle)
{
    m_hero->PlayAnimation(1, 5, nullptr);
    m_hero->Update(0.25f);
    EXPECT_TRUE(m_hero->IsPlaying());
    // At 0.75 s rotate is in the second of its five cycles, so the track is still there although
    // IsPlaying already says no.
    m_hero->Update(0.5f);
    EXPECT_FALSE(m_hero->IsPlaying());
    EXPECT_NE(Track(0), nullptr);
}

TEST_F(SpineAnimatorTest, SettingOverAPlayingTrackMixesIntoTheNewAnimation)
{
    // walk then rotate on track 0 mixes over 0.2 s (the default mix is 0.5 s).
    int walkCalls = 0;
    m_hero->SetAnimation("walk", 0, 1, [&] { ++walkCalls; });
    m_hero->Update(0.5f);
    int rotateCalls = 0;
    m_hero->SetAnimation("rotate", 0, 1, [&] { ++rotateCalls; });
    m_hero->Update(0.1f);
    ASSERT_NE(Track(0), nullptr);
    EXPECT_EQ(Track(0)->animation->name, "rotate") << "the interrupted entry leaves its successor in place";
    ASSERT_NE(Track(0)->mixingFrom, nullptr);
    EXPECT_FLOAT_EQ(Track(0)->mixDuration, 0.2f);
    // Half way through the mix: root turns half of the way to the rotate's 36 degrees.
    EXPECT_NEAR(Rotation("root"), 18.0f, 1e-3f);
    // The mix has now had 0.3 s of its 0.2 s and is over. The next step takes rotate to 0.6 s,
    // past its 0.5 s end, which brings its callback.
    m_hero->Update(0.2f);
    EXPECT_EQ(Track(0)->mixingFrom, nullptr);
    m_hero->Update(0.3f);
    EXPECT_EQ(walkCalls, 0);
    EXPECT_EQ(rotateCalls, 1);
    EXPECT_EQ(TrackCount(), 0);
}

TEST_F(SpineAnimatorTest, ANewAnimationOverAStaleHigherTrackPlays)
{
    // Track 0 runs out while track 1 loops: the count drops to 1 and track 1's entry stays
    // stored above it. The next additive animation lands on index 1 and must play.
    m_hero->PlayAnimationAdditive(1, 1, nullptr);
    // A hundred plays of idle last 200 s, so this track cannot run out during the test.
    m_hero->PlayAnimationAdditive(2, 100, nullptr);
    m_hero->Update(0.5f);
    ASSERT_EQ(TrackCount(), 1);
    int calls = 0;
    m_hero->PlayAnimationAdditive(0, 1, [&] { ++calls; });
    EXPECT_EQ(TrackCount(), 2);
    ASSERT_NE(Track(1), nullptr);
    EXPECT_EQ(Track(1)->animation->name, "walk");
    // Walk's 1 s ends inside the second step, at 1.2 s in all.
    m_hero->Update(0.6f);
    m_hero->Update(0.6f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TrackCount(), 1);
}

TEST_F(SpineAnimatorTest, WrongAnimationNumbersEndTheProcess)
{
    // Numbers 0 to 2 exist, so 3 is the first one past the end. Each death test runs its statement
    // in a child process, so the hero here lives on for the next line.
    EXPECT_DEATH(m_hero->PlayAnimation(3, 1, nullptr), "Animation didn't exist");
    EXPECT_DEATH(m_hero->PlayAnimationAdditive(-1, 1, nullptr), "Animation didn't exist");
    EXPECT_DEATH(m_hero->SetAnimation("run", 0, 1, nullptr), "Animation didn't exist");
}

TEST_F(SpineAnimatorTest, ASkeletonWithoutAnimationsRejectsEveryNumber)
{
    // The file has to be written before the object is constructed, because the constructor loads
    // it. It lists no animations, so even number 0, which the hero accepts, is out of range.
    WriteSkeleton(R"({"name": "still", "atlas": [{"file": "hero.png", "width": 8, "height": 8, "regions": []}],
                      "bones": [{"name": "root"}]})");
    SpineObject still("spine_assets/still", Vec2(0, 0), 1.0f);
    ASSERT_TRUE(still.IsLoaded());
    EXPECT_EQ(still.GetAnimationCount(), 0);
    EXPECT_DEATH(still.PlayAnimation(0, 1, nullptr), "Animation didn't exist");
}

} // namespace
} // namespace Kelvane::Engine
