#pragma once
#include "platform/services/RunLoop.h"
#include "platform/webview/WebViewWindow.h"
#include "tarnel/modules/pf/webview/QWWebViewController.h"
#include "tarnel/modules/pf/webview/WebViewListener.h"
#include "zcs/ads/ViewController.h"

#include <map>
#include <memory>
#include <string>

namespace zcs::ads {

// What an ad page tells its owner.
class OstrelWebViewControllerDelegate {
public:
    virtual ~OstrelWebViewControllerDelegate() = default;
    virtual void onWebViewPageLoaded(bool _ok) = 0;
    virtual void onWebViewLinkClicked(const std::string& _url) = 0;
    virtual void onZumelTrackEvent(const std::string& _type, const std::string& _eventId) = 0;
    virtual void onVideoEnded(const std::string& _videoId, float _percentCompleted) = 0;
    virtual void onVideoStarted() = 0;
    virtual void onOpenAppStore(const std::string& _storeId) = 0;
    virtual void onWebViewExpanded() = 0;
    virtual void onWebViewCollapsed() = 0;
    virtual void onWebViewHidden() = 0;
};

// An ad page (rich media, news feed, video end card) in a web view window of its own over the
// game: full screen as a presented controller, or inline at a position after setRect. It shows a
// close button after the page's minimum viewing time, closes itself after an idle time, reports
// link taps instead of following them and gives the page the script bridge of its rich-media
// standard, which reaches the native side only through the window's page bridge from the origin
// loaded here. The window and its interception are a pf::QWWebViewController's. The delegate is
// not owned. Timers run on the main run loop; main thread only.
class OstrelWebViewController : public ViewController, private pf::WebViewListener {
public:
    enum Animation : int32_t { kSlide = 0, kFade = 1, kFadeIn = 2, kNoAnimation = 3 };
    enum Standard : int32_t { kNoStandard = 0, kZumel = 1, kMraid = 2 };
    enum MraidState : int32_t { kMraidLoading = 0, kMraidDefault = 1, kMraidExpanded = 2, kMraidResized = 3, kMraidHidden = 4 };
    // Close-button gravity bits.
    enum Gravity : int32_t { kTop = 1, kBottom = 2, kRight = 4, kLeft = 8, kCentreX = 16, kCentreY = 32 };
    // The close button: drawn by the controller inside the page's top layer, in points.
    struct CloseButton {
        bool created = false;
        bool shown = false;
        bool invisible = false; // tappable but without images
        double x = 0.0;
        double y = 0.0;
        double size = 0.0;
    };

    // _isNewsFeed chooses the second engine configuration (see usesNewsFeedEngine).
    OstrelWebViewController(OstrelWebViewControllerDelegate* _delegate, bool _isNewsFeed);
    // A video end card: a full-screen page dismissed without animation.
    static std::unique_ptr<OstrelWebViewController> createEndCard(OstrelWebViewControllerDelegate* _delegate);
    ~OstrelWebViewController() override;

    void setDelegate(OstrelWebViewControllerDelegate* _delegate) { m_delegate = _delegate; }
    // JSON: "animation", "minViewTimeSeconds", "userClosable", "scrollable", "autoHideSeconds".
    // Every call starts from the defaults; a bad text keeps what was read before the fault.
    void setUIProperties(const std::string& _json);
    // "mraid", "zumel" or anything else for none.
    void setRichMediaStandard(const std::string& _standard);
    // Pixels; makes the page inline and not closable from then on.
    void setRect(int32_t _x, int32_t _y, int32_t _w, int32_t _h);
    void setScale(float _scale);
    void load(const std::string& _url);
    // An empty base loads the page under an address of its own that nothing resolves.
    void loadHTML(const std::string& _html, const std::string& _baseUrl = std::string());
    void reload();
    void present();
    void dismissAnimated(bool _animated);
    void removeViewFromSuperview();
    void executeJavaScript(const std::string& _script, bool _async);

    // The web view window; null without a display.
    Kelvane::Platform::WebViewWindow* webView();
    bool isFullScreen() const { return m_fullScreen; }
    bool isClosable() const { return m_closable; }
    bool isVisible() const;
    bool isLoaded() const { return m_loaded; }
    bool usesNewsFeedEngine() const { return m_newsFeedEngine; }
    int32_t richMediaStandard() const { return m_rms; }
    int32_t animation() const { return m_animation; }
    bool isScrollable() const { return m_scrollable; }
    double closeButtonTimeoutSeconds() const { return m_closeButtonTimeoutSeconds; }
    double hideTimeoutSeconds() const { return m_hideTimeoutSeconds; }
    const CloseButton& closeButton() const { return m_closeButton; }
    bool hasHideTimer() const { return m_hideTimer != 0; }
    int32_t mraidState() const { return m_mraid.state; }
    bool mraidCustomClose() const { return m_mraid.customClose; }
    // The second page of a two-part expand, while it is up; null otherwise.
    OstrelWebViewController* mraidSecondPart() const { return m_mraid.second.get(); }
    const Kelvane::Platform::WebViewWindow::Rect& frame() const { return m_frame; }
    int32_t closeGravity() const { return m_closeGravity; }

    // The page's own calls, as the page bridge brings them: a tap anywhere on the page, a tap on
    // the close button, and one command text (after "js-call:").
    void onPageTapped();
    void onCloseClicked();
    void handleCommand(const std::string& _command);
    // Whether a video the page asked for is playing (over the page, which is hidden meanwhile).
    bool isPlayingPageVideo() const { return m_pageVideo != nullptr; }

protected:
    void viewDidAppear() override;
    void viewDidDisappear() override;

private:
    // pf::WebViewListener
    void onPageLoaded(bool _success, const std::string& _title, pf::WebView* _webView) override;
    int32_t shouldLoadUrl(const std::string& _url, pf::WebView* _webView) override;
    void onScriptMessage(const std::string& _message, pf::WebView* _webView) override;

    // The scripts every page gets first: the transport to the page bridge, the close button and
    // the tap report, then the standard's bridge.
    void injectBindings();
    void setScrollable(bool _scrollable);
    void doLayout();
    void layoutCloseButton();
    void showCloseButtonAnimated(bool _animated);
    void removeCloseButton();
    void drawCloseButton(double _fadeSeconds);
    void willAppear();
    void onVisibilityReport(bool _visible);
    void stopTimer(Kelvane::Platform::RunLoop::TimerId& _timer);
    void didFinishLoad();

    // The standards' commands and the MRAID state machine.
    void handleZumelCommand(const std::string& _command);
    void handleMraidCommand(const std::string& _command);
    void mraidFireChangeEvent(const std::string& _json);
    void mraidSetState(int32_t _state);
    void mraidSendPosition();
    void mraidSendViewable(bool _viewable);
    void mraidPageLoaded();
    void mraidClose();
    void mraidCollapse();
    void mraidExpand(const std::string& _url, bool _customClose);
    void mraidLoadSecondPart(const std::string& _url, OstrelWebViewController* _first, bool _customClose);
    void mraidSecondPartClosed();
    void mraidResize(const std::map<std::string, std::string>& _arguments);
    // Dismisses a second page this one opened, without animation, and ends the page's video.
    void destroyBridge();
    // The page's video: arguments url, id, link and linkId; its start, end and link button.
    void playPageVideo(const std::map<std::string, std::string>& _arguments);
    void pageVideoStarted();
    void pageVideoEnded(float _percent);
    void pageVideoLinkClicked();
    // Forgets the page's video: it reports nothing more and goes once the report it may be
    // inside returns.
    void releasePageVideo();

    OstrelWebViewControllerDelegate* m_delegate;
    pf::QWWebViewController m_controller;
    CloseButton m_closeButton;
    bool m_newsFeedEngine;
    bool m_loaded = false;
    bool m_fullScreen = true;
    bool m_visibilityChangeExpected = false;
    bool m_dismissWhenVisible = false;
    bool m_isEndCard = false;
    bool m_closable = true;
    bool m_scrollable = false;
    bool m_inlineShown = false;
    double m_closeButtonTimeoutSeconds = 0.0;
    Kelvane::Platform::RunLoop::TimerId m_closeButtonTimer = 0;
    double m_hideTimeoutSeconds = 0.0;
    Kelvane::Platform::RunLoop::TimerId m_hideTimer = 0;
    Kelvane::Platform::RunLoop::TimerId m_inlineTransition = 0;
    int32_t m_rms = kNoStandard;
    int32_t m_animation = kSlide;
    int32_t m_closeGravity = kTop | kRight;
    Kelvane::Platform::WebViewWindow::Rect m_frame{};
    double m_scale = 1.0;
    class PageVideo;
    std::unique_ptr<PageVideo> m_pageVideo;
    std::string _zumelVideoId;
    std::string _zumelVideoLink;
    std::string _zumelVideoLinkId;
    struct Mraid {
        int32_t state = kMraidLoading;
        bool customClose = false;
        bool secondPart = false;
        // The frame before an expand or resize, restored on collapse.
        Kelvane::Platform::WebViewWindow::Rect frame{};
        std::unique_ptr<OstrelWebViewController> second; // in the first part
        OstrelWebViewController* first = nullptr;         // in the second part, not owned
    } m_mraid;
};

} // namespace zcs::ads
