/*
 * Checks event dispatch through a fixture that owns a processor with one queue, an int event and a
 * list of strings. Handlers append to the list, and the tests compare it with the expected calls,
 * along with handle counts, listener counts and link status. Links are kept in Ptr locals, because
 * dropping the last Ptr disconnects the handler. The last test covers the interning of
 * identifiers.
 */
#include "CapturingLog.h"
#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/lang/Identifier.h"
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/event/EventProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using lang::Ptr;
using lang::event::Event;
using lang::event::EventProcessor;
using lang::event::Link;

namespace {

// Links held as locals of a test body die before these members, so their controllers still find a
// live processor when they disconnect.
class LangEventDispatchTest : public testing::Test {
protected:
    // Connects a handler that notes its label and the value it was given.
    Ptr<Link> listen(const std::string& _label)
    {
        // Label "A" given 1 is noted as "A1". The caller must keep the returned link, or the
        // handler is gone at once.
        return processor.doListen(tick, [this, _label](int _value) { calls.push_back(_label + std::to_string(_value)); });
    }

    std::size_t handleCount() const
    {
        // The lookup is not const, hence the cast; passing false keeps the count from creating the
        // storage it looks for.
        auto* state = const_cast<EventProcessor&>(processor).getStorageState(tick, false);
        return state == nullptr ? 0 : state->handles.size();
    }

    EventProcessor processor{"Test", "Queue"};
    Event<void(int)> tick{"Tick"};
    std::vector<std::string> calls;
};

} // namespace

TEST_F(LangEventDispatchTest, HandlersRunInConnectionOrder)
{
    const Ptr<Link> a = listen("A");
    const Ptr<Link> b = listen("B");
    const Ptr<Link> c = listen("C");
    processor.dispatch(tick, 1);
    // Disconnecting while idle erases the handle, and connecting again appends a new one, so B
    // moves behind C and the second firing gives A2, C2, B2.
    b->disconnect();
    EXPECT_EQ(b->getStatus(), Link::Disconnected);
    EXPECT_EQ(b->connect(), Link::Connected);
    processor.dispatch(tick, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"A1", "B1", "C1", "A2", "C2", "B2"}));
    EXPECT_EQ(tick.getRecord()->listenerCount, 3u);
}

TEST_F(LangEventDispatchTest, HandlerDisconnectedDuringADispatchIsSkippedAndPurgedAfterIt)
{
    // Declared before the handler that captures it by reference, but connected last, so its handle
    // sits at index 2 while A runs at index 0.
    Ptr<Link> c;
    const Ptr<Link> a = processor.doListen(tick, [&](int) {
        calls.push_back("A");
        // During a dispatch this only clears the handle's link and marks the state dirty. Erasing
        // the handle here would shift the list under the loop.
        c->disconnect();
        EXPECT_EQ(handleCount(), 3u); // still in place while the dispatch runs
    });
    const Ptr<Link> b = listen("B");
    c = listen("C");
    processor.dispatch(tick, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B0"}));
    EXPECT_EQ(handleCount(), 2u);
    EXPECT_EQ(tick.getRecord()->listenerCount, 2u);
}

TEST_F(LangEventDispatchTest, HandlerConnectedDuringADispatchRunsFromTheNextFiring)
{
    Ptr<Link> late;
    const Ptr<Link> a = processor.doListen(tick, [&](int) {
        calls.push_back("A");
        // Connects L once only. Its handle lands at index 1, past the count of 1 taken when the
        // first dispatch began, so there is no "L1".
        if (!late)
            late = listen("L");
    });
    processor.dispatch(tick, 1);
    processor.dispatch(tick, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "A", "L2"}));
}

TEST_F(LangEventDispatchTest, HandlerEndingItsOwnLinkFinishesAndIsNotCalledAgain)
{
    Ptr<Link> self;
    // A hundred characters exceed the usual small-string buffer, so the text lives on the heap and
    // a capture released too early would be read after being freed.
    const std::string captured(100, 'c'); // the handler's copy must stay alive while it runs
    self = processor.doListen(tick, [&, captured](int) {
        self.reset();
        calls.push_back(captured.substr(0, 1));
    });
    const Ptr<Link> b = listen("B");
    processor.dispatch(tick, 1);
    processor.dispatch(tick, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "B1", "B2"}));
    EXPECT_EQ(handleCount(), 1u);
}

TEST_F(LangEventDispatchTest, LastHandlerLeavingRemovesTheEventStorage)
{
    Ptr<Link> a = listen("A");
    Ptr<Link> selfRemoving;
    selfRemoving = processor.doListen(tick, [&](int) { selfRemoving.reset(); });
    // No dispatch is running, so the handle is erased immediately and one remains.
    a.reset();
    EXPECT_EQ(handleCount(), 1u);
    // Here the last handle dies during the dispatch, so the storage entry is erased by endDispatch
    // and not by removeHandle.
    processor.dispatch(tick, 1);
    EXPECT_EQ(processor.getStorageState(tick, false), nullptr);
    EXPECT_EQ(tick.getRecord()->listenerCount, 0u);
}

TEST_F(LangEventDispatchTest, DispatchWithoutListenersCreatesNoStorage)
{
    processor.dispatch(tick, 1);
    EXPECT_EQ(processor.getStorageState(tick, false), nullptr);
    // Listening elsewhere does not make this processor keep storage either.
    EventProcessor other("Other");
    // The listener count belongs to the event's record, which all processors share. It is now 1,
    // so the next dispatch passes the early return and relies on the lookup finding no storage.
    const Ptr<Link> elsewhere = other.doListen(tick, [](int) {});
    processor.dispatch(tick, 1);
    EXPECT_EQ(processor.getStorageState(tick, false), nullptr);
}

TEST_F(LangEventDispatchTest, RecursiveDispatchThrowsAndTheOuterDispatchGoesOn)
{
    CapturingLog capture;
    std::string message;
    const Ptr<Link> a = processor.doListen(tick, [&](int _value) {
        calls.push_back("A" + std::to_string(_value));
        try {
            // The nested call throws before it touches the state or calls a handler, so "A11" is
            // not noted and the outer loop goes on to B.
            processor.dispatch(tick, _value + 10);
        } catch (const lang::Exception& exception) {
            message = exception.what();
        }
    });
    const Ptr<Link> b = listen("B");
    processor.dispatch(tick, 1);
    EXPECT_EQ(message, "Recursive call, event = 'Tick'");
    EXPECT_EQ(calls, (std::vector<std::string>{"A1", "B1"}));
    const auto records = capture.records();
    // Stops the test here if the count is wrong, since the lines below index the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].tag, "EventProcessor");
    EXPECT_STREQ(records[0].function, "diagnostics");
    EXPECT_EQ(records[0].level, lang::log::Error);
    EXPECT_EQ(records[0].message, message);
}

TEST_F(LangEventDispatchTest, DispatchFromAHandlerAfterADisconnectReportsDirtyStorage)
{
    Ptr<Link> b;
    const Ptr<Link> a = processor.doListen(tick, [&](int) {
        // Turns the state from dispatching to dirty, which selects the other message when the
        // nested dispatch fails. Nothing catches that exception in the handler, so it also ends
        // the outer dispatch.
        b.reset();
        processor.dispatch(tick, 0);
    });
    b = listen("B");
    try {
        processor.dispatch(tick, 0);
        FAIL();
    } catch (const lang::Exception& exception) {
        EXPECT_EQ(std::string(exception.what()), "Event storage dirty, event = 'Tick'");
    }
    // The failed dispatch still purged the dead handle and went back to idle.
    EXPECT_EQ(handleCount(), 1u);
    // The link b is already empty, so resetting it no longer makes the state dirty.
    EXPECT_THROW(processor.dispatch(tick, 0), lang::Exception); // recursion again, now at state 1
}

TEST_F(LangEventDispatchTest, ThrowingHandlerEndsTheDispatchAndLeavesItUsable)
{
    bool fail = true;
    const Ptr<Link> a = processor.doListen(tick, [&](int) {
        if (fail)
            throw std::runtime_error("handler failed");
    });
    const Ptr<Link> b = listen("B");
    // The exception leaves the loop at index 0, so B is not reached.
    EXPECT_THROW(processor.dispatch(tick, 1), std::runtime_error);
    EXPECT_TRUE(calls.empty());
    fail = false;
    // Works only because the failed dispatch set the state back to idle; otherwise this would
    // throw as a recursive call.
    processor.dispatch(tick, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"B2"}));
}

TEST_F(LangEventDispatchTest, QueuedFiringDeliversCopiesOfItsArguments)
{
    // The parameters are references, but a queued firing stores decayed copies of them.
    Event<void(const std::string&, bool, const std::map<std::string, std::string>&)> done("Done");
    std::vector<std::string> delivered;
    const Ptr<Link> link = processor.doListen(
        done, [&](const std::string& _address, bool _success, const std::map<std::string, std::string>& _values) {
            delivered.push_back(_address + (_success ? " ok " : " failed ") + _values.at("k"));
        });
    {
        std::string address = "http://a";
        std::map<std::string, std::string> values{{"k", "v"}};
        processor.enqueue(0, 0.0f, done, address, true, values);
        // These temporaries end with the statement, long before the update delivers them.
        processor.enqueue(0, 0.0f, done, std::string("http://") + "b", false, std::map<std::string, std::string>{{"k", "w"}});
        // Would show up in the delivered text if the queue had kept references.
        address = "changed";
        values["k"] = "changed";
    }
    EXPECT_TRUE(delivered.empty());
    // A delay of 0 is already due, so an update by 0 seconds is enough.
    processor.update(0.0f);
    EXPECT_EQ(delivered, (std::vector<std::string>{"http://a ok v", "http://b failed w"}));
}

TEST_F(LangEventDispatchTest, ListenerDestroyedWhileAFiringIsQueuedIsNeverCalled)
{
    Ptr<Link> a = listen("A");
    const Ptr<Link> b = listen("B");
    processor.enqueue(0, 0.0f, tick, 5);
    // The queued call holds the event and the value 5, not the handlers. Those are looked up when
    // the update dispatches.
    a.reset();
    processor.update(0.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"B5"}));
}

TEST_F(LangEventDispatchTest, ProcessorDestroyedFirstLeavesItsLinksDestroyed)
{
    // Both links are declared outside the block so that they outlive the processor.
    Ptr<Link> link;
    Ptr<Link> holding;
    {
        EventProcessor doomed("Doomed");
        link = doomed.doListen(tick, [&](int) { calls.push_back("doomed"); });
        // A handler whose captures end another link when the storage goes.
        auto holder = std::make_shared<Ptr<Link>>(doomed.doListen(tick, [](int) {}));
        // The local holder dies before the processor, which leaves this capture as the last owner
        // of the inner link. Releasing the storage therefore destroys that link in the middle of
        // the teardown.
        holding = doomed.doListen(tick, [holder](int) {});
        EXPECT_EQ(tick.getRecord()->listenerCount, 3u);
        link->disconnect();
        link->connect();
    }
    EXPECT_EQ(link->getStatus(), Link::Destroyed);
    // Only a disconnected link runs its controller, so this does not reach into the processor that
    // is gone.
    EXPECT_EQ(link->connect(), Link::Destroyed);
    EXPECT_EQ(holding->getStatus(), Link::Destroyed);
    // Marking the links destroyed took one off the count for each of the three handles.
    EXPECT_EQ(tick.getRecord()->listenerCount, 0u);
    // The destructors skip the controller too, as the status is no longer connected.
    link.reset();
    holding.reset();
    processor.dispatch(tick, 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(LangEventDispatchTest, LinkMadeWithoutConnectingWaitsForConnect)
{
    const Ptr<Link> link = processor.doListen(tick, [&](int) { calls.push_back("L"); }, false);
    EXPECT_EQ(link->getStatus(), Link::Disconnected);
    // With no handle connected the listener count is 0, and the dispatch returns at once.
    processor.dispatch(tick, 1);
    EXPECT_TRUE(calls.empty());
    link->connect();
    processor.dispatch(tick, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"L"}));
    EXPECT_EQ(link->getProcessor(), &processor);
}

TEST_F(LangEventDispatchTest, EventsWithTheSameNameAreDistinct)
{
    Event<void(int)> twin("Tick");
    EXPECT_NE(twin.getId(), tick.getId());
    EXPECT_FALSE(twin == tick);
    // The signature comes from the type of the event, so it matches although the ids differ.
    EXPECT_EQ(twin.getRecord()->signature, tick.getRecord()->signature);
    const Ptr<Link> a = listen("A");
    processor.dispatch(twin, 1);
    EXPECT_TRUE(calls.empty());
    // A copy points to the same record, so it has the same id and reaches the handlers of the
    // original.
    const Event<void(int)> copy = tick;
    processor.dispatch(copy, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"A2"}));
    EXPECT_STREQ(Event<void()>().getName(), "<na>");
}

TEST(LangIdentifier, InternsNamesOnce)
{
    const lang::Identifier first("GlobalEventsTestName");
    const lang::Identifier again(std::string_view("GlobalEventsTestName"));
    EXPECT_EQ(first.getHandle(), again.getHandle());
    // On character pointers EXPECT_EQ compares addresses, so both identifiers must share one
    // stored text; EXPECT_STREQ below compares the characters.
    EXPECT_EQ(first.getText(), again.getText());
    EXPECT_STREQ(first.getText(), "GlobalEventsTestName");
    EXPECT_NE(lang::Identifier("AnotherTestName").getHandle(), first.getHandle());
    EXPECT_EQ(lang::Identifier::intern(""), 0u);
    // A null name gives handle 0, whose text is the placeholder checked next.
    EXPECT_EQ(lang::Identifier(nullptr).getHandle(), 0u);
    EXPECT_STREQ(lang::Identifier::text(0), "<na>");
    EXPECT_STREQ(lang::Identifier::text(32767), "<identifier handle out of range>");
}
