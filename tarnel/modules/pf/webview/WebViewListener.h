#pragma once
#include <cstdint>
#include <string>

namespace pf {

// The portable web view the listener belongs to; the controller only passes it along.
class WebView;

// Hears a web view controller's load results and answers its link navigation questions. Every
// call passes the web view the listener belongs to as its last argument.
class WebViewListener {
public:
    enum NavigationDecision : int32_t { BLOCK = 0, LOAD = 1, OPEN_EXTERNAL = 2 };

    explicit WebViewListener(WebView* _webView) : m_webView(_webView) {}
    virtual ~WebViewListener() = default;

    virtual void onPageLoaded(bool _success, const std::string& _title, WebView* _webView) = 0;
    virtual int32_t shouldLoadUrl(const std::string& _url, WebView* _webView) = 0;
    virtual void onScriptMessage(const std::string& _message, WebView* _webView) = 0;

    WebView* webView() const { return m_webView; }

private:
    WebView* m_webView;
};

} // namespace pf
