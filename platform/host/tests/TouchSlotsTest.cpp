/*
 * Feeds TouchSlots made-up fingers and checks which slot each one holds and which calls reach the
 * listener, kept by a recorder as text such as "began 7,8". Each test, and each case of the phase
 * table, starts with fresh slots and a fresh recorder. The order of the Handle calls matters,
 * since a finger's earlier phases decide what its next one means.
 */
#include "platform/host/TouchSlots.h"

#include "platform/host/tests/TouchRecorder.h"

#include <gtest/gtest.h>

namespace Kelvane::Host {
namespace {

using Calls = std::vector<std::string>;

// These ids share the first number, 7, so they differ by finger alone.
TouchId Finger(int _n)
{
    return TouchId{7, _n};
}

TEST(TouchSlots, TenFingersFillTheSlotsAndAnEleventhIsDroppedEntirely)
{
    TouchSlots slots;
    TouchRecorder recorder;
    for (int i = 0; i < TouchSlots::kSlotCount; ++i)
        slots.Handle(Finger(i), TouchPhase::Began, float(i), 0.0f, &recorder);
    EXPECT_EQ(slots.GetFreeTouchSlot(), -1);
    EXPECT_EQ(slots.GetTouchSlot(Finger(9)), 9);
    ASSERT_EQ(recorder.calls.size(), 10u);

    recorder.calls.clear();
    // A move from an unknown finger can begin a touch, as the next test shows; this one stays
    // silent because all slots are still held.
    slots.Handle(Finger(10), TouchPhase::Began, 1.0f, 1.0f, &recorder);
    slots.Handle(Finger(10), TouchPhase::Moved, 2.0f, 2.0f, &recorder);
    slots.Handle(Finger(10), TouchPhase::Ended, 3.0f, 3.0f, &recorder);
    EXPECT_TRUE(recorder.calls.empty());

    // A lifted finger frees its slot; the next new finger takes that lowest free one.
    slots.Handle(Finger(4), TouchPhase::Ended, 5.0f, 6.0f, &recorder);
    slots.Handle(Finger(11), TouchPhase::Began, 7.0f, 8.0f, &recorder);
    EXPECT_EQ(recorder.calls, (Calls{"ended 5,6", "began 7,8"}));
    EXPECT_EQ(slots.GetTouchSlot(Finger(11)), 4);
    EXPECT_EQ(slots.GetTouchSlot(Finger(4)), -1);
}

TEST(TouchSlots, PhasesOfOneFingerBecomeTheListenersCalls)
{
    struct Case
    {
        const char* name;
        std::vector<TouchPhase> phases;
        Calls expected;
    };
    const Case cases[] = {
        {"began moved ended", {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended},
         {"began 0,0", "moved 1,2", "ended 2,4"}},
        {"a cancel is one end", {TouchPhase::Began, TouchPhase::Cancelled, TouchPhase::Ended},
         {"began 0,0", "ended 1,2"}},
        {"a move never seen to begin begins", {TouchPhase::Moved, TouchPhase::Moved, TouchPhase::Ended},
         {"began 0,0", "moved 1,2", "ended 2,4"}},
        {"an end without a begin is ignored", {TouchPhase::Ended, TouchPhase::Cancelled}, {}},
        {"a repeated begin moves", {TouchPhase::Began, TouchPhase::Began}, {"began 0,0", "moved 1,2"}},
    };
    for (const Case& c : cases)
    {
        TouchSlots slots;
        TouchRecorder recorder;
        // Phase i arrives at (i, 2i), so a call's text tells which phase caused it: the cancel at
        // i = 1 gives "ended 1,2", and the end after it adds nothing.
        for (std::size_t i = 0; i < c.phases.size(); ++i)
            slots.Handle(Finger(0), c.phases[i], float(i), float(2 * i), &recorder);
        EXPECT_EQ(recorder.calls, c.expected) << c.name;
        // An end or a cancel leaves slot 0 free; after the repeated begin the finger still holds
        // it, so the lowest free slot is 1.
        EXPECT_EQ(slots.GetFreeTouchSlot(), c.phases.back() == TouchPhase::Began ? 1 : 0) << c.name;
    }
}

TEST(TouchSlots, CancelAllEndsHeldFingersAtTheirLastPositions)
{
    TouchSlots slots;
    TouchRecorder recorder;
    slots.Handle(Finger(0), TouchPhase::Began, 1.0f, 1.0f, &recorder);
    slots.Handle(Finger(1), TouchPhase::Began, 2.0f, 2.0f, &recorder);
    slots.Handle(Finger(1), TouchPhase::Moved, 3.0f, 4.0f, &recorder);
    recorder.calls.clear();

    // No positions are passed in: finger 1 ends at 3,4, where it last moved, not at 2,2, where it
    // began.
    slots.CancelAll(&recorder);
    EXPECT_EQ(recorder.calls, (Calls{"ended 1,1", "ended 3,4"}));
    EXPECT_EQ(slots.GetFreeTouchSlot(), 0);

    // Their late releases then find no slot.
    slots.Handle(Finger(0), TouchPhase::Ended, 1.0f, 1.0f, &recorder);
    EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST(TouchSlots, SlotsFollowFingersWithoutAListener)
{
    TouchSlots slots;
    slots.Handle(Finger(3), TouchPhase::Began, 0.0f, 0.0f, nullptr);
    // Finger number 3 gets slot 0, as slots go by the lowest free one.
    EXPECT_EQ(slots.GetTouchSlot(Finger(3)), 0);
    EXPECT_EQ(slots.GetTouchSlot(TouchId{8, 3}), -1) << "same finger number on another device";
    slots.Clear();
    EXPECT_EQ(slots.GetTouchSlot(Finger(3)), -1);
}

} // namespace
} // namespace Kelvane::Host
