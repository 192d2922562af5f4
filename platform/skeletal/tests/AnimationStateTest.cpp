/*
 * Plays the hero skeleton's animations through an animation state and checks the resulting bone
 * rotations, the track times and the exact order of entry events. Each test sets entries on tracks
 * and advances them with Step, which updates, applies and recomputes the world transforms. Events
 * travel from the state to a static listener, which finds its recorder through the state's
 * rendererObject, so that pointer must be set before an event is raised. A test can also install a
 * reaction that calls back into the state while it is still delivering an event.
 */
#include "platform/skeletal/Skeletal.h"
#include "platform/skeletal/tests/TestSkeleton.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>

namespace skeletal::test {
namespace {

// Indexed by spEventType, so the order here must follow the order of that enum.
const char* const kEventNames[] = {"start", "interrupt", "end", "complete", "dispose"};

// Records every event as "<animation> <event>" and lets a test react to them.
struct Recorder
{
    std::vector<std::string> events;
    std::function<void(spAnimationState*, spEventType, spTrackEntry*)> react;

    // A plain function pointer cannot carry the recorder, so it is fetched from rendererObject.
    // The event is stored before react runs, which keeps it ahead of whatever the reaction causes.
    static void Listen(spAnimationState* _state, spEventType _type, spTrackEntry* _entry, spEvent* _event)
    {
        EXPECT_EQ(_event, nullptr);
        auto* recorder = static_cast<Recorder*>(_state->rendererObject);
        recorder->events.push_back(_entry->animation->name + " " + kEventNames[_type]);
        if (recorder->react)
            recorder->react(_state, _type, _entry);
    }
};

class AnimationStateTest : public ::testing::Test
{
protected:
    AnimationStateTest()
    {
        m_state->rendererObject = &m_recorder;
    }
    // This body runs before the members are destroyed, so the hero data and the recorder still
    // exist while the state goes. The state is disposed before the state data it was created with.
    ~AnimationStateTest() override
    {
        spAnimationState_dispose(m_state);
        spAnimationStateData_dispose(m_stateData);
    }

    // The listener is attached after the call returns. That is early enough for the start event,
    // which a later Step delivers, while an interrupt raised during the call goes to the replaced
    // entry's listener. A refused track or name gives null, hence the check.
    spTrackEntry* Set(int _track, const char* _name, bool _loop = false)
    {
        spTrackEntry* entry = spAnimationState_setAnimationByName(m_state, _track, _name, _loop);
        if (entry != nullptr)
            entry->listener = &Recorder::Listen;
        return entry;
    }

    // The pose is not reset to setup first, so a bone that no playing animation keys keeps its
    // last value from one step to the next.
    void Step(float _seconds)
    {
        spAnimationState_update(m_state, _seconds);
        spAnimationState_apply(m_state, m_hero.skeleton);
        spSkeleton_updateWorldTransform(m_hero.skeleton);
    }

    std::vector<std::string> TakeEvents() { return std::exchange(m_recorder.events, {}); }
    float Rotation(const char* _bone) { return spSkeleton_findBone(m_hero.skeleton, _bone)->rotation; }

    // Members are initialised in this order: the state data needs the loaded hero, and the state
    // needs the state data.
    LoadedSkeleton m_hero{InstallHero()};
    spAnimationStateData* m_stateData = spAnimationStateData_create(m_hero.data);
    spAnimationState* m_state = spAnimationState_create(m_stateData);
    Recorder m_recorder;
};

using Events = std::vector<std::string>;

TEST_F(AnimationStateTest, ANewAnimationBlendsOverTheOldOneForTheMixDurationOfThePair)
{
    m_stateData->defaultMix = 0.5f;
    spAnimationStateData_setMixByName(m_stateData, "walk", "rotate", 0.2f);
    // The hero has no "run", so this pair is dropped and one mix remains.
    spAnimationStateData_setMixByName(m_stateData, "run", "rotate", 1.0f);
    EXPECT_EQ(m_stateData->mixes.size(), 1u);

    spTrackEntry* walk = Set(0, "walk");
    Step(0.5f);
    EXPECT_NEAR(Rotation("upper"), 135.0f, kTolerance);

    spTrackEntry* rotate = Set(0, "rotate");
    EXPECT_EQ(rotate->mixingFrom, walk);
    EXPECT_FLOAT_EQ(rotate->mixDuration, 0.2f);
    Step(0.1f);
    // Halfway through the mix: walk at 0.6 s gives upper 144 and leaves the root at 0; rotate at
    // 0.1 s gives root 36 and upper 90; each value lands halfway between.
    EXPECT_NEAR(Rotation("root"), 18.0f, kTolerance);
    EXPECT_NEAR(Rotation("upper"), 117.0f, kTolerance);

    // The mix has now run 0.1 + 0.1 = 0.2 s, its full length, so walk is let go and rotate alone
    // sets the pose: 0.2 s at 360 degrees a second gives root 72.
    Step(0.1f);
    EXPECT_EQ(rotate->mixingFrom, nullptr);
    EXPECT_NEAR(Rotation("root"), 72.0f, kTolerance);
    EXPECT_NEAR(Rotation("upper"), 90.0f, kTolerance);

    EXPECT_FLOAT_EQ(Set(0, "idle")->mixDuration, 0.5f); // no mix of its own: the default
}

TEST_F(AnimationStateTest, WithoutAMixDurationTheOldAnimationEndsAtOnce)
{
    Set(0, "walk");
    Step(0.25f);
    TakeEvents();
    spTrackEntry* rotate = Set(0, "rotate");
    EXPECT_EQ(rotate->mixingFrom, nullptr);
    // With nothing to blend, all three of walk's closing events arrive inside the Set call; the
    // start of rotate waits for the next Step.
    EXPECT_EQ(TakeEvents(), (Events{"walk interrupt", "walk end", "walk dispose"}));
    Step(0.25f);
    EXPECT_EQ(TakeEvents(), Events{"rotate start"});
    EXPECT_NEAR(Rotation("root"), 90.0f, kTolerance);
    EXPECT_NEAR(Rotation("upper"), 90.0f, kTolerance);
}

TEST_F(AnimationStateTest, CompletionFiresAfterEachPlayOfALoopAndOnceWithoutLoop)
{
    spTrackEntry* walk = Set(0, "walk", true);
    std::vector<int> completedAt;
    m_recorder.react = [&](spAnimationState*, spEventType _type, spTrackEntry*) {
        // Times are kept as whole quarter seconds. Steps of 0.25 are exact in binary, so the cast
        // cuts nothing off, and plays ending at 1, 2 and 3 s give 4, 8 and 12: trackTime keeps
        // growing across loops.
        if (_type == SP_ANIMATION_COMPLETE)
            completedAt.push_back(static_cast<int>(walk->trackTime * 4));
    };
    for (int i = 0; i < 12; ++i)
        Step(0.25f);
    EXPECT_EQ(completedAt, (std::vector<int>{4, 8, 12}));
    // A loop keeps cycling: at 3.25 s the pose is that of 0.25 s.
    Step(0.25f);
    EXPECT_NEAR(Rotation("upper"), 112.5f, kTolerance);

    completedAt.clear();
    spTrackEntry* once = Set(1, "idle");
    m_recorder.react = [&](spAnimationState*, spEventType _type, spTrackEntry* _entry) {
        // Walk is still looping on track 0 and completes during these steps too, so the entry has
        // to be compared as well as the type.
        if (_type == SP_ANIMATION_COMPLETE && _entry == once)
            completedAt.push_back(static_cast<int>(once->trackTime));
    };
    for (int i = 0; i < 5; ++i)
        Step(1.0f);
    EXPECT_EQ(completedAt, std::vector<int>{2});
    EXPECT_EQ(spAnimationState_getCurrent(m_state, 1), once); // it stays, held at its end
    EXPECT_FALSE(once->trackTime < once->animationEnd);
}

TEST_F(AnimationStateTest, AListenerThatStopsItsEntryAfterNPlaysCanStartTheNextAnimation)
{
    // What the engine's animator does with a play count: on the last completion it clears the
    // track, lowers the track count and starts another animation, all inside the listener.
    int playsLeft = 3;
    spTrackEntry* walk = Set(0, "walk", true);
    spTrackEntry* next = nullptr;
    m_recorder.react = [&](spAnimationState* _state, spEventType _type, spTrackEntry* _entry) {
        // The decrement stands last so that only walk's completions count. From 3 the first two
        // leave 2 and 1 and return; the third leaves 0 and goes on.
        if (_type != SP_ANIMATION_COMPLETE || _entry != walk || --playsLeft > 0)
            return;
        spAnimationState_clearTrack(_state, _entry->trackIndex);
        // The count falls from 1 to 0, so the next Set lands on track 0 again and raises the count
        // back to 1.
        _state->tracksCount -= 1;
        next = Set(_state->tracksCount, "idle");
    };
    for (int i = 0; i < 6; ++i)
        Step(0.5f);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(spAnimationState_getCurrent(m_state, 0), next);
    EXPECT_EQ(m_state->tracksCount, 1);
    // Walk completed three times, then ended once, after the listener's own work.
    EXPECT_EQ(TakeEvents(), (Events{"walk start", "walk complete", "walk complete", "walk complete", "walk end",
                                    "walk dispose"}));
    // The stopped entry stays readable until the next update.
    EXPECT_EQ(walk->trackIndex, 0);
    Step(0.5f);
    EXPECT_FLOAT_EQ(next->trackTime, 0.5f);
    EXPECT_EQ(TakeEvents(), Events{"idle start"});
}

TEST_F(AnimationStateTest, EveryEventReachesItsEntryOnce)
{
    m_stateData->defaultMix = 0.2f;
    Set(0, "walk");
    Step(0.1f);
    Set(0, "rotate");
    Step(0.1f);
    Step(0.1f); // the mix ends
    Step(0.4f); // rotate completes
    spAnimationState_clearTrack(m_state, 0);
    spAnimationState_clearTrack(m_state, 0);
    spAnimationState_clearTracks(m_state);
    Step(0.1f);
    // Taken once at the end, so a repeated event would show up. With a mix, walk is interrupted at
    // once but ends after rotate has started, when the 0.2 s are over. The second clearTrack and
    // clearTracks find nothing left and add no events.
    EXPECT_EQ(TakeEvents(), (Events{"walk start", "walk interrupt", "rotate start", "walk end", "walk dispose",
                                    "rotate complete", "rotate end", "rotate dispose"}));
    EXPECT_EQ(m_state->tracksCount, 0);
}

TEST_F(AnimationStateTest, AnEntryClearedByTheInterruptOfTheOneItReplacesStaysValidUntilTheNextUpdate)
{
    Set(0, "walk");
    Step(0.1f);
    TakeEvents();
    m_recorder.react = [](spAnimationState* _state, spEventType _type, spTrackEntry* _entry) {
        if (_type == SP_ANIMATION_INTERRUPT)
            spAnimationState_clearTrack(_state, _entry->trackIndex);
    };
    // The reaction clears track 0 while this call is still replacing walk, so rotate is ended
    // before the caller receives it.
    spTrackEntry* rotate = spAnimationState_setAnimationByName(m_state, 0, "rotate", 0);
    ASSERT_NE(rotate, nullptr);
    rotate->listener = &Recorder::Listen; // written after its end: the caller's pointer still holds
    EXPECT_EQ(spAnimationState_getCurrent(m_state, 0), nullptr);
    EXPECT_EQ(TakeEvents(), (Events{"walk interrupt", "walk end", "walk dispose"}));
    Step(0.1f);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(AnimationStateTest, HigherTracksApplyOverLowerOnesAndOnlyCountedTracksPlay)
{
    Set(0, "walk");
    Set(1, "rotate");
    EXPECT_EQ(m_state->tracksCount, 2);
    Step(0.25f);
    EXPECT_NEAR(Rotation("upper"), 90.0f, kTolerance); // rotate keys upper after walk did
    EXPECT_NEAR(Rotation("root"), 90.0f, kTolerance);

    m_state->tracksCount = 1; // the host drops the top track from play
    Step(0.25f);
    // Walk has reached 0.5 s, which gives 90 + 45 = 135, and rotate no longer overrides it.
    EXPECT_NEAR(Rotation("upper"), 135.0f, kTolerance);
    EXPECT_NEAR(Rotation("root"), 90.0f, kTolerance); // left as rotate posed it
    // An uncounted track keeps its entry but its time stands still at 0.25 s.
    EXPECT_FLOAT_EQ(spAnimationState_getCurrent(m_state, 1)->trackTime, 0.25f);

    // Setting on the next track replaces what waited there.
    Set(m_state->tracksCount, "idle");
    EXPECT_EQ(m_state->tracksCount, 2);
    EXPECT_EQ(spAnimationState_getCurrent(m_state, 1)->animation->name, "idle");
}

TEST_F(AnimationStateTest, BadTracksNamesAndStepsAreRefused)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Set(0, "fly"), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: animation state: no animation named \"fly\"\n");
    EXPECT_EQ(Set(-1, "walk"), nullptr);
    // Valid track numbers run from 0 to kSpMaxTracks - 1; a refused one leaves tracksCount as it
    // was.
    EXPECT_EQ(Set(kSpMaxTracks, "walk"), nullptr);
    EXPECT_EQ(m_state->tracksCount, 0);
    EXPECT_EQ(spAnimationState_getCurrent(m_state, 5), nullptr);
    EXPECT_EQ(spAnimationState_getCurrent(m_state, -1), nullptr);
    spAnimationState_clearTrack(m_state, 7);

    spTrackEntry* walk = Set(0, "walk");
    // A negative or non-finite step must not move time at all: one NaN added to trackTime would
    // stay there for good.
    for (float step : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        Step(step);
    EXPECT_EQ(walk->trackTime, 0.0f);
}

} // namespace
} // namespace skeletal::test
