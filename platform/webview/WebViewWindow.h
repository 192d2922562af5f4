#pragma once

#include <memory>
#include <string>

namespace Kelvane::Platform {

// The embedded web view: a WebKitGTK view in an undecorated window of its own over the game's
// window, its GTK events run by a pump on the main run loop. WebKitGTK lives in a module loaded
// when the first view opens. A new view is invisible (alpha 0).
// Pages reach the native side through one script message handler, "kelvane", and only while the
// page that posts is of the origin the caller allowed (SetBridgeOrigin). Main thread only.
class WebViewWindow
{
public:
    struct Rect
    {
        double x;
        double y;
        double width;
        double height;
    };
    // Navigation types, as the system's web views number them.
    enum NavigationType
    {
        kLinkClicked = 0,
        kFormSubmitted = 1,
        kBackForward = 2,
        kReload = 3,
        kFormResubmitted = 4,
        kOther = 5,
    };
    // The URL-loading domain's code of a cancelled load.
    static constexpr int kCancelledError = -999;

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void DidFinishLoad() = 0;
        // _code is kCancelledError for a cancelled load.
        virtual void DidFailLoad(int _code, const std::string& _description) = 0;
        // Whether a navigation may go ahead.
        virtual bool ShouldStartLoad(const std::string& _url, int _navigationType) = 0;
        // A text the page posted to the handler.
        virtual void DidReceiveScriptMessage(const std::string& _text) = 0;
    };

    // Null with the reason when GTK has no display to open a window on or the module cannot load.
    static std::unique_ptr<WebViewWindow> Create(const Rect& _frame, bool _transparentBackground, std::string& _error);
    ~WebViewWindow();
    WebViewWindow(const WebViewWindow&) = delete;
    WebViewWindow& operator=(const WebViewWindow&) = delete;

    void SetDelegate(Delegate* _delegate) { m_delegate = _delegate; }
    // "scheme://host[:port]" of the pages whose messages are taken; empty takes none.
    void SetBridgeOrigin(const std::string& _origin) { m_bridgeOrigin = _origin; }
    // The name of the page's message handler, and the secret each message must begin with, so a
    // frame of another origin inside the page cannot post as the page.
    static const char* BridgeHandlerName() { return "kelvane"; }
    const std::string& GetBridgeToken() const { return m_bridgeToken; }
    // The page's "scheme://host[:port]"; empty when it has none.
    static std::string OriginOf(const std::string& _url);

    // A script run in the top frame of every page loaded from now on, before the page's own
    // scripts; empty runs none.
    void SetStartScript(const std::string& _script);

    void LoadUrl(const std::string& _url);
    void LoadHtml(const std::string& _html, const std::string& _baseUrl);
    void Reload();
    bool CanGoBack() const;
    bool CanGoForward() const;
    void GoBack();
    void GoForward();
    void StopLoading();
    std::string GetUrl() const;
    bool IsLoading() const;

    // Runs a script in the page and waits for its result as text (empty for none or an error),
    // running GTK's events meanwhile, for at most five seconds.
    std::string EvaluateScript(const std::string& _script);
    // Runs a script in the page without waiting.
    void RunScript(const std::string& _script);

    // Frame in points; animated over _seconds on the run loop's clock when above 0.
    void SetFrame(const Rect& _frame, double _seconds = 0.0);
    Rect GetFrame() const { return m_frame; }
    // 0 hides the window; animated like the frame.
    void SetAlpha(double _alpha, double _seconds = 0.0);
    double GetAlpha() const { return m_alpha; }
    bool IsShown() const;
    // Raises the view over the other windows; the keyboard focus stays where it is.
    void BringToFront();

    // Puts the text on the desktop's clipboard.
    static void SetClipboardText(const std::string& _text);

    // Runs every pending GTK event (the run loop's pump does this each frame).
    static void PumpEvents();

private:
    // The module's view and the events it reports back.
    struct Native;
    // One animated property: where it started, where it goes, over which time on the run loop.
    template <class T>
    struct Animation
    {
        bool running = false;
        double start = 0.0;
        double seconds = 0.0;
        T from{};
        T to{};
    };
    explicit WebViewWindow(std::unique_ptr<Native> _native);
    // Moves the running animations to the run loop's time.
    void Step();
    void ApplyFrame();
    void ApplyAlpha();
    void OnLoadFinished();
    void OnLoadFailed(bool _cancelled, int _code, const std::string& _message);
    bool OnNavigation(const std::string& _url, int _type);
    void OnScriptMessage(const std::string& _text);

    std::unique_ptr<Native> m_native;
    Delegate* m_delegate = nullptr;
    std::string m_bridgeOrigin;
    Rect m_frame{};
    double m_alpha = 0.0;
    Animation<double> m_fade;
    Animation<Rect> m_move;
    std::string m_bridgeToken;
    int m_pump = 0;
    bool m_failed = false; // the load in progress failed: its finish is not reported again
};

} // namespace Kelvane::Platform
