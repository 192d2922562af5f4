// The drag and glide of the scrolling map base, with a subclass that sets a range.
#include "source/screens/ChallengeTower/MapScreenScroller.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

class RangedScroller : public MapScreenScroller {
public:
    RangedScroller(float _minY, float _maxY) : MapScreenScroller(768, 1024) { SetScrollRange(_minY, _maxY); }
};

// The content's y after each glide frame until it stops moving.
std::vector<float> Glide(RangedScroller& _screen)
{
    std::vector<float> steps;
    for (int frame = 0; frame < 100; ++frame) {
        const float before = _screen.GetScrollY();
        _screen.Update();
        if (_screen.GetScrollY() == before)
            break;
        steps.push_back(before - _screen.GetScrollY());
    }
    return steps;
}

TEST(MapScreenScroller, ContentFollowsTheFingerThenGlidesToAStop)
{
    Engine::SharedPtr<RangedScroller> screen(new RangedScroller(-500, 500));
    screen->OnTouchBegin({100, 500});
    screen->OnTouchMove({100, 490});
    EXPECT_FLOAT_EQ(screen->GetScrollY(), -10.0f);
    // While the finger rests nothing glides.
    screen->Update();
    EXPECT_FLOAT_EQ(screen->GetScrollY(), -10.0f);
    screen->OnTouchEnd({100, 490});

    const std::vector<float> steps = Glide(*screen);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_FLOAT_EQ(steps[0], 9.0f);
    EXPECT_FLOAT_EQ(steps[1], 8.1f);
    EXPECT_FLOAT_EQ(steps[2], 7.29f);
    // A step is taken while the last one's square is above 1: 10 * 0.9^21 is 1.09, so a
    // 22nd step of 0.98 is the last.
    ASSERT_EQ(steps.size(), 22u);
    EXPECT_NEAR(steps.back(), 0.985f, 0.001f);
    EXPECT_FLOAT_EQ(screen->GetVelocity().y, 0.0f);
}

TEST(MapScreenScroller, RangeHoldsTheContentAndATapPausesTheGlide)
{
    Engine::SharedPtr<RangedScroller> screen(new RangedScroller(-20, 20));
    screen->OnTouchBegin({0, 500});
    screen->OnTouchMove({0, 400});
    EXPECT_FLOAT_EQ(screen->GetScrollY(), -20.0f);
    screen->OnTouchEnd({0, 400});
    screen->Update();
    EXPECT_FLOAT_EQ(screen->GetScrollY(), -20.0f);

    Engine::SharedPtr<RangedScroller> gliding(new RangedScroller(-500, 500));
    gliding->OnTouchBegin({0, 500});
    gliding->OnTouchMove({0, 510});
    gliding->OnTouchEnd({0, 510});
    gliding->Update();
    const float atTap = gliding->GetScrollY();
    gliding->OnTouchBegin({0, 300});
    gliding->Update();
    EXPECT_FLOAT_EQ(gliding->GetScrollY(), atTap);
    // A still finger keeps the step; the glide goes on after it lifts.
    gliding->OnTouchEnd({0, 300});
    gliding->Update();
    EXPECT_GT(gliding->GetScrollY(), atTap);
}

TEST(MapScreenScroller, ChildrenGoIntoTheContentWhichJoinsTheScreenOnTransitionIn)
{
    Engine::SharedPtr<RangedScroller> screen(new RangedScroller(0, 0));
    Engine::SharedPtr<Engine::Node> child(new Engine::Node());
    screen->AddChild(child.Get());
    EXPECT_EQ(child->GetParent(), screen->GetContent());
    screen->OnTransitionInStarted();
    EXPECT_EQ(screen->GetContent()->GetParent(), screen.Get());
    EXPECT_EQ(screen->GetTouchInput()->GetParent(), screen.Get());
    screen->OnTransitionOutDone();
    EXPECT_EQ(screen->GetContent()->GetParent(), nullptr);
    EXPECT_EQ(screen->GetChildCount(), 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
