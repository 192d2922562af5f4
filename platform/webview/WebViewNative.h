#pragma once

#include <string>

namespace Kelvane::Platform {

// The toolkit's side of one web view (a view in an undecorated window of its own), built into
// the web view's module so the toolkit is loaded only when a first view opens. The module's
// entry, kWebViewModuleEntry, returns its WebViewModule table. Main thread only; the events
// arrive while GTK's events are pumped.
class WebViewNative
{
public:
    class Events
    {
    public:
        virtual ~Events() = default;
        virtual void OnLoadStarted() = 0;
        virtual void OnLoadFinished() = 0;
        virtual void OnLoadFailed(bool _cancelled, int _code, const std::string& _message) = 0;
        // Whether a navigation may go ahead.
        virtual bool OnNavigation(const std::string& _url, int _navigationType) = 0;
        // A text posted to the bridge's message handler.
        virtual void OnScriptMessage(const std::string& _text) = 0;
    };

    // Stops loading, takes the window down and forgets the events.
    virtual ~WebViewNative() = default;

    virtual void SetStartScript(const std::string& _script) = 0;
    virtual void LoadUrl(const std::string& _url) = 0;
    virtual void LoadHtml(const std::string& _html, const std::string& _baseUrl) = 0;
    virtual void Reload() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void StopLoading() = 0;
    virtual std::string GetUrl() const = 0;
    virtual bool IsLoading() const = 0;
    // The script's result as text (empty for none or an error), waiting at most _seconds.
    virtual std::string EvaluateScript(const std::string& _script, double _seconds) = 0;
    virtual void RunScript(const std::string& _script) = 0;
    // Screen position and size in pixels.
    virtual void Place(int _x, int _y, int _width, int _height) = 0;
    // 0 takes the window off the screen.
    virtual void SetOpacity(double _alpha) = 0;
    virtual bool IsShown() const = 0;
    virtual void BringToFront() = 0;
};

struct WebViewModule
{
    // Null with the reason when there is no display. _handlerName names the bridge's handler.
    WebViewNative* (*create)(bool _transparentBackground, const char* _handlerName, WebViewNative::Events* _events,
                             std::string& _error);
    void (*setClipboardText)(const std::string& _text);
};

inline constexpr const char* kWebViewModuleFile = "libkelvane_webview.so";
inline constexpr const char* kWebViewModuleEntry = "KelvaneWebViewModule";

} // namespace Kelvane::Platform
