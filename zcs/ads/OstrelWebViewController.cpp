/*
 * Runs one ad page in its web view window from load to hide. load and loadHTML set the bridge
 * origin and the start script before they navigate, and the page answers through the listener
 * callbacks, which keep m_loaded and tell the delegate. An inline page is moved and faded here; a
 * full-screen one goes through AdsUtils and comes back in viewDidAppear and viewDidDisappear. Both
 * ways share m_visibilityChangeExpected, raised when a change is asked for and lowered when it is
 * reported. The rich-media standard has to be set before a load, because the start script is built
 * from it.
 */
#include "zcs/ads/OstrelWebViewController.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/WebViewBridgeScripts.h"
#include "zcs/ads/WebViewPageVideo.h"
#include "zcs/core/Platform.h"

#include <algorithm>
#include <cmath>

namespace zcs::ads {

namespace {

using Kelvane::Platform::RunLoop;
using Kelvane::Platform::WebViewWindow;

const char kWebViewTag[] = "Ads/WebView";
// Points per pixel are one on the desktop.
constexpr double kScreenScale = 1.0;
constexpr double kSlideSeconds = 0.7;
constexpr double kFadeSeconds = 0.3;
constexpr double kCloseFadeSeconds = 0.1;
constexpr double kCloseSizePhone = 50.0;
constexpr double kCloseSizePad = 60.0;
// A page loaded from text without a base gets an address of its own: the bridge needs an
// origin, and the reserved top-level domain never resolves, so relative references load nothing.
const char kInlineBase[] = "https://ads.invalid/";

// The page's own calls that are not a standard's commands.
const char kTapCommand[] = "kelvane-tap";
const char kCloseCommand[] = "kelvane-close";

WebViewWindow::Rect screenFrame()
{
    return {0.0, 0.0, std::max(Platform::getScreenWidth(), 1) / kScreenScale,
            std::max(Platform::getScreenHeight(), 1) / kScreenScale};
}

} // namespace

OstrelWebViewController::OstrelWebViewController(OstrelWebViewControllerDelegate* _delegate, bool _isNewsFeed)
    : pf::WebViewListener(nullptr), m_delegate(_delegate), m_controller(screenFrame(), true), m_newsFeedEngine(_isNewsFeed)
{
    m_frame = screenFrame();
    m_controller.setWebViewObserver(this);
}

std::unique_ptr<OstrelWebViewController> OstrelWebViewController::createEndCard(OstrelWebViewControllerDelegate* _delegate)
{
    auto controller = std::make_unique<OstrelWebViewController>(_delegate, false);
    controller->m_isEndCard = true;
    return controller;
}

OstrelWebViewController::~OstrelWebViewController()
{
    destroyBridge();
    // The timer callbacks capture this, so one left running would call into a destroyed
    // controller.
    stopTimer(m_closeButtonTimer);
    stopTimer(m_hideTimer);
    stopTimer(m_inlineTransition);
    m_controller.setWebViewObserver(nullptr);
    if (isPresented())
        AdsUtils::dismissViewController(this, false);
    setPage(nullptr);
}

// getPage() is null until the first call that finds a window. That call alone places the window
// and makes it transparent, so later calls leave a running fade or slide alone.
WebViewWindow* OstrelWebViewController::webView()
{
    WebViewWindow* view = m_controller.webView();
    if (view != nullptr && getPage() == nullptr) {
        setPage(view);
        view->SetFrame(m_frame);
        view->SetAlpha(0.0);
    }
    return view;
}

void OstrelWebViewController::setUIProperties(const std::string& _json)
{
    m_animation = kSlide;
    m_closeButtonTimeoutSeconds = 0.0;
    m_closable = true;
    m_hideTimeoutSeconds = 0.0;
    if (_json.empty())
        return;
    try {
        const util::JSON properties = util::JSON::parse(_json);
        if (const util::JSON* animation = properties.find("animation")) {
            const std::string& name = animation->asString();
            m_animation = name == "fade" ? kFade : name == "fade-in" ? kFadeIn : name == "none" ? kNoAnimation : kSlide;
        }
        // Fractions are dropped: 5.9 gives 5 seconds, and 0.9 gives 0, which means no wait.
        if (const util::JSON* seconds = properties.find("minViewTimeSeconds"))
            m_closeButtonTimeoutSeconds = std::trunc(seconds->asNumber().d);
        if (const util::JSON* closable = properties.find("userClosable"))
            m_closable = closable->asBool();
        if (const util::JSON* scrollable = properties.find("scrollable"))
            setScrollable(scrollable->asBool());
        if (const util::JSON* seconds = properties.find("autoHideSeconds"))
            m_hideTimeoutSeconds = std::trunc(seconds->asNumber().d);
    } catch (const std::exception& _error) {
        TARNEL_LOG(kWebViewTag, lang::log::Error, "Failed to read properties: %s", _error.what());
    }
}

void OstrelWebViewController::setRichMediaStandard(const std::string& _standard)
{
    m_rms = _standard == "mraid" ? kMraid : _standard == "zumel" ? kZumel : kNoStandard;
}

void OstrelWebViewController::setScrollable(bool _scrollable)
{
    m_scrollable = _scrollable;
    if (m_loaded)
        executeJavaScript(scrollableScript(_scrollable), false);
}

void OstrelWebViewController::setRect(int32_t _x, int32_t _y, int32_t _w, int32_t _h)
{
    m_fullScreen = false;
    m_closable = false;
    // The left and top edges round down and the right and bottom edges round up, so the frame
    // covers the whole pixel rectangle. With a scale of 2, x 5 and width 10 would give left 2,
    // right 8 and width 6.
    const double left = std::floor(_x / kScreenScale);
    const double top = std::floor(_y / kScreenScale);
    m_frame = {left, top, std::ceil((_x + _w) / kScreenScale) - left, std::ceil((_y + _h) / kScreenScale) - top};
    doLayout();
}

void OstrelWebViewController::setScale(float _scale)
{
    m_scale = _scale / kScreenScale;
    if (m_loaded)
        executeJavaScript(scaleScript(m_scale), false);
}

void OstrelWebViewController::load(const std::string& _url)
{
    WebViewWindow* view = webView();
    if (view == nullptr)
        return;
    // Lowered so that the finish of this load reaches the delegate; didFinishLoad skips the report
    // while it is set.
    m_loaded = false;
    const std::optional<std::string> address = AdsUtils::stringToURL(_url);
    if (!address) {
        if (m_delegate != nullptr)
            m_delegate->onWebViewPageLoaded(false);
        return;
    }
    view->SetBridgeOrigin(WebViewWindow::OriginOf(*address));
    injectBindings();
    view->LoadUrl(*address);
}

void OstrelWebViewController::loadHTML(const std::string& _html, const std::string& _baseUrl)
{
    WebViewWindow* view = webView();
    if (view == nullptr)
        return;
    m_loaded = false;
    const std::string base = _baseUrl.empty() ? std::string(kInlineBase) : _baseUrl;
    view->SetBridgeOrigin(WebViewWindow::OriginOf(base));
    injectBindings();
    view->LoadHtml(_html, base);
}

// m_loaded stays as it was, so after reloading a loaded page didFinishLoad sends the settings
// again but makes no second report.
void OstrelWebViewController::reload()
{
    m_controller.reload();
}

void OstrelWebViewController::injectBindings()
{
    // Both callers have already found a window, so it is not tested for null here.
    WebViewWindow* view = webView();
    std::string script = transportScript(view->GetBridgeToken(), kTapCommand, kCloseCommand);
    if (m_rms == kZumel)
        script += publisherBridgeScript();
    else if (m_rms == kMraid)
        script += mraidContainerScript();
    view->SetStartScript(script);
}

// The async form queues the text with a zero timeout, so it runs after the page's current script
// has returned: "go()" is sent as "function HiveletAsyncExec() {go()};
// setTimeout(HiveletAsyncExec, 0);". Such a text must not end in a line comment, which would
// swallow the closing brace.
void OstrelWebViewController::executeJavaScript(const std::string& _script, bool _async)
{
    WebViewWindow* view = webView();
    if (view == nullptr)
        return;
    view->RunScript(_async ? "function HiveletAsyncExec() {" + _script + "}; setTimeout(HiveletAsyncExec, 0);" : _script);
}

// A full-screen page counts as visible only while neither another controller nor its own video
// covers it. An inline page still counts during its hide animation, because dismissAnimated lowers
// m_inlineShown only at the end.
bool OstrelWebViewController::isVisible() const
{
    if (m_fullScreen)
        return isPresented() && getPresentedViewController() == nullptr && m_pageVideo == nullptr;
    return m_inlineShown;
}

void OstrelWebViewController::present()
{
    WebViewWindow* view = webView();
    if (view == nullptr) {
        TARNEL_LOG(kWebViewTag, lang::log::Error, "No web view to present");
        return;
    }
    m_dismissWhenVisible = false;
    // The second test catches a full-screen page that is presented but covered, which isVisible()
    // alone would let be presented twice.
    if (isVisible() || (m_fullScreen && isPresented()))
        return;
    m_visibilityChangeExpected = true;
    if (m_fullScreen) {
        view->SetFrame(m_frame);
        // A refused presentation brings no viewDidAppear to lower the flag. Left raised, it would
        // keep dismissAnimated from reporting a page that never came up as hidden.
        if (!AdsUtils::presentViewController(this, true))
            m_visibilityChangeExpected = false;
        return;
    }
    stopTimer(m_inlineTransition);
    m_inlineShown = true;
    switch (m_animation) {
    case kSlide:
        view->SetFrame({m_frame.x, -m_frame.height, m_frame.width, m_frame.height});
        view->SetAlpha(1.0);
        view->SetFrame(m_frame, kSlideSeconds);
        break;
    case kFade:
    case kFadeIn:
        view->SetFrame(m_frame);
        view->SetAlpha(0.0);
        view->SetAlpha(1.0, kFadeSeconds);
        break;
    default:
        view->SetFrame(m_frame);
        view->SetAlpha(1.0);
        break;
    }
    view->BringToFront();
    // An inline page has no presentation to call these. willAppear comes first because it needs
    // the change still expected, and viewDidAppear ends that.
    willAppear();
    viewDidAppear();
}

void OstrelWebViewController::dismissAnimated(bool _animated)
{
    // There are three cases for a page that is not visible. If it is covered, the dismissal waits
    // for viewDidAppear. If no change is under way, the delegate is told at once that it is
    // hidden. If one is under way, nothing is done.
    if (!isVisible()) {
        if (m_fullScreen && (getPresentedViewController() != nullptr || m_pageVideo != nullptr))
            m_dismissWhenVisible = true;
        else if (!m_visibilityChangeExpected && m_delegate != nullptr)
            m_delegate->onWebViewHidden();
        return;
    }
    m_visibilityChangeExpected = true;
    if (m_fullScreen) {
        stopTimer(m_closeButtonTimer);
        AdsUtils::dismissViewController(this, _animated && !m_isEndCard);
        return;
    }
    WebViewWindow* view = webView();
    stopTimer(m_closeButtonTimer);
    // The page's video ends with the page, so none of its ends or clicks come after the hide.
    releasePageVideo();
    // Ends a hide, at once or from the transition timer. m_inlineShown falls before
    // viewDidDisappear, so a delegate that asks isVisible() in onWebViewHidden gets false. The
    // frame is put back because the slide has moved the window.
    const auto removed = [this] {
        m_inlineTransition = 0;
        m_inlineShown = false;
        webView()->SetAlpha(0.0);
        webView()->SetFrame(m_frame);
        viewDidDisappear();
    };
    // Only fade and slide have an animated way out; a page shown with fade-in goes at once in the
    // last branch.
    if (_animated && m_animation == kFade) {
        view->SetAlpha(0.0, kFadeSeconds);
        m_inlineTransition = RunLoop::Main().AddTimer(kFadeSeconds, false, removed);
    } else if (_animated && m_animation == kSlide) {
        view->SetFrame({m_frame.x, -m_frame.height, m_frame.width, m_frame.height}, kSlideSeconds);
        m_inlineTransition = RunLoop::Main().AddTimer(kSlideSeconds, false, removed);
    } else {
        removed();
    }
}

// Takes an inline page away without a report to the page or the delegate. A hide animation under
// way is cut short, and its report with it.
void OstrelWebViewController::removeViewFromSuperview()
{
    if (m_fullScreen || !m_inlineShown)
        return;
    stopTimer(m_inlineTransition);
    m_inlineShown = false;
    webView()->SetAlpha(0.0);
}

void OstrelWebViewController::doLayout()
{
    if (WebViewWindow* view = m_controller.webView(); view != nullptr && getPage() != nullptr)
        view->SetFrame(m_frame);
    layoutCloseButton();
    if (m_rms == kMraid)
        mraidSendPosition();
}

void OstrelWebViewController::layoutCloseButton()
{
    if (!m_closeButton.created)
        return;
    const double size = AdsUtils::interfaceIdiomIsIpad() ? kCloseSizePad : kCloseSizePhone;
    const double maxX = m_frame.width;
    const double maxY = m_frame.height;
    m_closeButton.size = size;
    // Centring wins over the right or bottom edge, and with none of these bits the button lies at
    // 0, so left and top need no test. In a frame 400 wide a button of 50 gets x 175 centred and
    // 350 on the right.
    m_closeButton.x = (m_closeGravity & kCentreX) ? (maxX - size) / 2 : (m_closeGravity & kRight) ? maxX - size : 0.0;
    m_closeButton.y = (m_closeGravity & kCentreY) ? (maxY - size) / 2 : (m_closeGravity & kBottom) ? maxY - size : 0.0;
    if (m_closeButton.shown)
        drawCloseButton(0.0);
}

void OstrelWebViewController::showCloseButtonAnimated(bool _animated)
{
    m_closeButton.created = true;
    m_closeButton.invisible = m_rms == kMraid && m_mraid.customClose;
    const bool wasShown = m_closeButton.shown;
    m_closeButton.shown = true;
    layoutCloseButton();
    if (!wasShown)
        drawCloseButton(_animated ? kCloseFadeSeconds : 0.0);
}

void OstrelWebViewController::removeCloseButton()
{
    m_closeButton = CloseButton{};
    if (m_loaded)
        executeJavaScript(closeButtonScript(false, false, 0, 0, 0, 0), false);
}

void OstrelWebViewController::drawCloseButton(double _fadeSeconds)
{
    if (m_loaded)
        executeJavaScript(closeButtonScript(true, m_closeButton.invisible, m_closeButton.x, m_closeButton.y,
                                            m_closeButton.size, _fadeSeconds),
                          false);
}

void OstrelWebViewController::willAppear()
{
    doLayout();
    // A full-screen page that reappears after being covered has no change expected, so it gets its
    // layout but no timers.
    if (!m_visibilityChangeExpected)
        return;
    // A button already shown or a countdown already running is left alone. A minimum of 5 seconds
    // fades the button in after 5 seconds; 0 shows it at once.
    if (m_fullScreen && m_closable && !m_closeButton.shown && m_closeButtonTimer == 0) {
        if (m_closeButtonTimeoutSeconds > 0.0)
            m_closeButtonTimer = RunLoop::Main().AddTimer(m_closeButtonTimeoutSeconds, false, [this] {
                m_closeButtonTimer = 0;
                showCloseButtonAnimated(true);
            });
        else
            showCloseButtonAnimated(false);
    }
    if (m_fullScreen && m_hideTimeoutSeconds > 0.0) {
        stopTimer(m_hideTimer);
        m_hideTimer = RunLoop::Main().AddTimer(m_hideTimeoutSeconds, false, [this] {
            m_hideTimer = 0;
            dismissAnimated(true);
        });
    }
}

void OstrelWebViewController::viewDidAppear()
{
    if (m_fullScreen)
        willAppear();
    // A waiting dismissal goes first, so the page is hidden without being told that it is visible.
    if (m_dismissWhenVisible) {
        m_dismissWhenVisible = false;
        dismissAnimated(true);
    } else if (m_visibilityChangeExpected) {
        m_visibilityChangeExpected = false;
        onVisibilityReport(true);
    }
}

void OstrelWebViewController::viewDidDisappear()
{
    stopTimer(m_closeButtonTimer);
    stopTimer(m_hideTimer);
    // Without an expected change the page is only covered: the timers stop, but nobody is told.
    // The delegate is called last, so nothing here touches the controller after that call.
    if (!m_visibilityChangeExpected)
        return;
    m_visibilityChangeExpected = false;
    onVisibilityReport(false);
    if (m_delegate != nullptr)
        m_delegate->onWebViewHidden();
}

void OstrelWebViewController::onPageTapped()
{
    // The countdown ends rather than starting over; willAppear begins another at the next showing.
    stopTimer(m_hideTimer);
}

void OstrelWebViewController::onCloseClicked()
{
    if (m_rms == kMraid && m_mraid.state == kMraidExpanded)
        mraidCollapse();
    else
        dismissAnimated(true);
}

void OstrelWebViewController::stopTimer(RunLoop::TimerId& _timer)
{
    if (_timer != 0)
        RunLoop::Main().CancelTimer(_timer);
    _timer = 0;
}

// The settings are sent at each finish, reloads included, because a new document does not carry
// over what earlier scripts did.
void OstrelWebViewController::didFinishLoad()
{
    if (m_rms == kMraid)
        mraidPageLoaded();
    if (!m_scrollable)
        executeJavaScript(scrollableScript(false), false);
    if (m_scale != 1.0)
        executeJavaScript(scaleScript(m_scale), false);
    if (m_closeButton.shown)
        drawCloseButton(0.0);
    if (m_loaded)
        return;
    // drawCloseButton needs m_loaded set. On a first finish the draw above therefore does nothing
    // and the next one counts; on a later finish only the one above is reached.
    m_loaded = true;
    if (m_closeButton.shown)
        drawCloseButton(0.0);
    if (m_delegate != nullptr)
        m_delegate->onWebViewPageLoaded(true);
}

void OstrelWebViewController::onPageLoaded(bool _success, const std::string&, pf::WebView*)
{
    WebViewWindow* view = webView();
    if (_success) {
        // The page controller reports a cancelled load as loaded too; a load still running is
        // the one that cancelled it.
        if (!view->IsLoading())
            didFinishLoad();
        return;
    }
    TARNEL_LOG(kWebViewTag, lang::log::Warning, "webView didFailLoadOrNavigation: %s", view->GetUrl().c_str());
    if (!m_loaded && m_delegate != nullptr)
        m_delegate->onWebViewPageLoaded(false);
}

int32_t OstrelWebViewController::shouldLoadUrl(const std::string& _url, pf::WebView*)
{
    if (m_delegate != nullptr)
        m_delegate->onWebViewLinkClicked(_url);
    return BLOCK;
}

void OstrelWebViewController::onScriptMessage(const std::string& _message, pf::WebView*)
{
    // The controller's own two commands are matched before the standard's, so tap and close work
    // on a page without a standard too.
    if (_message == kTapCommand)
        onPageTapped();
    else if (_message == kCloseCommand)
        onCloseClicked();
    else if (m_rms != kNoStandard)
        handleCommand(_message);
    else
        TARNEL_LOG(kWebViewTag, lang::log::Warning, "Command from a page without a standard ignored");
}

void OstrelWebViewController::onVisibilityReport(bool _visible)
{
    if (m_rms == kZumel)
        executeJavaScript(std::string("if (typeof Zumel.Platform.WebView.onVisibilityChanged === 'function')"
                                      "{Zumel.Platform.WebView.onVisibilityChanged(")
                              + (_visible ? "true" : "false") + ");}",
                          false);
    else if (m_rms == kMraid)
        mraidSendViewable(_visible);
}

} // namespace zcs::ads
