#include "platform/host/FrameCapture.h"
#include "platform/host/GLView.h"
#include "testsupport/GLDrivers.h"
#include "testsupport/XWindows.h"
#include "testsupport/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace Kelvane::Host {
namespace {

constexpr int kWindowWidth = 64;
constexpr int kWindowHeight = 48;
constexpr std::uint32_t kShownRed = 0xFF0000;
constexpr std::uint32_t kShownGreen = 0x00FF00;

// Mesa's GLX on its software renderer, as on this machine: a frame drawn over the last one in the
// back buffer, where only its changed part is drawn, reaches the window whole.
TEST(WindowView, KeepsTheFrameItPresentsOnASoftwareRenderer)
{
    testsupport::XvfbDisplay display("320x240x24");
    ASSERT_TRUE(display.started()) << display.error();
    testsupport::ScreenChanges changes;
    ASSERT_EQ(changes.error(), "");
    std::string error;
    std::unique_ptr<GLView> view =
        GLView::Create(ViewConfig{.width = kWindowWidth, .height = kWindowHeight, .title = "Kept frame"}, error);
    ASSERT_NE(view, nullptr) << error;
    // Closing the window would unload the driver and its once-a-process tables.
    testsupport::keepGLDriversLoaded();
    ASSERT_TRUE(view->KeepsFrame()) << view->Describe();
    EXPECT_NE(view->Describe().find("frame kept"), std::string::npos) << view->Describe();

    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    view->Present();
    // The next frame changes the top left corner only.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, kWindowHeight - 8, 8, 8);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    view->Present();

    const Image kept = ReadFrame(kWindowWidth, kWindowHeight);
    EXPECT_EQ(kept.PixelAt(2, 2)[1], 255);
    EXPECT_EQ(kept.PixelAt(40, 30)[0], 255) << "the last frame stays in the back buffer";

    // What the window shows, grabbed again at each change until the server has the present.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    testsupport::ScreenGrab grab;
    bool shown = false;
    do
    {
        changes.forget();
        shown = testsupport::grabWindow("Kept frame", grab, error) && grab.at(2, 2) == kShownGreen
                && grab.at(40, 30) == kShownRed;
    } while (!shown && changes.waitUntil(deadline));
    ASSERT_TRUE(shown) << error << (grab.pixels.empty() ? "" : ", the window shows other colours");
    EXPECT_EQ(grab.at(kWindowWidth - 1, kWindowHeight - 1), kShownRed);
}

// A frame presented in part reaches the window in that part only, rows counted down from the top;
// a frame that changed nothing presents nothing.
TEST(WindowView, PresentsOnlyTheRegionsGiven)
{
    testsupport::XvfbDisplay display("320x240x24");
    ASSERT_TRUE(display.started()) << display.error();
    testsupport::ScreenChanges changes;
    ASSERT_EQ(changes.error(), "");
    std::string error;
    std::unique_ptr<GLView> view
        = GLView::Create(ViewConfig{.width = kWindowWidth, .height = kWindowHeight, .title = "Regions"}, error);
    ASSERT_NE(view, nullptr) << error;
    // Closing the window would unload the driver and its once-a-process tables.
    testsupport::keepGLDriversLoaded();
    ASSERT_TRUE(view->KeepsFrame()) << view->Describe();

    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    view->Present();
    // The whole back buffer turns green, but only a band near the top is presented.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    view->PresentRegions({ViewRect{4, 2, 20, 10}});
    EXPECT_EQ(view->GetPresentCount(), 2u);
    EXPECT_EQ(view->GetPresentedPixels(), std::uint64_t(kWindowWidth * kWindowHeight + 16 * 8));
    view->PresentRegions({});
    EXPECT_EQ(view->GetPresentCount(), 2u) << "nothing changed, nothing presented";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    testsupport::ScreenGrab grab;
    bool shown = false;
    do {
        changes.forget();
        shown = testsupport::grabWindow("Regions", grab, error) && grab.at(10, 5) == kShownGreen;
    } while (!shown && changes.waitUntil(deadline));
    ASSERT_TRUE(shown) << error << (grab.pixels.empty() ? "" : ", the region never reached the window");
    EXPECT_EQ(grab.at(2, 5), kShownRed);
    EXPECT_EQ(grab.at(10, 12), kShownRed);
    EXPECT_EQ(grab.at(10, kWindowHeight - 5), kShownRed) << "the region's rows run down from the top";
    EXPECT_EQ(grab.at(kWindowWidth - 1, kWindowHeight - 1), kShownRed);
}

// Regions near each other are copied to the window as their box, far ones each alone (the
// merge allows 32 k unchanged pixels), and a merged box takes in what then lies near it.
TEST(WindowView, PresentsNearRegionsAsOneBox)
{
    struct Case {
        const char* what;
        std::vector<ViewRect> regions;
        std::vector<ViewRect> boxes;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"one", {{4, 2, 20, 10}}, {{4, 2, 20, 10}}},
        {"side by side", {{0, 0, 10, 10}, {15, 0, 25, 10}}, {{0, 0, 25, 10}}},
        {"overlapping", {{0, 0, 100, 100}, {50, 50, 150, 150}}, {{0, 0, 150, 150}}},
        {"opposite corners", {{0, 0, 10, 10}, {630, 1030, 640, 1040}}, {{0, 0, 10, 10}, {630, 1030, 640, 1040}}},
        {"a crossing bar and column",
         {{0, 500, 640, 520}, {300, 0, 320, 1040}},
         {{0, 500, 640, 520}, {300, 0, 320, 1040}}},
        {"a pair and a far one",
         {{0, 0, 10, 10}, {600, 1000, 640, 1040}, {20, 0, 30, 10}},
         {{0, 0, 30, 10}, {600, 1000, 640, 1040}}},
        // The first two alone would add 43.9 k pixels; the third, between them, brings both in.
        {"a chain", {{0, 0, 10, 10}, {200, 200, 210, 210}, {100, 100, 110, 110}}, {{0, 0, 210, 210}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ViewRect> boxes = PresentBoxes(c.regions);
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].x0, c.boxes[i].x0);
            EXPECT_EQ(boxes[i].y0, c.boxes[i].y0);
            EXPECT_EQ(boxes[i].x1, c.boxes[i].x1);
            EXPECT_EQ(boxes[i].y1, c.boxes[i].y1);
        }
    }
}

} // namespace
} // namespace Kelvane::Host
