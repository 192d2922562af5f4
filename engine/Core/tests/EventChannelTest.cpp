/*
 * Checks that event channels call their listeners in the order added, and that listeners may
 * change or destroy a channel while it is firing. Each listener appends a character to one shared
 * string, so an expected text such as "ABCaB" states both who was called and in what order. A
 * separate listener type alters the channel from inside a call, and the last tests cover channels
 * with an argument, their descriptors and the process-wide channels.
 */
#include "engine/Core/EventChannel.h"
#include "engine/Core/Vector.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kelvane::Engine;

namespace {
// The log shared by all listeners. The fixture clears it before each test, and a test that fires
// twice clears it in between to see the second firing alone.
std::string s_calls;

// The two handlers leave different marks, so the log tells which one ran: for 'B', OnEvent adds
// "B" and OnOther adds 'B' - 'A' + 'a', which is "b".
struct Listener : Object {
    explicit Listener(char _name) : m_name(_name) {}
    virtual void OnEvent() { s_calls += m_name; }
    void OnOther() { s_calls += char(m_name - 'A' + 'a'); }
    char m_name;
};

// Its OnEvent logs "!" and not the name 'O', so an "O" in the log would mean that the base version
// was called.
struct Override : Listener {
    Override() : Listener('O') {}
    void OnEvent() override { s_calls += "!"; }
};

// Changes the channel that calls it, as the test sets up.
struct Meddler {
    EventChannel* m_channel = nullptr;
    Listener* m_victim = nullptr;
    Listener* m_newcomer = nullptr;
    // Points at the test's own channel pointer, so that DestroyChannel can null it and the test
    // can see that it ran.
    EventChannel** m_owned = nullptr;

    void RemoveVictim()
    {
        s_calls += 'R';
        m_channel->RemoveListener(m_victim, &Listener::OnEvent);
    }
    void RemoveSelf()
    {
        s_calls += 'S';
        m_channel->RemoveListener(this, &Meddler::RemoveSelf);
    }
    void AddNewcomer()
    {
        s_calls += '+';
        m_channel->AddListener(m_newcomer, &Listener::OnEvent);
    }
    // Deletes the channel whose Fire is still on the stack, so after this handler returns the walk
    // must stop without touching the channel again.
    void DestroyChannel()
    {
        s_calls += 'D';
        delete *m_owned;
        *m_owned = nullptr;
    }
};

class EventChannels : public ::testing::Test {
protected:
    void SetUp() override { s_calls.clear(); }
    Listener a{'A'}, b{'B'}, c{'C'};
};
} // namespace

TEST_F(EventChannels, CallsInOrderAddedWithDuplicates)
{
    EventChannel channel;
    channel.Fire(); // nothing added: nothing happens
    EXPECT_EQ(channel.GetListenerCount(), 0u);
    channel.AddListener(&a, &Listener::OnEvent);
    channel.AddListener(&b, &Listener::OnEvent);
    channel.AddListener(&c, &Listener::OnEvent);
    channel.AddListener(&a, &Listener::OnOther);
    // The same pair added again is a second entry with its own place in the order, hence the final
    // "B" in the log.
    channel.AddListener(&b, &Listener::OnEvent);
    channel.Fire();
    EXPECT_EQ(s_calls, "ABCaB");

    // One removal takes only the later of two equal entries; absent pairs are ignored.
    channel.RemoveListener(&b, &Listener::OnEvent);
    // An entry matches on object and function together: c is present with OnEvent but not with
    // OnOther, so nothing goes.
    channel.RemoveListener(&c, &Listener::OnOther);
    s_calls.clear();
    channel.Fire();
    EXPECT_EQ(s_calls, "ABCa");
    channel.RemoveListener(&b, &Listener::OnEvent);
    s_calls.clear();
    channel.Fire();
    EXPECT_EQ(s_calls, "ACa");
}

TEST_F(EventChannels, VirtualFunctionsCallTheDynamicOverride)
{
    Override derived;
    Listener* asBase = &derived;
    EventChannel channel;
    channel.AddListener(asBase, &Listener::OnEvent);
    // OnOther is inherited, so this expression has the type of a pointer to a Listener member,
    // although the object is an Override.
    channel.AddListener(&derived, &Override::OnOther); // a base member through the derived class
    channel.Fire();
    EXPECT_EQ(s_calls, "!o");
    // Finds the entry that was added through asBase: the object is the same, and so is the
    // function pointer.
    channel.RemoveListener(&derived, &Listener::OnEvent);
    s_calls.clear();
    channel.Fire();
    EXPECT_EQ(s_calls, "o");
}

TEST_F(EventChannels, ChangesDuringAFiringTakeEffectAtOnceAndSafely)
{
    EventChannel channel;
    Listener newcomer('N');
    Meddler meddler{&channel, &c, &newcomer, nullptr};
    channel.AddListener(&a, &Listener::OnEvent);
    channel.AddListener(&meddler, &Meddler::RemoveVictim);
    channel.AddListener(&meddler, &Meddler::AddNewcomer);
    channel.AddListener(&meddler, &Meddler::RemoveSelf);
    channel.AddListener(&b, &Listener::OnEvent);
    channel.AddListener(&c, &Listener::OnEvent);
    // The removed C is not reached; the newcomer waits for the next firing; the
    // self-removal does not make B be skipped.
    channel.Fire();
    EXPECT_EQ(s_calls, "AR+SB");
    s_calls.clear();
    channel.Fire();
    // The victim is already gone, so "R" removes nothing this time. "+" adds the newcomer a second
    // time, and just the one from the first firing is called.
    EXPECT_EQ(s_calls, "AR+BN");
    // Left are a, RemoveVictim, AddNewcomer, b and two newcomers: 6 entries.
    EXPECT_EQ(channel.GetListenerCount(), 6u);
}

TEST_F(EventChannels, ManyAdditionsDuringAFiringMoveNoDanglingEntry)
{
    EventChannel channel;
    Listener newcomer('N');
    Meddler meddler{&channel, nullptr, &newcomer, nullptr};
    channel.AddListener(&meddler, &Meddler::AddNewcomer);
    channel.AddListener(&a, &Listener::OnEvent);
    for (int i = 0; i < 40; ++i)
        channel.Fire(); // each firing grows the array under the walk
    // The two entries added at the start plus one newcomer for each of the 40 firings.
    EXPECT_EQ(channel.GetListenerCount(), 42u);
}

TEST_F(EventChannels, AListenerMayDestroyTheChannel)
{
    auto* channel = new EventChannel();
    Meddler meddler;
    meddler.m_owned = &channel;
    channel->AddListener(&a, &Listener::OnEvent);
    channel->AddListener(&meddler, &Meddler::DestroyChannel);
    channel->AddListener(&b, &Listener::OnEvent);
    channel->Fire();
    EXPECT_EQ(s_calls, "AD");
    EXPECT_EQ(channel, nullptr);
    delete new EventChannel(); // never had a listener
}

TEST_F(EventChannels, OneArgumentChannelsPassTheValue)
{
    // The sum starts from an explicit (0, 0), because a default Vec2 is unset and adding to it
    // would stay NaN.
    struct SizeListener : Object {
        void OnSize(const Vec2& _size) { m_seen += _size; }
        Vec2 m_seen{0, 0};
    } listener;
    EventChannel1P<const Vec2&> channel;
    channel.AddListener(&listener, &SizeListener::OnSize);
    channel.Fire(Vec2(640, 960));
    channel.Fire(Vec2(1, 1));
    EXPECT_EQ(listener.m_seen, Vec2(641, 961));
    channel.RemoveListener(&listener, &SizeListener::OnSize);
    channel.Fire(Vec2(5, 5));
    EXPECT_EQ(listener.m_seen, Vec2(641, 961));
}

TEST(EventChannelClasses, EachOneArgumentInstanceHasItsOwnDescriptor)
{
    const Class* sizes = EventChannel1P<const Vec2&>::StaticClass();
    const Class* numbers = EventChannel1P<int>::StaticClass();
    // Each instantiation has its own static descriptor, although the name leaves out the argument
    // type and is therefore the same for both.
    EXPECT_NE(sizes, numbers);
    EXPECT_EQ(sizes->GetName(), "EventChannel1P");
    EXPECT_EQ(numbers->GetName(), "EventChannel1P");
    EXPECT_EQ(EventChannel::StaticClass()->GetName(), "EventChannel");
    EXPECT_EQ(EventChannel::StaticClass()->GetParent(), Object::StaticClass());
    EXPECT_EQ(DidBecomeActiveChannel.GetClass(), EventChannel::StaticClass());
}

TEST_F(EventChannels, LifecycleChannelsAreProcessWide)
{
    WillTerminateChannel.AddListener(&a, &Listener::OnEvent);
    WillTerminateChannel.Fire();
    // This channel outlives the test while the listener belongs to the fixture, so it has to be
    // removed before the fixture goes; the second firing proves that it was.
    WillTerminateChannel.RemoveListener(&a, &Listener::OnEvent);
    WillTerminateChannel.Fire();
    EXPECT_EQ(s_calls, "A");
}
