/*
 * Checks how the round swap spot shares touches with the launcher. Both are registered with one
 * TouchInputManager, the spot at 400 and the launcher at 100, and touches go in through the
 * manager as they would in play. A touch beginning inside the circle counts as a swap and belongs
 * to the spot until it ends; one beginning outside goes to the launcher.
 */
#include "source/game/ISwapTargetTouchCB.h"
#include "source/game/SwapTargetTouch.h"
#include "source/gui/TouchInputManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kelvane::Fizzgrove {
namespace {

const Engine::Vec2 kCentre(225.0f, 855.0f);

struct SwapRecorder : ISwapTargetTouchCB {
    void OnSwapTouched(bool _force) override
    {
        ++swaps;
        // Sticks once set, so a single check after a series of taps covers all of them.
        forced = forced || _force;
    }
    int swaps = 0;
    bool forced = false;
};

// Stands where the launcher stands among the handlers and counts what reaches it.
struct LauncherStandIn : ITouchHandler {
    // Returning true claims the touch, so the manager goes on sending its moves and its end here.
    bool OnTouchBegin(const Engine::Vec2&) override { return ++begins, true; }
    bool OnTouchMove(const Engine::Vec2&) override { return ++moves, true; }
    bool OnTouchEnd(const Engine::Vec2&) override { return ++ends, true; }
    int begins = 0, moves = 0, ends = 0;
};

class SwapTargetTouchTest : public ::testing::Test {
protected:
    SwapTargetTouchTest() : swap(&recorder, kCentre, 50.0f)
    {
        touches.AddTouchHandler(&launcher, 100);
        touches.AddTouchHandler(&swap, 400);
    }

    void Tap(const Engine::Vec2& _at)
    {
        touches.OnTouchBegin(_at, _at);
        touches.OnTouchEnd(_at, _at, false);
    }

    // The recorder comes before the spot that points to it, and the manager comes last so that it
    // is destroyed before the handlers registered with it.
    SwapRecorder recorder;
    LauncherStandIn launcher;
    SwapTargetTouch swap;
    TouchInputManager touches;
};

TEST_F(SwapTargetTouchTest, TheRimSwapsAndOnePixelBeyondReachesTheLauncher)
{
    struct Case {
        Engine::Vec2 offset;
        bool swaps;
    };
    // About 35.36 on each axis lies exactly on the rim. The case steps in by 0.01 so that float
    // rounding cannot push it out, while 36 on each axis is about 50.9 from the centre and misses.
    const float diagonal = 50.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {{0.0f, 0.0f}, true},   {{50.0f, 0.0f}, true},  {{0.0f, -50.0f}, true}, {{diagonal - 0.01f, diagonal - 0.01f}, true},
        {{51.0f, 0.0f}, false}, {{0.0f, 51.0f}, false}, {{-36.0f, -36.0f}, false},
    };
    for (const Case& c : cases) {
        recorder.swaps = 0;
        launcher.begins = 0;
        Tap(Engine::Vec2(kCentre.x + c.offset.x, kCentre.y + c.offset.y));
        EXPECT_EQ(recorder.swaps, c.swaps ? 1 : 0) << c.offset.x << ", " << c.offset.y;
        EXPECT_EQ(launcher.begins, c.swaps ? 0 : 1) << c.offset.x << ", " << c.offset.y;
    }
    EXPECT_FALSE(recorder.forced);
}

TEST_F(SwapTargetTouchTest, ATouchBegunOnTheSpotNeverReachesTheLauncher)
{
    touches.OnTouchBegin(kCentre, kCentre);
    const Engine::Vec2 board(320.0f, 300.0f);
    touches.OnTouchMove(board, board);
    touches.OnTouchEnd(board, board, false);
    // One swap for the whole touch, even though it was released far outside the circle.
    EXPECT_EQ(recorder.swaps, 1);
    EXPECT_EQ(launcher.begins + launcher.moves + launcher.ends, 0);

    // The next touch, begun elsewhere, is the launcher's again.
    Tap(board);
    EXPECT_EQ(launcher.begins, 1);
    EXPECT_EQ(launcher.ends, 1);
    EXPECT_EQ(recorder.swaps, 1);
}

} // namespace
} // namespace Kelvane::Fizzgrove
