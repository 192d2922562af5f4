#pragma once
#include "platform/services/RunLoop.h"
#include "platform/webview/WebViewWindow.h"
#include "zcs/ads/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zcs::ads {

// The small browser an ad's link opens in: a full-screen page under a black tool bar (close,
// reload, back, forward, a busy indicator and a menu to open the page outside the game or copy
// its link). The tool bar is a page of our own in a window of its own above the browsed page, so
// nothing the browsed page does reaches it. Only http(s) pages load; any other address the page
// asks for is refused. onHidden runs each time the browser has gone. Main thread only.
class OstrelBrowserController : public ViewController {
public:
    using Rect = Kelvane::Platform::WebViewWindow::Rect;
    static constexpr double kToolbarHeight = 44.0;
    // The fade of the browser's arrival and departure.
    static constexpr double kTransitionSeconds = 0.3;
    // The tool bar's layout: its buttons and busy indicator, in points.
    struct Toolbar {
        Rect bar{}, close{}, refresh{}, back{}, forward{}, action{}, spinner{};
        bool backEnabled = false;
        bool forwardEnabled = false;
        bool spinning = false;
    };

    explicit OstrelBrowserController(std::function<void()> _onHidden);
    ~OstrelBrowserController() override;

    // A text without a scheme loads behind "http://"; the menu's actions use the text as given.
    void load(const std::string& _text);
    void present();
    void dismiss();

    // The tool bar's and the menu's buttons.
    void closeTapped() { dismiss(); }
    void refreshTapped();
    void backTapped();
    void fwdTapped();
    void actionTapped();
    // The menu's choice: 0 opens the link outside the game, 1 copies it, anything else cancels.
    void actionSheetClicked(int32_t _index);
    void errorAlertDismissed();

    const std::string& url() const { return _url; }
    const Toolbar& toolbar() const { return m_toolbar; }
    int32_t pendingLoads() const { return _pendingLoads; }
    // The menu's buttons while it is up, else none; the error alert's text while it is up.
    const std::vector<std::string>& actionSheet() const { return m_actionSheet; }
    const std::string& errorAlert() const { return m_errorAlert; }
    bool isTransitioning() const { return _isBeingPresentedOrDismissed; }
    Kelvane::Platform::WebViewWindow* webView() const { return _webView.get(); }
    Kelvane::Platform::WebViewWindow* toolbarView() const { return _toolbar.get(); }

    // The browsed page's calls.
    void didStartLoad();
    void didFinishLoad();
    // _code: the engine's error code, WebViewWindow::kCancelledError for a cancelled load.
    void didFailLoad(int _code, const std::string& _description);
    bool shouldStartLoad(const std::string& _url);

protected:
    void viewDidAppear() override;
    void viewDidDisappear() override;

private:
    class PageDelegate;
    class ToolbarDelegate;

    void viewDidLoad();
    void doLayout();
    void updateToolbar();
    void drawToolbar();
    void transitionEnded(bool _appeared);
    void onToolbarCommand(const std::string& _command);

    std::function<void()> _onHidden;
    std::unique_ptr<PageDelegate> m_pageDelegate;
    std::unique_ptr<ToolbarDelegate> m_toolbarDelegate;
    std::unique_ptr<Kelvane::Platform::WebViewWindow> _webView;
    std::unique_ptr<Kelvane::Platform::WebViewWindow> _toolbar;
    Toolbar m_toolbar;
    std::vector<std::string> m_actionSheet;
    std::string m_errorAlert;
    std::string _url;
    int32_t _pendingLoads = 0;
    bool _isBeingPresentedOrDismissed = false;
    bool _dismissWhenVisible = false;
    Kelvane::Platform::RunLoop::TimerId m_transition = 0;
};

// The portable face of the browser.
class EmbeddedBrowser {
public:
    explicit EmbeddedBrowser(std::function<void()> _onHidden);
    virtual ~EmbeddedBrowser();
    void load(const std::string& _url);
    void present();
    OstrelBrowserController& controller() { return *m_controller; }

private:
    std::unique_ptr<OstrelBrowserController> m_controller;
};

} // namespace zcs::ads
