/*
 * Checks the markers of TopLevelIndicatorView against the board geometry of a started level: which
 * objectives have them, how they follow the top row and when a stopped wave hides them. The
 * fixture starts the level and supplies an empty layer; each test builds its own view on these,
 * shows it and feeds it time through Update.
 */
#include "engine/Scenegraph/Node.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/hud/TopLevelIndicatorView.h"
#include "source/game/tests/LevelTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

// Maps the marker's local origin through its own matrix, which gives y in the parent's space. The
// marker is dereferenced unchecked, so the view must have an objective with markers, such as 0.
float MarkerY(const TopLevelIndicatorView& _view, int32_t _index)
{
    return _view.GetMarker(_index)->GetLocalMatrix().TransformPoint(Engine::Vec2(0.0f, 0.0f)).y;
}

// Markers over a real level's board geometry, in a layer of their own.
class TopLevelIndicatorTest : public Testing::LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        m_geometry = Start(LoadDetails("level_0001", 1)).GetBoardGeometry();
    }

    Engine::SharedPtr<Engine::Node> m_layer{new Engine::Node()};
    BoardGeometry* m_geometry = nullptr;
};

TEST_F(TopLevelIndicatorTest, OnlyTopClearingObjectivesHaveMarkers)
{
    for (const auto& [objective, markers] : {std::pair{0, true}, std::pair{3, true}, std::pair{1, false}}) {
        TopLevelIndicatorView view(Engine::Vec2(640.0f, 1040.0f), m_geometry, m_layer.Get(), objective);
        view.Show(true);
        view.Update(16);
        EXPECT_EQ(view.GetMarker(0) != nullptr, markers) << objective;
        EXPECT_EQ(view.IsShown(), markers) << objective;
    }
}

TEST_F(TopLevelIndicatorTest, MarkersFollowTheTopRow)
{
    TopLevelIndicatorView view(Engine::Vec2(640.0f, 1040.0f), m_geometry, m_layer.Get(), 0);
    view.Show(true);
    view.Update(16);
    const float line = MarkerY(view, 0);
    // The line was measured before the top row was set, so two rows mean a shift of two pitches
    // towards smaller y. Comparing all markers with marker 0's line also checks that they share
    // one height.
    view.SetTopRow(2);
    view.Update(16);
    const float pitch = float(m_geometry->GetGrid().GetRowPitch());
    for (int32_t i = 0; i < TopLevelIndicatorView::kMarkerCount; ++i)
        EXPECT_EQ(MarkerY(view, i), line - 2.0f * pitch) << i;
}

TEST_F(TopLevelIndicatorTest, StopAfterWaveHidesOnlyOnceTheLastMarkerPassesTheWave)
{
    TopLevelIndicatorView view(Engine::Vec2(640.0f, 1040.0f), m_geometry, m_layer.Get(), 0);
    view.Show(true);
    view.StopAfterWave();
    view.Update(100);
    EXPECT_TRUE(view.IsShown());
    // The last marker passes 630 degrees at phase 880: 4400 ms at 5 ms a degree.
    for (uint32_t t = 100; t < 4300; t += 100)
        view.Update(100);
    // One update before the loop and 42 in it make 4300 ms, just short of the end; the next update
    // reaches 4400 ms.
    EXPECT_TRUE(view.IsShown());
    view.Update(100);
    EXPECT_FALSE(view.IsShown());
}

} // namespace
} // namespace Kelvane::Fizzgrove
