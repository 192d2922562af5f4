/*
 * Flies single paths without a level or graphics and checks their duration, shape, facing and end.
 * A path is either a swoop between two points or, with the longer constructor, a straight line.
 * Update moves it by time and decides when it is finished, while SetProgress only places the
 * point.
 */
#include "source/game/actors/pegdragons/PegPathFollower.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

// Runs the motion to its end in 16 ms frames, checking every point.
template <typename Check>
int RunToEnd(PegPathFollower& _path, Check _check)
{
    int frames = 0;
    // The frame cap ends the loop even if a path never reports that it has finished.
    while (!_path.IsFinished() && frames < 10000) {
        _path.Update(16.0f);
        _check(_path.GetPosition());
        ++frames;
    }
    return frames;
}

TEST(PegPathFollower, StartEqualToEndTakesNoTimeAndEndsAtTheStart)
{
    PegPathFollower path(true, Vec2(200, 700), Vec2(200, 700), 0.5f, 1000.0f);
    EXPECT_EQ(path.GetDurationMs(), 0.0f);
    // A duration of zero does not finish the path by itself; that takes the first Update.
    EXPECT_FALSE(path.IsFinished());
    path.Update(16.0f);
    EXPECT_TRUE(path.IsFinished());
    EXPECT_EQ(path.GetPosition(), Vec2(200, 700));
}

TEST(PegPathFollower, HorizontalChordBendsDownFirstAndASlopedOneUp)
{
    struct Case {
        Vec2 end;
        bool firstTowardsGreaterY;
    };
    // One pixel of height difference is enough to flip the side of the bend: an end at y 600 gives
    // the first shape and 601 the second.
    for (const Case& c : {Case{Vec2(400, 600), true}, Case{Vec2(400, 601), false}}) {
        PegPathFollower path(true, Vec2(100, 600), c.end, 0.5f, 1000.0f);
        path.SetProgress(0.21f);
        const float chordY = 600.0f + (c.end.y - 600.0f) * path.GetPosition().x / 300.0f;
        // Together the two checks ask for a point more than 40 pixels from the chord, on the
        // expected side.
        EXPECT_EQ(path.GetPosition().y > chordY + 40.0f, c.firstTowardsGreaterY) << c.end.y;
        EXPECT_EQ(path.GetPosition().y < chordY - 40.0f, !c.firstTowardsGreaterY) << c.end.y;
    }
}

TEST(PegPathFollower, FacesAgainstTheDirectionOfGreaterX)
{
    struct Case {
        Vec2 end;
        float facing;
    };
    // Flying to greater x faces -1 and to smaller x faces 1. The last case has no horizontal
    // movement at all and also gives 1.
    for (const Case& c : {Case{Vec2(300, 600), -1.0f}, Case{Vec2(-100, 600), 1.0f}, Case{Vec2(100, 900), 1.0f}}) {
        const PegPathFollower path(true, Vec2(100, 600), c.end, 0.5f, 1000.0f);
        EXPECT_EQ(path.GetFacing(), Vec2(c.facing, 0.0f)) << c.end.x << "," << c.end.y;
    }
}

TEST(PegPathFollower, StraightVariantStaysOnTheSegmentAndArrives)
{
    PegPathFollower path(true, Vec2(999, 999), Vec2(0, 0), Vec2(300, 400), 0.5f, 1000.0f);
    // 500 pixels at 0.5 pixels per ms.
    EXPECT_NEAR(path.GetDurationMs(), 1000.0f, 0.5f);
    const int frames = RunToEnd(path, [](const Vec2& _p) { EXPECT_NEAR(4.0f * _p.x, 3.0f * _p.y, 0.01f); });
    EXPECT_NEAR(frames, 1000 / 16, 2);
    // The tolerances allow for the last frame: at 0.5 pixels per ms, 16 ms cover 8 pixels, so the
    // flight need not land exactly on its end.
    EXPECT_NEAR(path.GetPosition().x, 300.0f, 3.0f);
    EXPECT_NEAR(path.GetPosition().y, 400.0f, 4.0f);
    EXPECT_EQ(path.Update(16.0f), Vec2(0, 0));
}

TEST(PegPathFollower, SetProgressPlacesThePointWithoutTiming)
{
    PegPathFollower path(true, Vec2(), Vec2(0, 0), Vec2(100, 0), 0.5f, 1000.0f);
    path.SetProgress(0.5f);
    EXPECT_EQ(path.GetPosition(), Vec2(50, 0));
    EXPECT_FALSE(path.IsFinished());
}

TEST(PegPathFollower, SwoopKeepsItsEndsAndItsSideOffset)
{
    PegPathFollower path(true, Vec2(40, 670), Vec2(600, 670), 0.5f, 1000.0f);
    float largest = 0.0f;
    RunToEnd(path, [&](const Vec2& _p) { largest = std::max(largest, std::fabs(_p.y - 670.0f)); });
    // The chord is level at y 670, so the distance from that height is the whole side offset.
    EXPECT_NEAR(largest, 48.0f, 2.0f);
    EXPECT_NEAR(path.GetPosition().x, 600.0f, 4.0f);
    EXPECT_EQ(path.GetStart(), Vec2(40, 670));
    path.SetEnd(Vec2(10, 10));
    EXPECT_EQ(path.GetEnd(), Vec2(10, 10));
}

TEST(PegPathFollower, FirstFrameLongerThanTheFlightEndsItAtTheStart)
{
    PegPathFollower path(true, Vec2(100, 600), Vec2(350, 600), 0.5f, 1000.0f);
    path.Update(path.GetDurationMs() + 100.0f);
    EXPECT_TRUE(path.IsFinished());
    // When the first step already overruns the duration, the point stays at the start and is not
    // moved to the end.
    EXPECT_EQ(path.GetPosition(), Vec2(100, 600));
}

} // namespace
} // namespace Kelvane::Fizzgrove
