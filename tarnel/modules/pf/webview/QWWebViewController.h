#pragma once
#include "platform/webview/WebViewWindow.h"
#include "tarnel/modules/pf/webview/WebViewListener.h"

#include <memory>
#include <string>
#include <vector>

namespace pf {

// The embedded web view: owns one native web view (platform/webview), loads remote pages or pages
// of the application bundle into it, shows and hides it with a fade, runs scripts in the page and
// bridges the page to the native side: the page's callNativeFunction(message) reaches the
// observer's onScriptMessage, and the functions of the namespace "Zumel.Platform.WebView" (show,
// hide) run here. Only pages of the origin this controller loaded get the bridge. The observer is
// not owned. Main thread only.
class QWWebViewController : private Kelvane::Platform::WebViewWindow::Delegate {
public:
    using Rect = Kelvane::Platform::WebViewWindow::Rect;

    static constexpr const char* kMessageScheme = "js-call:";
    static constexpr const char* kCommandScheme = "wv-call:";
    static constexpr const char* kBridgeNamespace = "Zumel.Platform.WebView";
    static constexpr int32_t kBridgeVersion = 1;

    QWWebViewController(const Rect& _frame, bool _transparentBackground);
    ~QWWebViewController() override;

    // Makes the native view when it is first needed; null when there is no display.
    void loadView();
    Kelvane::Platform::WebViewWindow* webView();

    void loadUrl(const std::string& _url);
    // An HTML file of the bundle, read as UTF-8 and loaded with its own address as base, so
    // relative references resolve beside it. A missing or unreadable file loads nothing.
    void loadLocalUrl(const std::string& _name, const std::string& _type, const std::string& _directory);
    // The same from "directory/name.type" (exactly one "."; the directory may be left out).
    void loadLocalUrl(const std::string& _path);
    void reload();

    // Fades in over 0.5 s and tells the page; hide is at once.
    void show();
    void hide();
    void relocateWithPoint(double _x, double _y);
    void resize(double _width, double _height);
    void resizeWithFrame(const Rect& _frame, double _animationSeconds);

    // Runs the script now and returns the page's result text.
    std::string executeJavaScript(const std::string& _script);
    // Runs the script from a zero-delay page timer, after the page's current script.
    void asyncExecuteJavaScript(const std::string& _script);
    void onVisibilityChanged(bool _visible);
    void injectJSToLuaInterface();
    void injectJSToNativeInterface();
    // "Zumel.Platform.WebView.show" and ".hide" run; anything else is ignored.
    void dispatchCallFromJavaScript(const std::string& _call);

    // The script that defines the namespace's functions, each calling callWebViewFunction.
    static std::string buildNativeInterfaceScript(const std::string& _namespace,
                                                  const std::vector<std::string>& _functions, int32_t _version);

    // The native view's calls.
    void webViewDidFinishLoad();
    void webViewDidFailLoadWithError(int _code);
    // _fromBridge: the text came through the page bridge, not as a navigation.
    bool shouldStartLoad(const std::string& _url, int _navigationType, bool _fromBridge = false);

    const Rect& viewRect() const { return m_viewRect; }
    void setViewRect(const Rect& _rect) { m_viewRect = _rect; }
    WebViewListener* webViewObserver() const { return m_webViewObserver; }
    void setWebViewObserver(WebViewListener* _observer) { m_webViewObserver = _observer; }
    bool createWithTransparentBackground() const { return m_createWithTransparentBackground; }
    void setCreateWithTransparentBackground(bool _transparent) { m_createWithTransparentBackground = _transparent; }

private:
    void DidFinishLoad() override { webViewDidFinishLoad(); }
    void DidFailLoad(int _code, const std::string& _description) override;
    bool ShouldStartLoad(const std::string& _url, int _navigationType) override
    {
        return shouldStartLoad(_url, _navigationType);
    }
    void DidReceiveScriptMessage(const std::string& _text) override;
    std::string pageTitle();

    std::unique_ptr<Kelvane::Platform::WebViewWindow> m_webView;
    Rect m_viewRect;
    WebViewListener* m_webViewObserver = nullptr;
    // The origin of the pages loaded here, the only ones that get the bridge.
    std::string m_bridgeOrigin;
    bool m_createWithTransparentBackground;
    bool m_viewLoaded = false;
};

} // namespace pf
