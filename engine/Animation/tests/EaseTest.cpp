/*
 * Checks easing curves, progress graphs and Bezier sampling against fixed numbers. Both ease tests
 * walk rows of one type, but their curve ids are separate numberings: the curve worth 0.125
 * half-way is id 4 in the first and id 5 in the second. The later tests cover what turns such a
 * curve into values.
 */
#include "engine/Animation/Bezier.h"
#include "engine/Animation/Ease.h"
#include "engine/Animation/Graph.h"
#include "engine/Core/Platform.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

using UIFramework::FloatGraph;
using UIFramework::UIEase;

// The expected number is the bare curve value in the first table, and the value after begin and
// change in the second.
struct EaseCase {
    int32_t id;
    float t;
    float expected;
};

TEST(UIEaseTable, GivesTheTableValuesAtChosenTimes)
{
    // Symmetric curves are checked at 0.25 or 0.75, since at 0.5 they give 0.5 whatever their
    // power: id 3 gives 2 * 0.25 * 0.25 = 0.125 and, mirrored, 0.875.
    const EaseCase cases[] = {
        {0, 0.3f, 0.3f},        {1, 0.5f, 0.25f},      {2, 0.5f, 0.75f},      {3, 0.25f, 0.125f},
        {3, 0.75f, 0.875f},     {4, 0.5f, 0.125f},     {5, 0.5f, 0.875f},     {6, 0.25f, 0.0625f},
        {6, 0.75f, 0.9375f},    {7, 0.5f, 0.0625f},    {8, 0.5f, 0.9375f},    {9, 0.75f, 0.96875f},
        {10, 0.5f, 0.03125f},   {11, 0.5f, 0.96875f},  {12, 0.25f, 0.015625f}, {13, 0.5f, -0.0502f},
        {14, 0.5f, 1.0502f},    {15, 0.25f, -0.0711f}, {15, 0.75f, 1.0711f},  {15, 1.0f, 1.0f},
        {99, 0.4f, 0.4f},
    };
    for (const EaseCase& c : cases)
        EXPECT_NEAR(UIEase(c.id)(c.t), c.expected, 2e-4f) << "ease " << c.id << " at " << c.t;
    for (int32_t id = 0; id < UIFramework::kUIEaseCount; ++id) {
        EXPECT_NEAR(UIEase(id)(0.0f), 0.0f, 1e-6f) << id;
        EXPECT_NEAR(UIEase(id)(1.0f), 1.0f, 1e-6f) << id;
    }
}

TEST(EaseByIdTable, GivesTheTableValuesFromBeginOverChange)
{
    // Begin 10, change 20.
    const EaseCase cases[] = {
        {0, 0.5f, 20.0f},      {1, 0.5f, 15.0f},       {2, 0.5f, 25.0f},       {3, 0.25f, 12.5f},
        {4, 0.25f, 17.5f},     {4, 0.75f, 22.5f},      {5, 0.5f, 12.5f},       {6, 0.5f, 27.5f},
        {7, 0.75f, 28.75f},    {8, 0.25f, 18.75f},     {8, 0.75f, 21.25f},     {9, 0.5f, 11.25f},
        {10, 0.5f, 28.75f},    {11, 0.25f, 10.625f},   {12, 0.25f, 19.375f},   {13, 0.5f, 10.625f},
        {14, 0.5f, 29.375f},   {15, 0.75f, 29.6875f},  {16, 0.75f, 20.3125f},  {17, 0.5f, 15.857864f},
        {18, 0.5f, 24.142136f}, {19, 0.5f, 20.0f},     {20, 1.0f, 30.0f},      {21, 0.0f, 10.0f},
        {22, 0.5f, 20.0f},     {23, 0.6f, 14.0f},      {24, 0.4f, 26.0f},      {25, 0.5f, 20.0f},
        {26, 0.2f, 16.05f},    {26, 0.5f, 25.3125f},   {26, 0.8f, 28.8f},      {26, 1.0f, 30.0f},
        {27, 0.25f, 15.0f},    {-3, 0.25f, 15.0f},
    };
    // The result is begin + change * curve: id 1 at 0.5 gives 10 + 20 * 0.25 = 15. Ids 27 and -3
    // fall on the straight line.
    for (const EaseCase& c : cases)
        EXPECT_NEAR(EaseById(c.id)(c.t, 10.0f, 20.0f), c.expected, 2e-3f) << "ease " << c.id << " at " << c.t;
}

TEST(FloatGraph, AdvancesAndClampsItsProgress)
{
    // The last argument is the end value, not a change: 0.5 of a length of 2 is progress 0.25, so
    // 10 + 10 * 0.25 = 12.5.
    FloatGraph graph(0, 2.0f, 10.0f, 20.0f);
    graph.Advance(0.5f);
    EXPECT_FLOAT_EQ(graph.GetProgress(), 0.25f);
    EXPECT_FLOAT_EQ(graph.Evaluate(graph.GetProgress()), 12.5f);
    EXPECT_FLOAT_EQ(graph.Evaluate(1.7f), 20.0f);
    EXPECT_FLOAT_EQ(graph.Evaluate(-1.0f), 10.0f);
}

TEST(FloatGraph, BackOutOvershootsBeforeSettling)
{
    FloatGraph graph(14, 1.0f, 0.0f, 1.0f);
    float peak = 0.0f;
    // Evaluate clamps the progress but not the result, so the peak can pass the end value.
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, graph.Evaluate(float(i) / 100.0f));
    EXPECT_GT(peak, 1.0f);
    EXPECT_FLOAT_EQ(graph.Evaluate(1.0f), 1.0f);
}

TEST(BezierGraph, SwingsRightByAQuarterOfTheScreen)
{
    SetScreenSize(640, 960);
    // Both ends have x = 0, so the x at the middle comes from the inner control points alone.
    UIFramework::KelvaneVec2BezierGraph graph(0, 1.0f, Vec2(0.0f, 0.0f), Vec2(0.0f, 100.0f));
    const Vec2 middle = graph.Evaluate(0.5f);
    // 3/8 * 160 + 3/8 * 80 at the half-way parameter.
    EXPECT_NEAR(middle.x, 90.0f, 1e-3f);
    EXPECT_NEAR(middle.y, 50.0f, 1e-3f);
    EXPECT_EQ(graph.Evaluate(1.0f), Vec2(0.0f, 100.0f));
}

TEST(BezierEase, SharedCurvesGiveTheirValues)
{
    EXPECT_FLOAT_EQ(BezierEase::EaseIn()->Evaluate(0.5f), 0.25f);
    EXPECT_FLOAT_EQ(BezierEase::EaseOut()->Evaluate(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(BezierEase::Linear()->Evaluate(0.3f), 0.3f);
}

TEST(CurveSampling, SamplesEvenParametersWithAtLeastTwoPoints)
{
    Array<float> values;
    // The second call leaves 4 values, not 6, so a call replaces the array's contents.
    SampleCubicBezier(1, values, 0.0f, 1.0f, 2.0f, 3.0f);
    ASSERT_EQ(values.GetCount(), 2u);
    SampleCubicBezier(4, values, 0.0f, 1.0f, 2.0f, 3.0f);
    ASSERT_EQ(values.GetCount(), 4u);
    EXPECT_FLOAT_EQ(values[1], 1.0f);
    EXPECT_FLOAT_EQ(values[3], 3.0f);

    // The order is start, end, then the two inner points: half-way gives (0 + 3 * 20 + 3 * 40 +
    // 60) / 8 = 30.
    const Bezier2 curve{Vec2(0.0f, 0.0f), Vec2(60.0f, 0.0f), Vec2(20.0f, 0.0f), Vec2(40.0f, 0.0f)};
    Array<Vec2> points;
    curve.Sample(points, 20.0f);
    // (400 + 400 + 400) / 400 = 3 points.
    ASSERT_EQ(points.GetCount(), 3u);
    EXPECT_FLOAT_EQ(points[1].x, 30.0f);
    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, 0.25f), 2.5f);
}

} // namespace
} // namespace Kelvane::Engine
