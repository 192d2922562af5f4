/*
 * Drives signals and delegates through listeners that write to one shared log, so the order of its
 * entries shows which delegates ran and when. Another helper calls back into the signal it is
 * hearing, to show that changes made during an emission wait for its end. The last tests destroy a
 * listener or the signal itself, while idle or in the middle of an emission.
 */
#include "engine/Signals/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy {
namespace {

// Records every call as "<name>:<what>" in a shared log.
struct Listener {
    Listener(std::vector<std::string>& _log, std::string _name) : m_log(_log), m_name(std::move(_name)) {}
    virtual ~Listener() = default;

    void OnEvent() { m_log.push_back(m_name + ":event"); }
    void OnOther() { m_log.push_back(m_name + ":other"); }
    void OnValue(int _value) { m_log.push_back(m_name + ":" + std::to_string(_value)); }
    void OnPair(bool _flag, std::string _text) { m_log.push_back(m_name + ":" + (_flag ? "yes " : "no ") + _text); }
    void OnFour(int _a, const std::string& _b, char _c, bool _d)
    {
        m_log.push_back(m_name + ":" + std::to_string(_a) + _b + _c + (_d ? "!" : "?"));
    }
    virtual void OnVirtual() { m_log.push_back(m_name + ":base"); }

    std::vector<std::string>& m_log;
    std::string m_name;
};

struct Derived : Listener {
    using Listener::Listener;
    void OnVirtual() override { m_log.push_back(m_name + ":derived"); }
};

// Changes the signal it hears from inside the emission.
struct Meddler {
    explicit Meddler(Signal0* _signal, Delegate0<> _other = {}) : m_signal(_signal), m_other(_other) {}
    // The delegate built here is a new one, but it matches the connected one because delegates
    // compare by object and function.
    void DisconnectSelf() { m_signal->Disconnect(Delegate0<>(this, &Meddler::DisconnectSelf)); ++m_calls; }
    void ConnectOther() { m_results.push_back(m_signal->Connect(m_other)); }
    void ConnectOtherThenDropAll()
    {
        // This connection is only queued, and DisconnectAll then clears that queue as well as
        // queueing the removal of the connected delegates.
        m_signal->Connect(m_other);
        m_signal->DisconnectAll();
        ++m_calls;
    }
    void Reconnect()
    {
        m_results.push_back(m_signal->Disconnect(m_other));
        m_results.push_back(m_signal->Connect(m_other));
    }
    Signal0* m_signal;
    Delegate0<> m_other;
    // What Connect and Disconnect returned: false means the request was queued behind the running
    // emission.
    std::vector<bool> m_results;
    int m_calls = 0;
};

struct SignalTest : ::testing::Test {
    // The log is declared before the listeners because they keep a reference to it. The signal
    // comes last and so is destroyed first, while the listeners still exist.
    std::vector<std::string> log;
    Listener a{log, "a"};
    Listener b{log, "b"};
    Signal0 signal;
};

TEST_F(SignalTest, CallsInConnectionOrderAndIgnoresDuplicates)
{
    EXPECT_TRUE(signal.Connect(Delegate0<>(&a, &Listener::OnEvent)));
    EXPECT_TRUE(signal.Connect(Delegate0<>(&b, &Listener::OnEvent)));
    // A duplicate still reports true: the result says that the request was handled at once, not
    // that an entry was added.
    EXPECT_TRUE(signal.Connect(Delegate0<>(&a, &Listener::OnEvent)));
    // Same object with another function, same function on another object: both kept.
    EXPECT_TRUE(signal.Connect(Delegate0<>(&a, &Listener::OnOther)));
    signal.Emit();
    EXPECT_EQ(log, (std::vector<std::string>{"a:event", "b:event", "a:other"}));
}

TEST_F(SignalTest, DisconnectWhileIdleKeepsTheOthersInOrder)
{
    for (Listener* listener : {&a, &b})
        signal.Connect(Delegate0<>(listener, &Listener::OnEvent));
    signal.Connect(Delegate0<>(&a, &Listener::OnOther));
    EXPECT_TRUE(signal.Disconnect(Delegate0<>(&b, &Listener::OnOther)));
    EXPECT_TRUE(signal.Disconnect(Delegate0<>(&b, &Listener::OnEvent)));
    signal.Emit();
    EXPECT_EQ(log, (std::vector<std::string>{"a:event", "a:other"}));
}

TEST_F(SignalTest, EmittingWithoutDelegatesDoesNothing)
{
    signal.Emit();
    EXPECT_TRUE(log.empty());
    // Connect would return false if the empty emission had left the signal in its emitting state.
    EXPECT_TRUE(signal.Connect(Delegate0<>(&a, &Listener::OnEvent)));
}

TEST_F(SignalTest, SelfDisconnectTakesEffectAfterTheEmission)
{
    Meddler meddler(&signal);
    signal.Connect(Delegate0<>(&meddler, &Meddler::DisconnectSelf));
    signal.Connect(Delegate0<>(&a, &Listener::OnEvent));
    signal.Emit();
    signal.Emit();
    // The first emission calls both delegates and then drops the meddler; the second reaches just
    // a, which gives one call and two events.
    EXPECT_EQ(meddler.m_calls, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:event", "a:event"}));
}

TEST_F(SignalTest, ConnectionDuringAnEmissionIsQueued)
{
    Meddler meddler(&signal, Delegate0<>(&a, &Listener::OnEvent));
    signal.Connect(Delegate0<>(&meddler, &Meddler::ConnectOther));
    signal.Emit();
    EXPECT_TRUE(log.empty());
    signal.Emit();
    EXPECT_EQ(log, std::vector<std::string>{"a:event"});
    // The second emission asks for the connection again. It is queued once more and then dropped
    // as a duplicate, so a stays connected once.
    EXPECT_EQ(meddler.m_results, (std::vector<bool>{false, false}));
}

// Idle, every delegate goes at once; during an emission the rest of it still
// runs, and afterwards none is left, not even one connected in it.
TEST_F(SignalTest, DisconnectingAllEmptiesTheSignalAfterARunningEmission)
{
    signal.Connect(Delegate0<>(&a, &Listener::OnEvent));
    signal.DisconnectAll();
    signal.Emit();
    EXPECT_TRUE(log.empty());

    Meddler meddler(&signal, Delegate0<>(&b, &Listener::OnOther));
    signal.Connect(Delegate0<>(&meddler, &Meddler::ConnectOtherThenDropAll));
    signal.Connect(Delegate0<>(&a, &Listener::OnEvent));
    signal.Emit();
    signal.Emit();
    EXPECT_EQ(meddler.m_calls, 1);
    EXPECT_EQ(log, std::vector<std::string>{"a:event"});
}

TEST_F(SignalTest, RemovalsApplyBeforeAdditions)
{
    // b is connected before; disconnected then connected again during the
    // emission it ends up connected, after a.
    Meddler meddler(&signal, Delegate0<>(&b, &Listener::OnEvent));
    // The order of the pending steps matters here. Were additions applied first, b would be
    // skipped as a duplicate and then removed. As it is, the list goes from b, meddler, a to
    // meddler, a, b.
    signal.Connect(Delegate0<>(&b, &Listener::OnEvent));
    signal.Connect(Delegate0<>(&meddler, &Meddler::Reconnect));
    signal.Connect(Delegate0<>(&a, &Listener::OnEvent));
    signal.Emit();
    log.clear();
    // The signal is idle again, so the meddler goes at once and the last emission logs just a and
    // b.
    signal.Disconnect(Delegate0<>(&meddler, &Meddler::Reconnect));
    signal.Emit();
    EXPECT_EQ(log, (std::vector<std::string>{"a:event", "b:event"}));
    EXPECT_EQ(meddler.m_results, (std::vector<bool>{false, false}));
}

TEST_F(SignalTest, VirtualFunctionReachesTheOverride)
{
    Derived derived(log, "d");
    Listener& base = derived;
    // Both the pointer and the function are named through the base class; the call through the
    // member pointer still dispatches to the override.
    signal.Connect(Delegate0<>(&base, &Listener::OnVirtual));
    signal.Emit();
    EXPECT_EQ(log, std::vector<std::string>{"d:derived"});
}

TEST_F(SignalTest, ArgumentsReachEveryDelegate)
{
    Signal1<int> numbers;
    numbers.Connect(Delegate1<int>(&a, &Listener::OnValue));
    numbers.Connect(Delegate1<int>(&b, &Listener::OnValue));
    numbers.Emit(7);
    Signal2<bool, std::string> pairs;
    pairs.Connect(Delegate2<bool, std::string>(&a, &Listener::OnPair));
    pairs.Connect(Delegate2<bool, std::string>(&b, &Listener::OnPair));
    // OnPair takes its string by value. Emit must hand every delegate its own copy: if the first
    // call moved the text out, b would log an empty one.
    pairs.Emit(true, "long enough to live on the heap, not inline");
    Signal4<int, const std::string&, char, bool> fours;
    fours.Connect(Delegate4<int, const std::string&, char, bool>(&a, &Listener::OnFour));
    fours.Emit(4, "x", 'y', true);
    EXPECT_EQ(log, (std::vector<std::string>{"a:7", "b:7", "a:yes long enough to live on the heap, not inline",
                                             "b:yes long enough to live on the heap, not inline", "a:4xy!"}));
}

TEST(Delegate, CallsAloneWithAResult)
{
    struct Source {
        std::string Text() { return "custom " + m_name; }
        std::string m_name;
    } source{"log"};
    Delegate0<std::string> text(&source, &Source::Text);
    EXPECT_EQ(text(), "custom log");
    // Empty means that neither an object nor a function is set, as in a default-made delegate.
    EXPECT_TRUE(Delegate0<>().IsEmpty());
    EXPECT_FALSE(text.IsEmpty());
}

// A tracked listener that may destroy other objects from its callback.
struct Tracked : SignalListener, Listener {
    using Listener::Listener;
    void DestroyVictim()
    {
        // Logged before the victim goes, so the entry shows that the callback ran. A later call
        // finds no victim and just logs.
        OnEvent();
        m_victim.reset();
    }
    std::unique_ptr<Tracked> m_victim;
};

struct TrackedTest : SignalTest {};

TEST_F(TrackedTest, DestroyedListenerIsDisconnected)
{
    auto gone = std::make_unique<Tracked>(log, "gone");
    // OnEvent belongs to Listener, so the delegate stores a Listener pointer, but it looks for the
    // SignalListener base in the type of the pointer passed in. Passing a plain Listener pointer
    // would leave the object untracked.
    signal.Connect(Delegate0<>(gone.get(), &Tracked::OnEvent));
    signal.Connect(Delegate0<>(&a, &Listener::OnEvent));
    gone.reset();
    signal.Emit();
    EXPECT_EQ(log, std::vector<std::string>{"a:event"});
}

TEST_F(TrackedTest, ListenerDestroyedDuringAnEmissionIsNotCalled)
{
    Tracked killer(log, "killer");
    killer.m_victim = std::make_unique<Tracked>(log, "victim");
    Meddler meddler(&signal, Delegate0<>(killer.m_victim.get(), &Tracked::OnOther));
    signal.Connect(Delegate0<>(&meddler, &Meddler::ConnectOther));
    signal.Connect(Delegate0<>(&killer, &Tracked::DestroyVictim));
    signal.Connect(Delegate0<>(killer.m_victim.get(), &Tracked::OnEvent));
    signal.Connect(Delegate0<>(&a, &Listener::OnEvent));
    // The meddler first queues a connection to the victim, then the killer destroys it. The
    // victim's own entry is blanked in place, so the loop passes over it and still reaches a.
    signal.Emit();
    // The victim's queued connection went with it.
    signal.Disconnect(Delegate0<>(&meddler, &Meddler::ConnectOther));
    // The meddler had to be disconnected first: it still holds a delegate to the destroyed victim
    // and would have connected it again.
    signal.Emit();
    EXPECT_EQ(log, (std::vector<std::string>{"killer:event", "a:event", "killer:event", "a:event"}));
}

TEST_F(TrackedTest, ListenerOutlivesTheSignal)
{
    Tracked listener(log, "l");
    {
        // The signal dies before the listener and takes itself off the listener's list; otherwise
        // the listener's destructor would call into a signal that is gone.
        Signal1<int> shortLived;
        shortLived.Connect(Delegate1<int>(&listener, &Tracked::OnValue));
        shortLived.Emit(1);
    }
    EXPECT_EQ(log, std::vector<std::string>{"l:1"});
}

TEST(SignalDestroyedByItsDelegate, StopsEmittingAtOnce)
{
    std::vector<std::string> log;
    struct Owner {
        // Runs inside Emit. The signal's destructor sets a flag that lives on Emit's stack, and
        // Emit returns on seeing it without touching its members again.
        void Close() { m_signal.reset(); }
        std::unique_ptr<Signal0> m_signal = std::make_unique<Signal0>();
    } owner;
    Listener after(log, "after");
    owner.m_signal->Connect(Delegate0<>(&owner, &Owner::Close));
    owner.m_signal->Connect(Delegate0<>(&after, &Listener::OnEvent));
    owner.m_signal->Emit();
    EXPECT_EQ(owner.m_signal, nullptr);
    // The second delegate was connected but not reached, because the signal was gone after the
    // first call.
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace Kelvane::Crosslane_Legacy
