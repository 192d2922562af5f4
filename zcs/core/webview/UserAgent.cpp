/*
 * Reads the user agent by creating a 1 by 1 web view and evaluating navigator.userAgent in it; if
 * creation fails, the error is logged and the result is empty.
 */
#include "platform/webview/WebViewWindow.h"
#include "zcs/core/Log.h"
#include "zcs/core/Platform.h"

namespace zcs::Platform {

bool canGetUserAgent()
{
    return true;
}

std::string getUserAgent()
{
    std::string error;
    const std::unique_ptr<Kelvane::Platform::WebViewWindow> view =
        Kelvane::Platform::WebViewWindow::Create({0, 0, 1, 1}, false, error);
    if (!view) {
        ZCS_LOG("Platform", "No web view for the user agent: %s", error.c_str());
        return "";
    }
    return view->EvaluateScript("navigator.userAgent");
}

} // namespace zcs::Platform
