/*
 * Drives a SpineScreen through its intro, its outro and the making of widgets, with time under the
 * test's control. The fixture puts the screen under a parent node, and Frame moves the fake clock
 * on by 100 ms and runs the tweens and the tree. The tick source and the close callback are plain
 * functions without captures, so they work on the file-level s_now and s_closeRequests, which
 * SetUp resets for each test.
 */
#include "engine/Core/FrameClock.h"
#include "engine/Core/Platform.h"
#include "engine/Scenegraph/Tween.h"
#include "engine/Spine/SpineScreen.h"
#include "engine/Spine/tests/SpineFixture.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

uint64_t s_now = 0;
int s_closeRequests = 0;

// What a bone widget needs of Make: built on a skeleton and a bone.
class BoneMarker : public Node {
public:
    BoneMarker(SpineObject* _skeleton, spBone* _bone) : skeleton(_skeleton), bone(_bone) {}
    SpineObject* skeleton;
    spBone* bone;
};

// Animations of the hero: 0 walk (1 s), 1 rotate (0.5 s), 2 idle (2 s).
class SpineScreenTest : public Testing::SpineFixture {
protected:
    void SetUp() override
    {
        SpineFixture::SetUp();
        if (HasFatalFailure())
            return;
        SetScreenSize(750, 1334);
        s_now = 1000;
        s_closeRequests = 0;
        SetTickSource([] { return s_now; });
        Tick();
        SpineScreen::SetCloseTopScreen([] { ++s_closeRequests; });
        m_screen = SharedPtr<SpineScreen>(new SpineScreen(7, "hero"));
        m_parent->AddChild(m_screen.Get());
        m_screen->StartTransitionIn(false, true, true);
    }
    void TearDown() override
    {
        // Googletest runs TearDown even when SetUp failed. The tweens and callbacks are global,
        // while the screen and its parent are destroyed only after this, so they are cleared here
        // for the next test.
        ClearTweens();
        SpineScreen::SetCloseTopScreen(nullptr);
        SetTickSource(nullptr);
        ResetFrameClock();
        SpineFixture::TearDown();
    }

    // One frame as the window runs it: the tweens, then the tree.
    void Frame()
    {
        s_now += 100;
        Tick();
        UpdateTweens(GetFrameDelta());
        m_parent->UpdateTree();
    }
    bool OnStage() const { return m_screen->GetParent() == m_parent.Get(); }

    SharedPtr<Node> m_parent{new Node()};
    SharedPtr<SpineScreen> m_screen;
};

TEST_F(SpineScreenTest, TheSkeletonIsFittedToAPortraitLayout)
{
    EXPECT_FLOAT_EQ(m_screen->GetSkeletonScale(), 0.625f);
    EXPECT_EQ(m_screen->GetKind(), 7u);
    // The point lies far outside the 750 x 1334 screen: a screen takes touches wherever they land.
    EXPECT_TRUE(m_screen->HitTest(Vec2(-500, 9000)));
    EXPECT_TRUE(m_screen->OnTouchBegin(Vec2(0, 0), Vec2(-500, 9000)));
}

TEST_F(SpineScreenTest, TheIntroKeepsTheScreenBusyUntilItCompletes)
{
    m_screen->Setup(1);
    EXPECT_FALSE(m_screen->IsTransitionDone());
    // The intro is rotate, 0.5 s long. Four frames reach 0.4 s; the check after the sixth does not
    // depend on whether the fifth already counts as the end.
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_FALSE(m_screen->IsTransitionDone());
    Frame();
    Frame();
    EXPECT_TRUE(m_screen->IsTransitionDone());
    EXPECT_TRUE(OnStage());
}

TEST_F(SpineScreenTest, ClosePlaysTheOutroAndLeavesHalfASecondLater)
{
    m_screen->Setup(1);
    Frame();
    Node* intro = m_screen->GetFirstChild();
    m_screen->Close();
    // The outro is the number after the intro's, here idle. It lasts 2 s, so the exit after 0.5 s
    // does not wait for its end.
    EXPECT_EQ(m_screen->GetAnimationNumber(), 2);
    EXPECT_EQ(s_closeRequests, 1);
    Frame();
    EXPECT_EQ(m_screen->GetChildCount(), 1u);
    EXPECT_NE(m_screen->GetFirstChild(), intro) << "the intro's skeleton left after its update";
    // With the frame above these make 0.4 s since Close; the next one reaches the half second.
    // m_screen keeps the screen alive after it has left the tree.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(OnStage());
    Frame();
    EXPECT_FALSE(OnStage());
    EXPECT_FALSE(m_screen->IsOpen());
}

TEST_F(SpineScreenTest, MadeWidgetsSitOnTheirBonesOnScreenAxes)
{
    m_screen->Setup(1);
    SharedPtr<BoneMarker> marker = m_screen->Make<BoneMarker>("upper");
    EXPECT_EQ(marker->skeleton, m_screen->GetSkeleton());
    EXPECT_EQ(marker->bone, m_screen->GetSkeleton()->FindBone("upper"));
    EXPECT_EQ(marker->GetParent(), m_screen.Get());
    EXPECT_STREQ(marker->GetName().CStr(), "upper");
    const Vec3 position = marker->GetLocalMatrix().GetTranslation();
    // The bone's 10 times the skeleton scale of 0.625 gives 6.25.
    EXPECT_FLOAT_EQ(position.x, 6.25f);
    EXPECT_FLOAT_EQ(position.y, 0.0f);
}

TEST_F(SpineScreenTest, AScreenWhoseSkeletonFailsToLoadIsNotKeptWaiting)
{
    SharedPtr<SpineScreen> broken(new SpineScreen(1, "nobody"));
    broken->Setup(0);
    // No animation will ever end here, so a caller waiting for the transition would otherwise be
    // stuck.
    EXPECT_TRUE(broken->IsTransitionDone());
    SharedPtr<BoneMarker> marker = broken->Make<BoneMarker>("upper");
    EXPECT_EQ(marker->bone, nullptr);
}

} // namespace
} // namespace Kelvane::Engine
