/*
 * Safe area insets are followed here from text to view: parsing four numbers, fitting them to a
 * view's size, then a headless GLView that reads KELVANE_SAFE_AREA. The last test changes that
 * variable between layout passes and counts the calls to its listener.
 */
#include "platform/host/GLView.h"
#include "platform/host/SafeArea.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Kelvane::Host {
namespace {

TEST(SafeArea, ParsesFourNonNegativeNumbersOnly)
{
    SafeAreaInsets insets;
    ASSERT_TRUE(ParseSafeAreaInsets("0,44,0,34.5", insets));
    EXPECT_EQ(insets, (SafeAreaInsets{0.0f, 44.0f, 0.0f, 34.5f}));
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,2,3,-4", "1;2;3;4", "1,2,3,4 ", "a,b,c,d", "1,2,3,inf"})
        EXPECT_FALSE(ParseSafeAreaInsets(bad, insets)) << bad;
}

TEST(SafeArea, InsetsNeverExceedTheView)
{
    EXPECT_EQ(FitSafeAreaInsets({10, 20, 30, 40}, 100, 100), (SafeAreaInsets{10, 20, 30, 40}));
    // The first and third insets share the width, the second and fourth the height. The earlier of
    // each pair keeps its value and the later gets what is left: 80 and 30 become 80 and 20.
    EXPECT_EQ(FitSafeAreaInsets({80, 20, 30, 90}, 100, 100), (SafeAreaInsets{80, 20, 20, 80}));
    EXPECT_EQ(FitSafeAreaInsets({150, 0, 10, 0}, 100, 100), (SafeAreaInsets{100, 0, 0, 0}));
}

// The view reads the setting when made and at each layout pass, and says when the insets change.
TEST(SafeArea, ViewTellsItsListenerWhenALayoutPassChangesThem)
{
    ::setenv("KELVANE_SAFE_AREA", "0,10,0,5", 1);
    std::string error;
    std::unique_ptr<GLView> view = GLView::Create(ViewConfig{.headless = true, .width = 40, .height = 60}, error);
    ASSERT_NE(view, nullptr) << error;
    EXPECT_EQ(view->GetSafeAreaInsets(), (SafeAreaInsets{0, 10, 0, 5}));
    int changes = 0;
    view->SetSafeAreaListener([&] { ++changes; });
    view->LayoutSubviews();
    EXPECT_EQ(changes, 0) << "unchanged insets are not news";
    ::setenv("KELVANE_SAFE_AREA", "0,50,0,30", 1);
    // 50 and 30 do not fit in a height of 60, so the last inset becomes 60 - 50 = 10.
    view->LayoutSubviews();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(view->GetSafeAreaInsets(), (SafeAreaInsets{0, 50, 0, 10}));
    ::setenv("KELVANE_SAFE_AREA", "nonsense", 1);
    // Text that does not parse gives zero insets rather than keeping the last good ones, and that
    // counts as a change.
    view->LayoutSubviews();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(view->GetSafeAreaInsets(), SafeAreaInsets{});
    ::unsetenv("KELVANE_SAFE_AREA");
}

} // namespace
} // namespace Kelvane::Host
