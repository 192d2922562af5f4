#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Scenegraph/Node.h"
#include "platform/host/HeadlessSurface.h"
#include "platform/webview/WebViewWindow.h"
#include "testsupport/XvfbDisplay.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/ViewController.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace zcs::ads {
namespace {

using Kelvane::Engine::Node;
using Kelvane::Engine::SharedPtr;
using Kelvane::Platform::WebViewWindow;

TEST(PagePresentation, APageIsOnScreenExactlyWhileItsControllerIsPresented)
{
    testsupport::XvfbDisplay display;
    ASSERT_TRUE(display.started()) << display.error();
    std::string error;
    std::unique_ptr<WebViewWindow> page = WebViewWindow::Create({0, 0, 320, 480}, false, error);
    ASSERT_NE(page, nullptr) << error;
    page->SetAlpha(0.0);
    EXPECT_FALSE(page->IsShown());

    const SharedPtr<Node> screen(new Node());
    AdsUtils::setRootLayerHook([&] { return screen.Get(); });
    ViewController controller;
    controller.setPage(page.get());
    ASSERT_TRUE(AdsUtils::presentViewController(&controller, true));
    EXPECT_TRUE(page->IsShown());
    EXPECT_EQ(screen->GetChildCount(), 0u) << "a page alone lays no node over the game";
    AdsUtils::dismissViewController(&controller, true);
    EXPECT_FALSE(page->IsShown());
    AdsUtils::setRootLayerHook(nullptr);
}

// The web engine's first page sets up its graphics once per process and ends the EGL display it
// opened for that. A game drawing offscreen when that happens (an advert shown headless) keeps
// drawing, even after another context has been current on the thread. In a fresh process of its
// own, so that this page is the engine's first.
TEST(PagePresentation, TheOffscreenViewDrawsOnAfterTheWebEnginesFirstPage)
{
    namespace Engine = Kelvane::Engine;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The X server goes before the exit: it would hold the test's pipe open. The exit skips the
    // leak check: the software renderer's compiled shaders keep blocks it never frees.
    const auto drawsOn = [] {
        Kelvane::Host::GLView* view = Engine::Testing::GetHeadlessView();
        testsupport::XvfbDisplay display;
        std::string error;
        const bool pageMade
            = view != nullptr && display.started() && WebViewWindow::Create({0, 0, 320, 480}, false, error) != nullptr;
        const bool otherMade = Kelvane::Host::HeadlessSurface::Create(8, 8, error) != nullptr;
        if (!pageMade || !otherMade || !view->MakeCurrent())
            return false;
        const Engine::Colour green(uint8_t(0), uint8_t(255), uint8_t(0), uint8_t(255));
        Engine::Platform::SetClearColour(green);
        Engine::Platform::Clear(true, false);
        return Engine::Testing::ReadPixel(5, 5) == green;
    };
    EXPECT_EXIT(_exit(drawsOn() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace zcs::ads
