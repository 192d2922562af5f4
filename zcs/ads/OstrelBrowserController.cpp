/*
 * Shows web pages in a window with a tool bar above it, the bar being a second window with a small
 * built-in page. load turns the text into an http(s) address; present builds the bar, lays out
 * both windows and asks AdsUtils to put them up, and a timer marks the end of each fade. Clicks in
 * the bar arrive as text commands in onToolbarCommand, page events through PageDelegate, and both
 * change state that drawToolbar sends to the bar's script. Without a web view the controller
 * presents nothing.
 */
#include "zcs/ads/OstrelBrowserController.h"

#include "platform/services/PercentEncoding.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/pf/Launcher.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/ViewUtils.h"
#include "zcs/ads/WebViewBridgeScripts.h"
#include "zcs/core/Platform.h"

#include <algorithm>
#include <cctype>

namespace zcs::ads {

namespace {

using Kelvane::Platform::RunLoop;
using Kelvane::Platform::WebViewWindow;

const char kBrowserTag[] = "Ads/Browser";
// The tool bar's page has an address of its own that nothing resolves, the only origin its
// commands are taken from.
const char kToolbarBase[] = "https://ads.invalid/toolbar";
const char kCommandPrefix[] = "js-call:";
// The same 44 pixels as the row steps in kelvaneDraw. The bar's window grows by this much per row,
// so if the two differ, rows are cut off or leave a gap.
constexpr double kMenuRowHeight = 44.0;
constexpr double kButtonSize = 30.0;
constexpr double kButtonStep = 45.0;
// The web engine's code of a frame load interrupted by a policy change.
constexpr int kFrameLoadInterrupted = 102;

// Drawn by drawToolbar's kelvaneDraw(state): buttons at their frames, the menu's rows and the
// error alert below the bar while they are up.
const char kToolbarPage[] = R"(<html><head><style>
html, body { margin: 0; padding: 0; background: #000; color: #fff; font: 15px sans-serif; overflow: hidden; }
.b { position: absolute; text-align: center; line-height: 30px; font-size: 20px; cursor: pointer; }
.b.off { opacity: 0.3; pointer-events: none; }
.row { position: absolute; left: 0; right: 0; height: 43px; line-height: 43px; text-align: center;
       border-top: 1px solid #333; cursor: pointer; }
@keyframes spin { to { transform: rotate(360deg); } }
#spinner { animation: spin 1s linear infinite; }
</style></head><body>
<div class="b" id="close">&#x2715;</div><div class="b" id="spinner">&#x21bb;</div>
<div class="b" id="refresh">&#x27f3;</div><div class="b" id="back">&#x2039;</div>
<div class="b" id="forward">&#x203a;</div><div class="b" id="action">&#x2197;</div>
<div id="rows"></div>
<script>
['close', 'refresh', 'back', 'forward', 'action'].forEach(function (id) {
  document.getElementById(id).addEventListener('click', function () { window.__kelvaneCommand(id); });
});
window.kelvaneDraw = function (s) {
  ['close', 'refresh', 'back', 'forward', 'action', 'spinner'].forEach(function (id) {
    var f = s.frames[id], e = document.getElementById(id);
    e.style.left = f[0] + 'px'; e.style.top = f[1] + 'px'; e.style.width = f[2] + 'px'; e.style.height = f[3] + 'px';
  });
  document.getElementById('back').className = 'b' + (s.back ? '' : ' off');
  document.getElementById('forward').className = 'b' + (s.forward ? '' : ' off');
  document.getElementById('spinner').style.display = s.spinning ? '' : 'none';
  var rows = document.getElementById('rows');
  rows.innerHTML = '';
  var add = function (text, command, top) {
    var row = document.createElement('div');
    row.className = 'row'; row.style.top = top + 'px'; row.textContent = text;
    row.addEventListener('click', function () { window.__kelvaneCommand(command); });
    rows.appendChild(row);
  };
  s.menu.forEach(function (text, index) { add(text, 'menu-' + index, 44 + 44 * index); });
  if (s.alert !== '') { add('Error: ' + s.alert, 'alert-ok', 44); add('OK', 'alert-ok', 88); }
};
</script></body></html>)";

Kelvane::Platform::WebViewWindow::Rect screenBounds()
{
    // At least 1 by 1, so a platform that reports no screen size still yields positive bounds.
    return {0.0, 0.0, static_cast<double>(std::max(Platform::getScreenWidth(), 1)),
            static_cast<double>(std::max(Platform::getScreenHeight(), 1))};
}

bool hasScheme(const std::string& _text)
{
    const std::size_t colon = _text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(_text[0])))
        return false;
    return std::all_of(_text.begin(), _text.begin() + static_cast<std::ptrdiff_t>(colon), [](unsigned char _c) {
        return std::isalnum(_c) || _c == '+' || _c == '-' || _c == '.';
    }) && (_text.compare(colon, 3, "://") == 0 || _text.find_first_of("/.") > colon);
}

// The page's script reads the array by position: left, top, width, height.
util::JSON frameOf(const WebViewWindow::Rect& _rect)
{
    return util::JSON(util::JSON::array_t{util::JSON(_rect.x), util::JSON(_rect.y), util::JSON(_rect.width),
                                          util::JSON(_rect.height)});
}

} // namespace

// Passes the browsed page's events to the controller. The web view is given a raw pointer to it,
// so the controller detaches it in its destructor.
class OstrelBrowserController::PageDelegate : public WebViewWindow::Delegate {
public:
    explicit PageDelegate(OstrelBrowserController& _owner) : m_owner(_owner) {}
    void DidFinishLoad() override { m_owner.didFinishLoad(); }
    void DidFailLoad(int _code, const std::string& _description) override { m_owner.didFailLoad(_code, _description); }
    bool ShouldStartLoad(const std::string& _url, int) override { return m_owner.shouldStartLoad(_url); }
    // The browsed page has no bridge.
    void DidReceiveScriptMessage(const std::string&) override {}

private:
    OstrelBrowserController& m_owner;
};

class OstrelBrowserController::ToolbarDelegate : public WebViewWindow::Delegate {
public:
    explicit ToolbarDelegate(OstrelBrowserController& _owner) : m_owner(_owner) {}
    // Draws sent before the page had loaded did nothing, so the current state is sent again here.
    void DidFinishLoad() override { m_owner.drawToolbar(); }
    void DidFailLoad(int _code, const std::string& _description) override
    {
        TARNEL_LOG(kBrowserTag, lang::log::Error, "The tool bar failed to load (%d): %s", _code, _description.c_str());
    }
    // The tool bar's own page, and nothing else, loads there.
    bool ShouldStartLoad(const std::string& _url, int) override { return _url == kToolbarBase; }
    void DidReceiveScriptMessage(const std::string& _text) override
    {
        // A prefix test: "js-call:menu-1" becomes "menu-1", while text without the prefix or with
        // escapes that cannot be decoded is dropped.
        if (_text.rfind(kCommandPrefix, 0) != 0)
            return;
        const std::optional<std::string> command =
            Kelvane::Platform::PercentUnescape(_text.substr(std::char_traits<char>::length(kCommandPrefix)));
        if (command)
            m_owner.onToolbarCommand(*command);
    }

private:
    OstrelBrowserController& m_owner;
};

OstrelBrowserController::OstrelBrowserController(std::function<void()> _onHidden)
    : _onHidden(std::move(_onHidden)), m_pageDelegate(std::make_unique<PageDelegate>(*this)),
      m_toolbarDelegate(std::make_unique<ToolbarDelegate>(*this))
{
    const Rect screen = screenBounds();
    std::string error;
    // Created at once but fully transparent, so load can start fetching before present. On failure
    // _webView stays null, which the other methods test for.
    _webView = WebViewWindow::Create({0.0, kToolbarHeight, screen.width, screen.height - kToolbarHeight}, false, error);
    if (_webView == nullptr) {
        TARNEL_LOG(kBrowserTag, lang::log::Error, "No browser: %s", error.c_str());
        return;
    }
    _webView->SetAlpha(0.0);
    _webView->SetDelegate(m_pageDelegate.get());
}

OstrelBrowserController::~OstrelBrowserController()
{
    // The timer's function holds this, so it must not fire after destruction.
    if (m_transition != 0)
        RunLoop::Main().CancelTimer(m_transition);
    // Done while both windows still exist; the delegates are detached afterwards because they
    // refer back to this object.
    if (isPresented())
        AdsUtils::dismissViewController(this, false);
    if (_toolbar != nullptr)
        _toolbar->SetDelegate(nullptr);
    if (_webView != nullptr) {
        _webView->StopLoading();
        _webView->SetDelegate(nullptr);
    }
}

void OstrelBrowserController::load(const std::string& _text)
{
    // The text as given, without an added scheme; the menu's entries work on this and not on a
    // page browsed to later.
    _url = _text;
    if (_webView == nullptr)
        return;
    const std::string address = hasScheme(_text) ? _text : "http://" + _text;
    if (!isWebAddress(address)) {
        TARNEL_LOG(kBrowserTag, lang::log::Warning, "Refused to browse an address that is not http(s)");
        return;
    }
    _webView->LoadUrl(address);
}

void OstrelBrowserController::viewDidLoad()
{
    // An existing bar is kept for later presentations; one that could not be made is tried again
    // at the next present.
    if (_toolbar != nullptr || _webView == nullptr)
        return;
    std::string error;
    _toolbar = WebViewWindow::Create({0.0, 0.0, screenBounds().width, kToolbarHeight}, false, error);
    if (_toolbar == nullptr) {
        TARNEL_LOG(kBrowserTag, lang::log::Error, "No tool bar: %s", error.c_str());
        return;
    }
    _toolbar->SetAlpha(0.0);
    _toolbar->SetDelegate(m_toolbarDelegate.get());
    // The origin and start script are set before LoadHtml, since the page's click handlers rely on
    // window.__kelvaneCommand, which the page does not define itself.
    _toolbar->SetBridgeOrigin(WebViewWindow::OriginOf(kToolbarBase));
    _toolbar->SetStartScript(transportScript(_toolbar->GetBridgeToken(), "tap", "close"));
    _toolbar->LoadHtml(kToolbarPage, kToolbarBase);
}

void OstrelBrowserController::doLayout()
{
    // Buttons are placed from the right edge. At a width of 400, action is at 355, forward at 310,
    // back at 265, refresh at 220 and the spinner at 180; close stays at 15 on the left.
    const Rect screen = screenBounds();
    m_toolbar.bar = {0.0, 0.0, screen.width, kToolbarHeight};
    m_toolbar.action = {screen.width - kButtonStep, 7.0, kButtonSize, kButtonSize};
    m_toolbar.forward = {m_toolbar.action.x - kButtonStep, 7.0, kButtonSize, kButtonSize};
    m_toolbar.back = {m_toolbar.forward.x - kButtonStep, 7.0, kButtonSize, kButtonSize};
    m_toolbar.refresh = {m_toolbar.back.x - kButtonStep, 7.0, kButtonSize, kButtonSize};
    m_toolbar.spinner = {m_toolbar.refresh.x - 40.0, 7.0, kButtonSize, kButtonSize};
    m_toolbar.close = {15.0, 7.0, kButtonSize, kButtonSize};
    if (_webView != nullptr)
        _webView->SetFrame({0.0, kToolbarHeight, screen.width, screen.height - kToolbarHeight});
    drawToolbar();
}

void OstrelBrowserController::drawToolbar()
{
    if (_toolbar == nullptr)
        return;
    // An alert takes two rows, its text and OK; otherwise each menu entry takes one. Three entries
    // add 132 to the window's height, without which the rows below the bar would not be visible.
    const std::size_t rows = !m_errorAlert.empty() ? 2 : m_actionSheet.size();
    _toolbar->SetFrame({0.0, 0.0, m_toolbar.bar.width, kToolbarHeight + kMenuRowHeight * static_cast<double>(rows)});
    util::JSON state(util::JSON::Type::Object);
    state["frames"]["close"] = frameOf(m_toolbar.close);
    state["frames"]["refresh"] = frameOf(m_toolbar.refresh);
    state["frames"]["back"] = frameOf(m_toolbar.back);
    state["frames"]["forward"] = frameOf(m_toolbar.forward);
    state["frames"]["action"] = frameOf(m_toolbar.action);
    state["frames"]["spinner"] = frameOf(m_toolbar.spinner);
    state["back"] = util::JSON(m_toolbar.backEnabled);
    state["forward"] = util::JSON(m_toolbar.forwardEnabled);
    state["spinning"] = util::JSON(m_toolbar.spinning);
    util::JSON::array_t menu;
    for (const std::string& item : m_actionSheet)
        menu.emplace_back(item);
    state["menu"] = util::JSON(std::move(menu));
    state["alert"] = m_errorAlert;
    // The whole state is sent each time, so a skipped draw is made good by the next. The test
    // skips the call while the page has not yet defined kelvaneDraw.
    _toolbar->RunScript("if (window.kelvaneDraw) kelvaneDraw(" + state.toString() + ");");
}

void OstrelBrowserController::updateToolbar()
{
    if (_webView == nullptr)
        return;
    m_toolbar.backEnabled = _webView->CanGoBack();
    m_toolbar.forwardEnabled = _webView->CanGoForward();
    m_toolbar.spinning = _pendingLoads > 0;
    drawToolbar();
}

void OstrelBrowserController::present()
{
    // Withdraws a dismissal still waiting for a fade to end, so the latest request wins.
    _dismissWhenVisible = false;
    if (_webView == nullptr || isPresented())
        return;
    viewDidLoad();
    doLayout();
    // Set before the call, so that a dismiss arriving from then on is put off until the fade in
    // has ended; cleared at once if nothing was presented.
    _isBeingPresentedOrDismissed = true;
    if (!AdsUtils::presentViewController(this, true))
        _isBeingPresentedOrDismissed = false;
}

void OstrelBrowserController::viewDidAppear()
{
    // On the screen now; the fade in ends the transition.
    for (WebViewWindow* window : {_webView.get(), _toolbar.get()}) {
        // The web view comes first in the list and the bar second, so the bar ends on top.
        if (window != nullptr) {
            window->SetAlpha(1.0, kTransitionSeconds);
            window->BringToFront();
        }
    }
    m_transition = RunLoop::Main().AddTimer(kTransitionSeconds, false, [this] { transitionEnded(true); });
}

void OstrelBrowserController::transitionEnded(bool _appeared)
{
    // Cleared first, because dismiss below may start a new timer and store its number here.
    m_transition = 0;
    if (!_appeared) {
        AdsUtils::dismissViewController(this, true);
        return;
    }
    _isBeingPresentedOrDismissed = false;
    if (_dismissWhenVisible) {
        _dismissWhenVisible = false;
        dismiss();
    }
}

void OstrelBrowserController::dismiss()
{
    // Loading stops even when the dismissal itself has to wait or nothing is presented.
    if (_webView != nullptr)
        _webView->StopLoading();
    _pendingLoads = 0;
    m_toolbar.spinning = false;
    // During a fade in the wish is only recorded, and transitionEnded carries it out afterwards.
    // During a fade out it changes nothing, and the next present clears it.
    if (_isBeingPresentedOrDismissed) {
        _dismissWhenVisible = true;
        return;
    }
    if (!isPresented())
        return;
    _isBeingPresentedOrDismissed = true;
    for (WebViewWindow* window : {_webView.get(), _toolbar.get()})
        if (window != nullptr)
            window->SetAlpha(0.0, kTransitionSeconds);
    m_transition = RunLoop::Main().AddTimer(kTransitionSeconds, false, [this] { transitionEnded(false); });
}

void OstrelBrowserController::viewDidDisappear()
{
    _isBeingPresentedOrDismissed = false;
    m_actionSheet.clear();
    m_errorAlert.clear();
    // Makes the windows transparent at once, which also covers a removal that came without the
    // fade in dismiss.
    for (WebViewWindow* window : {_webView.get(), _toolbar.get()})
        if (window != nullptr)
            window->SetAlpha(0.0);
    drawToolbar();
    if (_onHidden)
        _onHidden();
}

void OstrelBrowserController::refreshTapped()
{
    if (_webView != nullptr)
        _webView->Reload();
}

void OstrelBrowserController::backTapped()
{
    if (_webView != nullptr)
        _webView->GoBack();
}

void OstrelBrowserController::fwdTapped()
{
    if (_webView != nullptr)
        _webView->GoForward();
}

void OstrelBrowserController::actionTapped()
{
    if (!m_actionSheet.empty())
        return;
    // The order fixes the indexes actionSheetClicked tests: 0 opens, 1 copies. Cancel is 2 and
    // matches neither, so it just closes the menu.
    m_actionSheet = {"open outside", "Copy link"};
    if (!AdsUtils::interfaceIdiomIsIpad())
        m_actionSheet.push_back("Cancel");
    drawToolbar();
}

void OstrelBrowserController::actionSheetClicked(int32_t _index)
{
    if (_index == 0) {
        pf::Launcher launcher;
        launcher.openURL(_url);
    } else if (_index == 1) {
        WebViewWindow::SetClipboardText(_url);
    }
    m_actionSheet.clear();
    drawToolbar();
}

void OstrelBrowserController::errorAlertDismissed()
{
    m_errorAlert.clear();
    drawToolbar();
}

// Takes the button names and row commands that the bar's page sends. "menu-1" gives index 1; an
// unknown command is ignored.
void OstrelBrowserController::onToolbarCommand(const std::string& _command)
{
    if (_command == "close")
        closeTapped();
    else if (_command == "refresh")
        refreshTapped();
    else if (_command == "back")
        backTapped();
    else if (_command == "forward")
        fwdTapped();
    else if (_command == "action")
        actionTapped();
    else if (_command == "alert-ok")
        errorAlertDismissed();
    else if (_command.rfind("menu-", 0) == 0)
        actionSheetClicked(parseInt(_command.substr(5)));
}

// Decides whether a navigation may go ahead. The parameter hides the member _url, so browsing does
// not change the address the menu uses. Only admitted loads are counted, which keeps refused ones
// from leaving the spinner on.
bool OstrelBrowserController::shouldStartLoad(const std::string& _url)
{
    updateToolbar();
    if (isWebAddress(_url) || _url == "about:blank") {
        didStartLoad();
        return true;
    }
    // Nothing but the web leaves through the browser: a page cannot hand mail, telephone, file
    // or application addresses to the system.
    TARNEL_LOG(kBrowserTag, lang::log::Warning, "Refused to open an address that is not http(s) from the browser");
    return false;
}

void OstrelBrowserController::didStartLoad()
{
    ++_pendingLoads;
    updateToolbar();
}

void OstrelBrowserController::didFinishLoad()
{
    // dismiss sets the count to 0 while loads may still report their end, so it must not fall
    // below that.
    if (_pendingLoads > 0)
        --_pendingLoads;
    updateToolbar();
}

void OstrelBrowserController::didFailLoad(int _code, const std::string& _description)
{
    if (_pendingLoads > 0)
        --_pendingLoads;
    updateToolbar();
    // A cancelled or interrupted load raises no alert, and an alert already up is kept until the
    // user dismisses it.
    if (!m_errorAlert.empty() || _code == WebViewWindow::kCancelledError || _code == kFrameLoadInterrupted)
        return;
    TARNEL_LOG(kBrowserTag, lang::log::Warning, "Load failed (%d): %s", _code, _description.c_str());
    // An empty string means no alert, so an empty description needs a text of its own.
    m_errorAlert = _description.empty() ? "The page could not be loaded." : _description;
    drawToolbar();
}

// Owns one controller and forwards to it; the callback is handed on and runs from
// viewDidDisappear.
EmbeddedBrowser::EmbeddedBrowser(std::function<void()> _onHidden)
    : m_controller(std::make_unique<OstrelBrowserController>(std::move(_onHidden)))
{
}

EmbeddedBrowser::~EmbeddedBrowser() = default;

void EmbeddedBrowser::load(const std::string& _url)
{
    m_controller->load(_url);
}

void EmbeddedBrowser::present()
{
    m_controller->present();
}

} // namespace zcs::ads
