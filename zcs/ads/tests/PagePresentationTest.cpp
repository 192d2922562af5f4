#include "engine/Scenegraph/Node.h"
#include "platform/webview/WebViewWindow.h"
#include "testsupport/XvfbDisplay.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/ViewController.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace zcs::ads
