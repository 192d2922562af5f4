/*
 * Checks the order in which the state machine calls enter, update and exit on its current state
 * and on an override laid over it. Recording states append each call to one shared list, and a
 * test clears that list after its setup, so the comparison covers just the step under test. While
 * an override is set it gets the updates in place of the current state, which is neither exited
 * nor entered again when the override goes.
 */
#include "source/game/GameStateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Calls = std::vector<std::string>;

// Records every call as "<name>.<op>"; with a machine to watch, an exit notes
// which state the machine names current at that moment.
class RecordingState : public GameState {
public:
    // The machine is taken as a reference to the fixture's pointer, so states built before the
    // machine can still watch it once the test fills that pointer in.
    RecordingState(std::string _name, Calls& _calls, const GameStateMachine*& _machine)
        : m_name(std::move(_name))
        , m_calls(_calls)
        , m_machine(_machine)
    {
    }
    void OnEnter(Game*) override { m_calls.push_back(m_name + ".enter"); }
    void Update(Game*, uint32_t _dtMs) override { m_calls.push_back(m_name + ".update" + std::to_string(_dtMs)); }
    void OnExit(Game*) override
    {
        // Without a machine to watch, or with no current state, the cast gives null and the exit
        // is recorded without a note.
        const auto* now = m_machine ? dynamic_cast<const RecordingState*>(m_machine->GetCurrent()) : nullptr;
        m_calls.push_back(m_name + ".exit" + (now ? "[current " + now->m_name + "]" : ""));
    }
    int32_t GetId() const override { return 0; }

private:
    std::string m_name;
    Calls& m_calls;
    const GameStateMachine*& m_machine;
};

class GameStateMachineTest : public ::testing::Test {
protected:
    // The machine only hands the owner on; any non-null address serves.
    Game* Owner() { return reinterpret_cast<Game*>(&m_ownerTag); }
    RecordingState Make(const char* _name) { return RecordingState(_name, m_calls, m_machineSeen); }

    Calls m_calls;
    const GameStateMachine* m_machineSeen = nullptr;
    int m_ownerTag = 0;
};

TEST_F(GameStateMachineTest, ChangeToTheCurrentStateNeitherExitsNorEnters)
{
    // The states are declared before the machine because its destructor exits the current one,
    // which must still be alive then.
    RecordingState a = Make("a"), o = Make("o");
    GameStateMachine machine(Owner());
    m_machineSeen = &machine;
    machine.ChangeState(&a);
    // With an override in place, a change that did any work would show as an exit of o, or of a,
    // in the list.
    machine.SetOverride(&o);
    m_calls.clear();
    machine.ChangeState(&a);
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(machine.GetOverride(), &o);
}

TEST_F(GameStateMachineTest, ChangeWithOverrideExitsOverrideThenOldThenEntersNew)
{
    RecordingState a = Make("a"), b = Make("b"), o = Make("o");
    GameStateMachine machine(Owner());
    m_machineSeen = &machine;
    machine.ChangeState(&a);
    machine.SetOverride(&o);
    m_calls.clear();
    machine.ChangeState(&b);
    // The old state's exit already sees the new state current.
    EXPECT_EQ(m_calls, (Calls{"o.exit[current a]", "a.exit[current b]", "b.enter"}));
    EXPECT_EQ(machine.GetOverride(), nullptr);
    EXPECT_EQ(machine.GetPrevious(), &a);
}

TEST_F(GameStateMachineTest, NewOverrideReplacesTheOldWithoutTouchingCurrent)
{
    RecordingState a = Make("a"), o1 = Make("o1"), o2 = Make("o2");
    GameStateMachine machine(Owner());
    // The watched pointer stays null in this test, so the exits are recorded as plain names.
    machine.ChangeState(&a);
    machine.SetOverride(&o1);
    m_calls.clear();
    machine.SetOverride(&o2);
    machine.Update(16);
    // A null override just ends the running one; a then takes the next update without a second
    // enter.
    machine.SetOverride(nullptr);
    machine.Update(5);
    EXPECT_EQ(m_calls, (Calls{"o1.exit", "o2.enter", "o2.update16", "o2.exit", "a.update5"}));
}

TEST_F(GameStateMachineTest, NothingRunsBeforeTheFirstChange)
{
    RecordingState o = Make("o");
    GameStateMachine machine(Owner());
    // The override is set while there is no current state, and the update then reaches neither.
    machine.SetOverride(&o);
    m_calls.clear();
    machine.Update(16);
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(GameStateMachineTest, DestroyingTheMachineExitsTheCurrentStateOnce)
{
    RecordingState a = Make("a");
    {
        // The inner scope ends the machine before the check, while the state and the list live on.
        GameStateMachine machine(Owner());
        machine.ChangeState(&a);
        m_calls.clear();
    }
    EXPECT_EQ(m_calls, (Calls{"a.exit"}));
}

} // namespace
} // namespace Kelvane::Fizzgrove
