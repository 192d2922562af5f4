/*
 * Checks that the state table answers each known id with the state carrying that id and refuses
 * others with a logged error. The control callback given to the table is handed on to the
 * continue-check state, and the last test covers the order in which machine and table are deleted.
 */
#include "source/game/GameCheckContinueState.h"
#include "source/game/GameStateMachine.h"
#include "source/game/GameStateTable.h"
#include "source/game/IGameControlCB.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Fizzgrove {
namespace {

// Declines every request; the tests need just its address.
struct NoControl : IGameControlCB {
    bool ContinueWithShots(int32_t, int32_t, bool) override { return false; }
    bool ContinueWithTime(int32_t, int32_t) override { return false; }
    void OnContinueDeclined() override {}
    bool CompleteWithMinimumScore() override { return false; }
};

TEST(GameStateTable, HoldsEachStateUnderItsOwnId)
{
    NoControl control;
    GameStateTable table(&control);
    // Id 1 is left out because the table has no state for it.
    for (const int32_t id : {-1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
        GameState* state = table.Get(id);
        ASSERT_NE(state, nullptr) << id;
        EXPECT_EQ(state->GetId(), id);
    }
    // The cast proves the kind of state behind id 7, and the pointer comparison that it got this
    // very control.
    auto* checkContinue = dynamic_cast<GameCheckContinueState*>(table.Get(7));
    ASSERT_NE(checkContinue, nullptr);
    EXPECT_EQ(checkContinue->GetGameControl(), &control);
}

TEST(GameStateTable, UnknownIdIsRefusedWithAnErrorAndNotAdded)
{
    NoControl control;
    GameStateTable table(&control);
    for (const int32_t id : {1, -2, 11}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(table.Get(id), nullptr) << id;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("level state " + std::to_string(id)), std::string::npos);
        // The second lookup would find a state if the first miss had added one.
        EXPECT_EQ(table.Get(id), nullptr) << id;
    }
}

TEST(GameStateTable, MachineThenTableTearDownCleanly)
{
    // No state is entered, so the owner is never touched.
    int ownerTag = 0;
    NoControl control;
    auto* table = new GameStateTable(&control);
    auto* machine = new GameStateMachine(reinterpret_cast<Game*>(&ownerTag));
    // The machine goes first: its destructor exits the current state, and the states belong to the
    // table.
    delete machine;
    delete table; // leaks of any of the eleven show under the address sanitiser
}

} // namespace
} // namespace Kelvane::Fizzgrove
