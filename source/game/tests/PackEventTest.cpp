/*
 * Drives the queue of delayed bubble events and checks which board calls come out, and in what
 * order. A test queues events for bubbles or cells, passes time with Update, and compares the
 * recorded calls with an expected list, so an extra, missing or swapped call fails it. The
 * recording board can also run a hook in the middle of a call, which is how the tests queue,
 * remove or recycle things while a pass is under way. The last test uses pooled bubbles to check
 * that no event outlives its bubble's use.
 */
#include "source/game/BubblePopInfo.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/IPackEventCB.h"
#include "source/game/PackEventManager.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/PackBubblePool.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using BubbleType = BubbleBase::BubbleType;
using Cell = PositionTemplate<short>;
using Calls = std::vector<std::string>;

// Cells appear as "x,y" in the recorded calls.
std::string Text(Cell _cell)
{
    return std::to_string(_cell.x) + "," + std::to_string(_cell.y);
}

// The board as the events see it: every call written down, with a hook that can
// act in the middle of a pass.
class RecordingBoard : public IPackEventCB {
public:
    Calls calls;
    // Called after each noted call, from inside the manager's pass, with the text just written
    // down.
    std::function<void(const std::string&)> onCall;
    // Bubbles not entered here are noted as "?".
    std::map<const ActorPackBubble*, std::string> names;

    // Answers that every cell is empty and leaves no note, so the lists hold only actions.
    ActorPackBubble* GetBubbleAt(Cell) override { return nullptr; }
    void SetBubbleAt(Cell _cell, const BubbleType& _type) override
    {
        Note("SetBubbleAt " + Text(_cell) + " colour " + std::to_string(_type.colour));
    }
    void PopBubbleQuietly(ActorPackBubble* _bubble, bool _relay) override
    {
        Note("PopBubbleQuietly " + Name(_bubble) + (_relay ? " relay" : ""));
    }
    void SpreadFromBubble(ActorPackBubble* _bubble) override { Note("SpreadFromBubble " + Name(_bubble)); }
    void ApplyLavaBubbleChanges(ActorPackBubble* _bubble) override { Note("ApplyLava " + Name(_bubble)); }
    void DamageBubble(ActorPackBubble* _bubble, uint32_t _hits) override
    {
        Note("DamageBubble " + Name(_bubble) + " x" + std::to_string(_hits));
    }
    void ActivateKind37(ActorPackBubble* _bubble) override { Note("ActivateKind37 " + Name(_bubble)); }
    void BurstPack(Cell _cell, int32_t _value) override { Note("BurstPack " + Text(_cell) + " " + std::to_string(_value)); }
    void ActivateKind11(ActorPackBubble* _bubble) override { Note("ActivateKind11 " + Name(_bubble)); }
    void ActivateKind64(ActorPackBubble* _bubble) override { Note("ActivateKind64 " + Name(_bubble)); }
    void ActivateKind65(ActorPackBubble* _bubble) override { Note("ActivateKind65 " + Name(_bubble)); }
    void QueueBubbleEvent(ActorPackBubble* _bubble, int32_t _a, int32_t _b) override
    {
        Note("QueueBubbleEvent " + Name(_bubble) + " " + std::to_string(_a) + " " + std::to_string(_b));
    }
    void FlushBubbleEvents() override { Note("FlushBubbleEvents"); }
    // The settle step is expected to pass a zero position; any other one changes the text and so
    // fails the comparison.
    void DropFloatingBubbles(const Engine::Vec2& _position) override
    {
        Note(_position == Engine::Vec2(0, 0) ? "Drop" : "Drop at a position");
    }
    // Answers false, and the expected lists still have a Drop after each Clear.
    bool ClearMarkedBubbles() override
    {
        Note("Clear");
        return false;
    }
    void PopBubble(ActorPackBubble* _bubble, BubblePopInfo& _info) override
    {
        // The suffixes tell a pop that awards score and counts in the statistics from a plain one,
        // such as the pop that follows an activation.
        Note("PopBubble " + Name(_bubble) + (_info.awardsScore ? " scoring" : "")
             + (_info.countsStatistics ? " counted" : ""));
    }
    void PrimeBubble(ActorPackBubble* _bubble) override { Note("PrimeBubble " + Name(_bubble)); }
    void OnBurstDone() override { Note("OnBurstDone"); }
    void RecordActivationStats(const BubbleType& _type) override { Note("Stats " + std::to_string(_type.kind)); }
    void DamageFlaggedBubble(ActorPackBubble* _bubble, Cell _cell, float _strength) override
    {
        Note("DamageFlagged " + Name(_bubble) + " at " + Text(_cell) + " " + std::to_string(int(_strength)));
    }
    void SpreadConversions(ActorPackBubble* _bubble) override { Note("SpreadConversions " + Name(_bubble)); }
    bool ClearAdjacentColourGroups(ActorPackBubble* _bubble) override
    {
        Note("ClearAdjacent " + Name(_bubble));
        return true;
    }
    bool ReleaseBubble(Cell _cell, const Engine::Vec2&, const BubbleType& _type, float _level, float) override
    {
        // The level is noted in whole tenths, so 0.4 reads as 4 and 1.0 as 10. The position and
        // the last number are not noted.
        Note("ReleaseBubble " + Text(_cell) + " kind " + std::to_string(_type.kind) + " level "
             + std::to_string(int(_level * 10)));
        return true;
    }
    void AttachOverlay(Cell _cell) override { Note("AttachOverlay " + Text(_cell)); }

private:
    // Asks count first because operator[] would add an empty name for an unknown bubble.
    std::string Name(const ActorPackBubble* _bubble) { return names.count(_bubble) ? names[_bubble] : "?"; }
    void Note(const std::string& _call)
    {
        // Written down before the hook runs, so calls the hook causes come after this one in the
        // list. The hook is tested first because calling an empty std::function throws.
        calls.push_back(_call);
        if (onCall)
            onCall(_call);
    }
};

class PackEventTest : public ::testing::Test {
protected:
    // A bubble on the board.
    ActorPackBubble* Bubble(const std::string& _name, int32_t _kind, Cell _cell = Cell(0, 0), uint64_t _flags = 0)
    {
        // The list owns the bubbles through pointers, so the raw pointer handed out stays good
        // when the vector grows. The middle 0 is the colour.
        m_bubbles.push_back(std::make_unique<ActorPackBubble>(BubbleType{_kind, 0, _flags}));
        ActorPackBubble* bubble = m_bubbles.back().get();
        bubble->m_cell = _cell;
        // Needed for the bubble to act at all: activations, bursts and damage pass over a bubble
        // that is off the board.
        bubble->SetOnBoard(true);
        m_board.names[bubble] = _name;
        return bubble;
    }

    // Hands over the calls so far and leaves the list empty, so each expectation sees only what
    // happened since the last one.
    Calls Take()
    {
        Calls calls;
        calls.swap(m_board.calls);
        return calls;
    }

    RecordingBoard m_board;
    std::vector<std::unique_ptr<ActorPackBubble>> m_bubbles;
    // Declared after the board it points to and after the bubbles, so it is destroyed before both.
    PackEventManager m_manager{&m_board};
};

TEST_F(PackEventTest, ADelayOfZeroRunsInTheNextUpdateEvenWithNoTimePassing)
{
    m_manager.QueueActivate(Bubble("a", 5), false, false, 0);
    // A null bubble queues nothing, and the count stays at 1.
    m_manager.QueueActivate(nullptr, false, false, 0);
    EXPECT_EQ(m_manager.GetQueuedCount(), 1u);
    m_manager.Update(0, false);
    EXPECT_EQ(Take(), (Calls{"Stats 5", "SpreadFromBubble a", "Clear", "Drop"}));
    EXPECT_TRUE(m_manager.IsIdle());
}

TEST_F(PackEventTest, AMergedPairCountsTwoAndRunsAtTheSoonerDelay)
{
    // Each pair uses delays of 300 and 50, and the shield has them the other way round, so the
    // sooner delay has to win whichever was queued first.
    ActorPackBubble* gauge = Bubble("gauge", 45);
    m_manager.QueueDamage(gauge, 300);
    m_manager.QueueDamage(gauge, 50);
    // The flag 0x8000 sends this bubble's damage to DamageFlaggedBubble. That call takes no hit
    // count, so the two hits come out as two calls of strength 1, where the gauge gets one call
    // with x2.
    ActorPackBubble* shield = Bubble("shield", 1, Cell(2, 3), 0x8000);
    m_manager.QueueDamage(shield, 50);
    m_manager.QueueDamage(shield, 300);
    ActorPackBubble* splash = Bubble("splash", 37);
    m_manager.QueueActivate(splash, false, false, 300);
    // Only this second request asks for the pop, and the merged event keeps it: one activation,
    // then one PopBubble.
    m_manager.QueueActivate(splash, true, true, 50);
    // Three bubbles have events waiting, but of two types only, damage and activation, and the
    // count is 2.
    EXPECT_EQ(m_manager.GetQueuedCount(), 2u);
    // 49 ms is one short of the sooner delay, and the next 1 ms makes it 50.
    m_manager.Update(49, false);
    EXPECT_TRUE(Take().empty());
    m_manager.Update(1, false);
    EXPECT_EQ(Take(), (Calls{"DamageBubble gauge x2", "DamageFlagged shield at 2,3 1", "DamageFlagged shield at 2,3 1",
                             "Stats 37", "ActivateKind37 splash", "PopBubble splash", "Clear", "Drop"}));
    EXPECT_TRUE(m_manager.IsIdle());
}

TEST_F(PackEventTest, OnePassRunsTheTypesInTheirOrder)
{
    // Queued in a jumbled order on purpose: the order of the calls must come from the event types,
    // not from the order of queueing.
    ActorPackBubble* dropped = Bubble("dropped", 1, Cell(1, 1));
    dropped->m_level = 1.0f;
    m_manager.QueueBurst(Bubble("burst", 1), 0, true);
    m_manager.QueueDrop(dropped, 0);
    m_manager.QueueActivate(Bubble("k54", 54), false, false, 0);
    m_manager.QueueActivate(Bubble("k51", 51), false, false, 0);
    m_manager.QueueActivate(Bubble("k9", 9), false, false, 0);
    m_manager.QueueAttachPackOverlay(Cell(7, 7), 0);
    m_manager.QueueAttachBubbleOverlay(Bubble("overlay", 1, Cell(6, 6)), 0);
    m_manager.QueueActivate(Bubble("k65", 65), false, false, 0);
    m_manager.QueueActivate(Bubble("k5", 5), false, false, 0);
    m_manager.QueueGridBubbleChange(Cell(4, 4), BubbleType{1, 3, 0}, 0);
    m_manager.QueueDamage(Bubble("k45", 45), 0);
    m_manager.QueueActivate(Bubble("k11", 11), false, false, 0);
    m_manager.QueueActivate(Bubble("k4", 4), false, false, 0);
    m_manager.Update(16, false);
    // Every activation notes its statistics before its action, and kind 4 has nothing beyond them.
    // Damage, cell changes, drops, bursts and overlays note none. The settle calls Clear and Drop
    // come twice, because kinds 51 and 54 run after the first settling and need one of their own.
    const Calls expected = {
        "Stats 4",
        "DamageBubble k45 x1",
        "SetBubbleAt 4,4 colour 3",
        "Stats 5", "SpreadFromBubble k5",
        "Stats 11", "ActivateKind11 k11",
        "Stats 65", "ActivateKind65 k65",
        "ReleaseBubble 1,1 kind 1 level 10", "OnBurstDone",
        "PopBubble burst scoring counted", "OnBurstDone",
        "AttachOverlay 6,6",
        "AttachOverlay 7,7",
        "Stats 9", "ClearAdjacent k9",
        "Clear", "Drop",
        "Stats 51", "SpreadConversions k51",
        "Stats 54", "SpreadConversions k54",
        "Clear", "Drop",
    };
    EXPECT_EQ(Take(), expected);
    EXPECT_TRUE(m_manager.IsIdle());
}

TEST_F(PackEventTest, SettleCallsFollowAPassOnlyWhenSomethingRanOrItIsForced)
{
    // Forcing does nothing while the queue is empty.
    m_manager.Update(0, true);
    EXPECT_TRUE(Take().empty());
    m_manager.QueueActivate(Bubble("a", 5), false, false, 300);
    m_manager.Update(10, false);
    EXPECT_TRUE(Take().empty());
    // Only 20 of the 300 ms have passed, so nothing is due. Forcing makes both settle steps run,
    // hence two pairs, where a pass with just a kind 5 event gives one.
    m_manager.Update(10, true);
    EXPECT_EQ(Take(), (Calls{"Clear", "Drop", "Clear", "Drop"}));
    EXPECT_FALSE(m_manager.IsIdle());
}

TEST_F(PackEventTest, EventsQueuedDuringAPassWaitForTheNextOne)
{
    ActorPackBubble* a = Bubble("a", 5);
    ActorPackBubble* late = Bubble("late", 11);
    m_manager.QueueActivate(a, false, false, 0);
    // Waiting for the type-6 walk to come round again.
    m_manager.QueueActivate(Bubble("slow", 5), false, false, 500);
    m_board.onCall = [&](const std::string& _call) {
        // The hook is called for every note, so it has to pick out the one moment it acts on.
        if (_call != "SpreadFromBubble a")
            return;
        // A type that comes later in the pass, and one more for the bubble just run.
        m_manager.QueueActivate(late, false, false, 0);
        // This one asks for the pop and the next does not; the merged event still pops.
        m_manager.QueueActivate(a, false, true, 0);
        m_manager.QueueActivate(a, false, false, 0);
        // Queries already see events queued during the pass, though they do not run in it.
        EXPECT_TRUE(m_manager.HasBubbleEvent(late, PackEvent::eEvent_ActivateKind11));
        EXPECT_TRUE(m_manager.HasPendingActivation(a));
    };
    m_manager.Update(0, false);
    // The late event had no delay and its type's turn was still to come, yet it is held back.
    EXPECT_EQ(Take(), (Calls{"Stats 5", "SpreadFromBubble a", "Clear", "Drop"}));
    // The two for a merged once the pass ended.
    EXPECT_EQ(m_manager.GetQueuedCount(), 2u);
    // Left in place, the hook would queue the same events again when a runs a second time.
    m_board.onCall = nullptr;
    m_manager.Update(0, false);
    // One "Stats 5" for the two merged requests. The slow event still waits, as no time has
    // passed.
    EXPECT_EQ(Take(), (Calls{"Stats 5", "SpreadFromBubble a", "PopBubble a", "Stats 11", "ActivateKind11 late", "Clear",
                             "Drop"}));
}

TEST_F(PackEventTest, AnEventRemovedDuringAPassIsNeverVisitedRunOrDeletedAgain)
{
    ActorPackBubble* a = Bubble("a", 5);
    ActorPackBubble* b = Bubble("b", 5);
    ActorPackBubble* c = Bubble("c", 11);
    m_manager.QueueActivate(a, false, false, 0);
    m_manager.QueueActivate(b, false, false, 0);
    m_manager.QueueActivate(c, false, false, 0);
    // Covers the three places where removal could upset a walk: the entry after the current one,
    // the current one itself, and one in a list not yet reached.
    m_board.onCall = [&](const std::string& _call) {
        if (_call != "SpreadFromBubble a")
            return;
        // The next one of this walk, the one running, and one of a later type.
        m_manager.RemoveEventForBubble(b);
        m_manager.RemoveEventForBubble(a);
        m_manager.RemoveEventForBubble(c);
        EXPECT_FALSE(m_manager.HasPendingActivation(b));
        // With no event left the answer is eEvent_Activate, the same value a waiting event of that
        // type gives. HasBubbleEvent is the call that tells the two apart.
        EXPECT_EQ(m_manager.GetEventTypeForBubble(c), PackEvent::eEvent_Activate);
        // A pass inside a pass does nothing.
        m_manager.Update(0, true);
    };
    m_manager.Update(0, false);
    EXPECT_EQ(Take(), (Calls{"Stats 5", "SpreadFromBubble a", "Clear", "Drop"}));
    EXPECT_TRUE(m_manager.IsIdle());
}

TEST_F(PackEventTest, ABubbleOffTheBoardTakesNoAction)
{
    ActorPackBubble* gone = Bubble("gone", 5);
    gone->SetOnBoard(false);
    // Queued while the bubble is already off the board, so the check has to happen when the event
    // runs.
    m_manager.QueueActivate(gone, false, true, 0);
    m_manager.QueueBurst(gone, 0, true);
    m_manager.QueueDamage(gone, 0);
    // Pack bursts and overlays act on the cell without asking.
    m_manager.QueuePackBurst(gone, false, false, 0, 3);
    m_manager.Update(0, false);
    // Nothing is popped, damaged or counted in the statistics for the bubble; only its cell is
    // burst, with the value 3 passed on.
    EXPECT_EQ(Take(), (Calls{"BurstPack 0,0 3", "OnBurstDone", "Clear", "Drop"}));

    // Asked to pop: types 4 and 6 do, type 2 does not, nor a bubble its own action took off the board.
    m_manager.QueueActivate(Bubble("k37", 37), false, true, 0);
    m_manager.QueueActivate(Bubble("k11", 11), false, true, 0);
    ActorPackBubble* self = Bubble("self", 5);
    m_manager.QueueActivate(self, false, true, 0);
    m_board.onCall = [&](const std::string& _call) {
        // Takes the bubble off the board between its action and the pop it asked for, so the pop
        // is left out.
        if (_call == "SpreadFromBubble self")
            self->SetOnBoard(false);
    };
    m_manager.Update(0, false);
    EXPECT_EQ(Take(), (Calls{"Stats 5", "SpreadFromBubble self", "Stats 37", "ActivateKind37 k37", "PopBubble k37",
                             "Stats 11", "ActivateKind11 k11", "Clear", "Drop"}));

    // A spent gauge bubble is not dropped; one with gauge left is.
    ActorPackBubble* spent = Bubble("spent", 25, Cell(2, 2));
    // At level 0 there is no ReleaseBubble, but OnBurstDone is still called, so both drops are
    // reported as done.
    spent->m_level = 0.0f;
    ActorPackBubble* left = Bubble("left", 25, Cell(3, 3));
    left->m_level = 0.4f;
    m_manager.QueueDrop(spent, 0);
    m_manager.QueueDrop(left, 0);
    // Kind 1 without flags takes no damage, so this event adds no call of its own.
    m_manager.QueueDamage(Bubble("plain", 1), 0);
    m_manager.Update(0, false);
    EXPECT_EQ(Take(), (Calls{"OnBurstDone", "ReleaseBubble 3,3 kind 25 level 4", "OnBurstDone", "Clear", "Drop"}));
}

TEST_F(PackEventTest, CellChangesRunWhateverTheCellHoldsAndFollowTheBoard)
{
    // Both changes are for one cell, so they merge: the colour 3 of the first with the 50 ms of
    // the second.
    m_manager.QueueGridBubbleChange(Cell(3, 4), BubbleType{1, 3, 0}, 100);
    m_manager.QueueGridBubbleChange(Cell(3, 4), BubbleType{1, 2, 0}, 50);
    m_manager.QueueAttachPackOverlay(Cell(3, 4), 100);
    // Moves the waiting cell changes down by one in y, from 3,4 to 3,5. The overlay queued for 3,4
    // stays where it is, and its 100 ms are not up when the change runs.
    m_manager.ShiftGridBubbleChanges(1);
    EXPECT_TRUE(m_manager.HasGridBubbleChangeAt(Cell(3, 5)));
    EXPECT_FALSE(m_manager.HasGridBubbleChangeAt(Cell(3, 4)));
    EXPECT_TRUE(m_manager.HasGridEvent(Cell(3, 4), PackEvent::eEvent_PackOverlay));
    m_manager.Update(50, false);
    // The first change's bubble, at the sooner delay.
    EXPECT_EQ(Take(), (Calls{"SetBubbleAt 3,5 colour 3", "Clear", "Drop"}));
}

TEST_F(PackEventTest, QueriesAndRemovalFindTheLowestType)
{
    ActorPackBubble* plain = Bubble("plain", 1);
    m_manager.QueueActivate(plain, false, false, 0);
    m_manager.Update(1000, false);
    // Type 0 never runs and keeps the manager busy until removed.
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(m_manager.IsIdle());
    // An event of type 0 does not count as a pending activation, though HasBubbleEvent finds it.
    EXPECT_FALSE(m_manager.HasPendingActivation(plain));
    EXPECT_TRUE(m_manager.HasBubbleEvent(plain, PackEvent::eEvent_Activate));
    m_manager.RemoveEventForBubble(plain);
    EXPECT_TRUE(m_manager.IsIdle());

    ActorPackBubble* a = Bubble("a", 5);
    // Three events of different types for one bubble stay separate; only those of the same type
    // merge.
    m_manager.QueueDamage(a, 10);
    m_manager.QueueActivate(a, false, false, 10);
    m_manager.QueueDrop(a, 10);
    EXPECT_EQ(m_manager.GetQueuedCount(), 3u);
    // Lookup goes by the lowest type, which is not the running order: in a pass, damage comes
    // before the kind 5 activation. Each removal takes away just the one event that the lookup
    // would name.
    EXPECT_EQ(m_manager.GetEventTypeForBubble(a), PackEvent::eEvent_ActivateKind5);
    m_manager.RemoveEventForBubble(a);
    EXPECT_EQ(m_manager.GetEventTypeForBubble(a), PackEvent::eEvent_Damage);
    // Waiting damage counts as a pending activation, while the drop left after the next removal
    // does not.
    EXPECT_TRUE(m_manager.HasPendingActivation(a));
    m_manager.RemoveEventForBubble(a);
    EXPECT_FALSE(m_manager.HasPendingActivation(a));
    EXPECT_EQ(m_manager.GetEventTypeForBubble(a), PackEvent::eEvent_Drop);
}

// A bubble's events go when it goes back to the pool: its next use is someone else's.
TEST(PackEventReuse, AnEventWhoseBubbleWentBackToThePoolDoesNothingToItsNextUser)
{
    // The manager is declared last and so goes first, while the board and the pool it works with
    // still exist.
    GameSimulationLayer layer(false, nullptr);
    PackBubblePool pool(&layer, false);
    RecordingBoard board;
    PackEventManager manager(&board);
    // Takes a bubble from the pool and makes it a kind 5 on the board. It gets no name, so its
    // calls would be noted with "?".
    auto place = [&](Cell _cell) {
        ActorPackBubble* bubble = pool.Acquire(int32_t(_cell.Pack()));
        bubble->SetType(BubbleType{5, 0, 0});
        bubble->SetOnBoard(true);
        return bubble;
    };
    // The manager is not told directly; giving the bubble back has to be enough to take its events
    // out of the queue.
    auto giveBack = [&](ActorPackBubble* _bubble) {
        _bubble->ReturnToPool();
        pool.Release(_bubble);
    };

    ActorPackBubble* first = place(Cell(1, 1));
    manager.QueueActivate(first, false, true, 100);
    manager.QueueBurst(first, 100, true);
    giveBack(first);
    // The events are gone at once, without waiting for an Update.
    EXPECT_TRUE(manager.IsIdle());
    ActorPackBubble* next = place(Cell(2, 2));
    // The rest proves something only if the pool hands out the very same object again.
    ASSERT_EQ(next, first);
    // Exactly the delay of the old events: had they survived, they would run now on the new user.
    manager.Update(100, false);
    EXPECT_TRUE(board.calls.empty());

    // Given back in the middle of a pass.
    ActorPackBubble* a = place(Cell(3, 3));
    ActorPackBubble* b = place(Cell(4, 4));
    board.names = {{a, "a"}, {b, "b"}, {next, "next"}};
    manager.QueueActivate(a, false, false, 0);
    manager.QueueActivate(b, false, false, 0);
    manager.QueueDrop(b, 0);
    // Waits out the pass with its 500 ms and has to be there afterwards, since its bubble is never
    // given back.
    manager.QueueBurst(next, 500, true);
    board.onCall = [&](const std::string& _call) {
        if (_call == "SpreadFromBubble a") {
            // b is next in the walk and also has a drop waiting, a is the one running, and the
            // bubble placed right after them can be one of the two again. Its new event must be
            // kept while the old ones are dropped.
            giveBack(b);
            giveBack(a);
            manager.QueueActivate(place(Cell(5, 5)), false, false, 0);
        }
    };
    manager.Update(0, false);
    EXPECT_EQ(board.calls, (Calls{"Stats 5", "SpreadFromBubble a", "Clear", "Drop"}));
    // The bubble given out in the pass keeps the event queued for it; the others' are gone.
    EXPECT_EQ(manager.GetQueuedCount(), 2u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
