/*
 * Checks how a HUD section places its node and slides it in and out. A section takes its shown
 * position from where the node stands when it is built, shifts it for the real screen height, and
 * derives a hidden position from its anchor. Show and Hide only start a slide; Update, given
 * milliseconds, carries it out.
 */
#include "engine/Core/Platform.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/HudSection.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Vec2;

class HudSectionTest : public ::testing::Test {
public:
    HudSectionTest()
    {
        screen = Engine::GetScreenSize();
        node->SetPosition(Vec2(320.0f, 900.0f));
    }
    // The screen size is packed with the width in the low 16 bits and the height in the high 16:
    // 640 by 960 is 0x03C00280. It is global, so it is restored here.
    ~HudSectionTest() override { Engine::SetScreenSize(screen & 0xFFFF, screen >> 16); }

    uint32_t screen = 0;
    Engine::SharedPtr<Engine::Node> node{new Engine::Node()};
};

TEST_F(HudSectionTest, ABottomSectionSitsOnTheRealBottomEdge)
{
    struct Case {
        uint32_t width, height;
        float shownY;
    };
    // At 640 by 1040 the bottom edge is 80 lower than at 960, so 900 becomes 980. 1280 by 2080 has
    // the same proportions and gives the same result.
    for (const Case& c : {Case{640, 960, 900.0f}, Case{640, 1040, 980.0f}, Case{1280, 2080, 980.0f}}) {
        Engine::SetScreenSize(c.width, c.height);
        // Set again for each section, because an earlier one may have moved the node.
        node->SetPosition(Vec2(320.0f, 900.0f));
        HudSection section(node.Get(), HudSection::eAnchor_Bottom);
        EXPECT_EQ(section.GetShownPosition(), Vec2(320.0f, c.shownY)) << c.height;
        EXPECT_EQ(section.GetHiddenPosition(), Vec2(320.0f, c.shownY + 300.0f)) << c.height;
    }
    // A top section hides above; an anchor that names no edge hides in place.
    node->SetPosition(Vec2(320.0f, 60.0f));
    EXPECT_EQ(HudSection(node.Get(), HudSection::eAnchor_Top).GetHiddenPosition(), Vec2(320.0f, -240.0f));
    node->SetPosition(Vec2(320.0f, 60.0f));
    EXPECT_EQ(HudSection(node.Get(), 7).GetHiddenPosition(), Vec2(320.0f, 60.0f));
}

TEST_F(HudSectionTest, ASlideTakesAbout286MillisecondsAndAFinishedHideParks)
{
    Engine::SetScreenSize(640, 960);
    HudSection section(node.Get(), HudSection::eAnchor_Bottom);
    EXPECT_TRUE(section.IsParked());
    section.Show();
    EXPECT_FALSE(section.IsParked());
    EXPECT_TRUE(node->IsVisible());
    // After 285 steps of 1 ms the slide is still short of its end; the next step completes it.
    for (int32_t i = 0; i < 285; ++i)
        section.Update(1.0f);
    EXPECT_NE(section.GetCurrentPosition(), section.GetShownPosition());
    section.Update(1.0f);
    EXPECT_EQ(section.GetCurrentPosition(), section.GetShownPosition());
    section.Update(1.0f); // reports the slide finished: opaque again
    EXPECT_EQ(node->GetAlpha(), 1.0f);

    // Showing a shown section changes nothing.
    section.Show();
    section.Update(16.0f);
    EXPECT_EQ(section.GetCurrentPosition(), section.GetShownPosition());
    EXPECT_FALSE(section.IsParked());

    section.Hide();
    // The first update covers the whole slide, and the second one notices that it has finished and
    // parks the node.
    section.Update(1000.0f);
    section.Update(16.0f);
    EXPECT_TRUE(section.IsParked());
    EXPECT_FALSE(node->IsVisible());
    EXPECT_FALSE(node->IsActive());
    const Engine::Vec3 at = node->GetTransform()->GetPosition();
    EXPECT_EQ(Vec2(at.x, at.y), Vec2(1000.0f, 1000.0f));
}

TEST_F(HudSectionTest, ADisabledSectionIgnoresUpdates)
{
    HudSection section(node.Get(), HudSection::eAnchor_Top);
    section.Show();
    // Taken while the slide in is under way, so an update of 100 ms would move an enabled section.
    const Vec2 before = section.GetCurrentPosition();
    section.SetEnabled(false);
    section.Update(100.0f);
    EXPECT_EQ(section.GetCurrentPosition(), before);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
