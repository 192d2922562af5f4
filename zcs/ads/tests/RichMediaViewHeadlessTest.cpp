#include "zcs/ads/RichMediaView.h"
#include "zcs/ads/tests/AdsTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zcs::ads {
namespace {

// As under "./run --headless": no display for the web engine. In a fresh process of its own, so
// no earlier case has opened one.
TEST(RichMediaViewHeadless, WithoutADisplayTheAdFailsAndTheGameGoesOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            testing::RecordingViewListener listener;
            RichMediaView view(&listener, false, 0, 0, 320, 50, 1.0f);
            view.load({{"type", "ad"}, {"adType", "banner"}, {"contentType", "inline-rich-media"}, {"content", "<p>ad</p>"}});
            const bool failed = listener.log == testing::Log{"FAILED ''"} && !view.isLoading() && !view.isReady()
                                && !view.show("p");
            std::exit(failed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace zcs::ads
