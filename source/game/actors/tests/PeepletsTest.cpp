/*
 * Steps the one, three and seven critter bubbles and their collection animations against the real
 * content bundle, and checks states, random idle choices, phases and timings. The fixture supplies
 * a parent scene node and a builder for flight settings. Bubble tests pass the bubble itself to
 * StepFrame. Collection tests step the parent node, which plays the skeletons, and then call
 * Update, which runs the phase clock; the opening phase waits for a skeleton animation, so a
 * flight needs both calls. The stepping loops have a frame limit, so a state that never comes ends
 * in a failed check and not in a hang.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "platform/skeletal/AnimationState.h"
#include "source/game/base/PeepletBubbles.h"
#include "source/game/actors/PeepletCollectionAnimations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace Kelvane::Fizzgrove {
namespace {

using Content::Testing::StepFrame;
using Engine::SpineObject;
using Engine::Vec2;

class Peeplets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to
        // build skeletons without assets.
        if (Content::Testing::BundleAssets() == nullptr)
            FAIL() << "no offscreen GL context or content bundle: the GL tests need Mesa (scripts/install-deps)";
        // A fixed seed makes whatever draws from std::rand repeat the same sequence on each run.
        std::srand(23);
        m_parent = new Engine::Node();
    }

    // Both arguments are milliseconds. Tests may still change the returned copy, as the single
    // critter test does with its look.
    CollectionAnimationSettings Flight(uint32_t _flight, uint32_t _end)
    {
        CollectionAnimationSettings settings;
        settings.phase2Duration = _flight;
        settings.phase3Duration = _end;
        settings.startPosition = Vec2(300, 600);
        settings.endPosition = Vec2(80, 60);
        return settings;
    }

    Engine::SharedPtr<Engine::Node> m_parent;
};

TEST_F(Peeplets, TheThreePeepletBubbleIdlesOnAllItsCrittersAndLoopsItsShell)
{
    Engine::SharedPtr<Peeplet3Bubble> bubble(new Peeplet3Bubble());
    Engine::SpineGroup* group = bubble->GetGroup();
    // At most 60 frames of 16 ms, 960 ms, for the bubble to reach its loop. The ASSERT after it
    // tells a timeout from success.
    for (int frame = 0; frame < 60 && bubble->GetState() != Engine::SpineBubble::kLooping; ++frame)
        StepFrame(16, *bubble);
    ASSERT_EQ(bubble->GetState(), Engine::SpineBubble::kLooping);
    for (const char* critter : Peeplet3Bubble::kCritters)
        EXPECT_TRUE(group->GetSkeleton(critter)->IsPlaying()) << critter;
    // The shell's animation 0 stays on its track, looping.
    const auto shellLoops = [&] {
        // The entry is fetched anew on each call because Spine owns track entries and may replace
        // or free them while the state advances. It is null when track 0 is empty.
        const spTrackEntry* entry = spAnimationState_getCurrent(group->GetSkeleton("Peeplet_03_Bubble")->GetState(), 0);
        return entry != nullptr && entry->loop;
    };
    EXPECT_TRUE(shellLoops());
    // Another 4800 ms. A shell animation that played just once would have lost its looping entry
    // by the second check.
    for (int frame = 0; frame < 300; ++frame)
        StepFrame(16, *bubble);
    EXPECT_TRUE(shellLoops());
}

TEST_F(Peeplets, IdleChoicesByLook)
{
    std::set<int32_t> groupChoices;
    Engine::SharedPtr<Peeplet7Bubble> seven(new Peeplet7Bubble());
    // The choice is random, so the test samples it and compares the set of results. 400 draws over
    // five values make a missing one very unlikely; index 4 must not turn up at all.
    for (int i = 0; i < 400; ++i)
        groupChoices.insert(seven->GetLoopAnimationIndex());
    EXPECT_EQ(groupChoices, (std::set<int32_t>{0, 1, 2, 3, 5}));
    // Find one look of each kind: the seed decides the single critter's skin.
    bool seenSkinless = false;
    bool seenSkinned = false;
    // Stops as soon as one look of each kind has been checked, and gives up after 40 seeds, which
    // the last EXPECT then reports.
    for (int32_t seed = 0; seed < 40 && !(seenSkinless && seenSkinned); ++seed) {
        Engine::SharedPtr<PeepletBubble> single(new PeepletBubble(seed));
        EXPECT_EQ(single->GetVariant(), seed);
        std::set<int32_t> choices;
        // Skinned looks have nine choices against six for skinless ones, so far more draws are
        // taken to make sure that rare ones appear too.
        for (int i = 0; i < 3000; ++i)
            choices.insert(single->GetLoopAnimationIndex());
        if (single->IsSkinless()) {
            seenSkinless = true;
            EXPECT_EQ(choices, (std::set<int32_t>{0, 1, 2, 3, 4, 5}));
        } else {
            seenSkinned = true;
            EXPECT_EQ(choices, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        }
    }
    EXPECT_TRUE(seenSkinless && seenSkinned);
}

TEST_F(Peeplets, LeavingLetsTheCurrentAnimationEnd)
{
    Engine::SharedPtr<Peeplet3Bubble> bubble(new Peeplet3Bubble());
    for (int frame = 0; frame < 60 && bubble->GetState() != Engine::SpineBubble::kLooping; ++frame)
        StepFrame(16, *bubble);
    ASSERT_EQ(bubble->GetState(), Engine::SpineBubble::kLooping);
    // Leaving is a request: one frame later the bubble is in kFinishing, and IsFinished turns true
    // only in a later frame, within 6400 ms here.
    bubble->StartLeaving();
    StepFrame(16, *bubble);
    EXPECT_EQ(bubble->GetState(), Engine::SpineBubble::kFinishing) << "still playing";
    for (int frame = 0; frame < 400 && !bubble->IsFinished(); ++frame)
        StepFrame(16, *bubble);
    EXPECT_TRUE(bubble->IsFinished());
}

TEST_F(Peeplets, SevenCrittersFlyOneAfterAnotherAndShrinkAndFade)
{
    // The flight time of 400 and the end time of 200 add up to the 600 ms that one critter is
    // under way; the checks below use that sum.
    CollectionAnimationPeeplet7 flight(CollectionAnimation::CellConverter(), m_parent.Get(), Flight(400, 200));
    EXPECT_EQ(flight.GetGroup()->GetSkeleton("Peeplet_07_Bubble"), nullptr) << "no shell";
    ASSERT_EQ(flight.GetCritters().size(), 7u);
    EXPECT_EQ(flight.GetCritters().front().name, "Peeplet_07_Blue");
    EXPECT_EQ(flight.GetCritters().back().name, "Peeplet_07_Yellow");
    // Advanced before the records below are made, so a recorded time is at least 10 and 0 can
    // stand for "not seen yet" in flightStart, starts and ended.
    uint32_t time = 0;
    uint32_t flightStart = 0;
    std::vector<uint32_t> starts(7, 0);
    uint32_t ended = 0;
    bool halfSize = false;
    for (int frame = 0; frame < 1000 && ended == 0; ++frame) {
        StepFrame(10, *m_parent);
        flight.Update(10);
        time += 10;
        if (flight.GetPhase() == 3 && flightStart == 0)
            flightStart = time;
        for (size_t i = 0; i < 7; ++i) {
            if (flight.GetCritters()[i].started && starts[i] == 0)
                starts[i] = time;
        }
        const SpineObject* blue = flight.GetGroup()->GetSkeleton("Peeplet_07_Blue");
        // Share of Blue's own 600 ms flight. At 300 ms elapsed it is 0.5, the last value for which
        // full opacity is checked here.
        const float blueT = float(flight.GetCritters()[0].elapsed) / 600.0f;
        if (blueT > 0.0f && blueT <= 0.5f) {
            EXPECT_EQ(blue->GetAlpha(), 1.0f);
        }
        if (blueT > 0.95f && blueT < 1.0f)
            halfSize = true;
        if (flight.GetPhase() >= 4)
            ended = time;
    }
    ASSERT_GT(flightStart, 0u) << "the critters' first animation ends";
    // Launches are 150 ms apart, so Yellow, the seventh, starts 6 * 150 = 900 ms after Blue and
    // the whole flight lasts about 900 + 600 = 1500 ms.
    for (size_t i = 1; i < 7; ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], 150u) << i;
    // The tolerance is one 10 ms frame, the finest step at which the loop can see a phase change.
    EXPECT_NEAR(double(ended), double(starts[6] + 600), 10.0) << "ends when Yellow arrives";
    EXPECT_TRUE(halfSize);
    EXPECT_LT(flight.GetGroup()->GetSkeleton("Peeplet_07_Blue")->GetAlpha(), 0.9f) << "faded from 90 % of its flight";
}

TEST_F(Peeplets, TheThreeCritterEndPhaseLasts4000MsWhateverItsLaunchSays)
{
    CollectionAnimationPeeplet3 three(CollectionAnimation::CellConverter(), m_parent.Get(), Flight(100, 200));
    CollectionAnimationPeeplet7 seven(CollectionAnimation::CellConverter(), m_parent.Get(), Flight(100, 200));
    // Runs until both have reached phase 3. Whichever gets there first keeps being updated, and
    // the ASSERT needs the three critter flight to be in that phase still.
    for (int frame = 0; frame < 500 && (three.GetPhase() < 3 || seven.GetPhase() < 3); ++frame) {
        StepFrame(10, *m_parent);
        three.Update(10);
        seven.Update(10);
    }
    ASSERT_EQ(three.GetPhase(), 3);
    EXPECT_EQ(three.GetSettings().phase3Duration, 4000u);
    // Same launch settings, but here the 200 ms survive, so the override belongs to the three
    // critter animation alone.
    EXPECT_EQ(seven.GetSettings().phase3Duration, 200u);
}

TEST_F(Peeplets, TheSingleCritterPlaysItsArrivalBeforeItMoves)
{
    for (const int32_t look : {0, 1, 2, 3, 4, 5}) {
        CollectionAnimationSettings settings = Flight(300, 100);
        settings.value = look;
        CollectionAnimationPeeplet single(CollectionAnimation::CellConverter(), m_parent.Get(), settings);
        EXPECT_EQ(single.GetGroup()->GetSkeleton("Peeplet_01_Bubble"), nullptr);
        // Two updates without a StepFrame: the clock gets 20 ms but the skeleton gets none, so its
        // animation can't end and phase 1 has to hold.
        single.Update(10);
        single.Update(10);
        EXPECT_EQ(single.GetPhase(), 1) << "waits for its animation";
        EXPECT_TRUE(single.GetGroup()->GetSkeleton("Peeplet_01")->IsPlaying());
        for (int frame = 0; frame < 300 && single.GetPhase() == 1; ++frame) {
            StepFrame(10, *m_parent);
            single.Update(10);
        }
        EXPECT_EQ(single.GetPhase(), 2) << look;
        // Read in the very frame the loop saw the phase change, before another Update could add
        // time. Time spent in phase 1 must not carry over into the flight.
        EXPECT_EQ(single.GetElapsed(), 0u) << "the flight starts its own clock";
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
