/*
 * Puts a web page on the screen and links its scripts with the native side. The web view is
 * created on first use, and methods that need it do nothing when it could not be created. Each
 * load records the origin that may use the bridge; when a page of that origin finishes, script
 * functions are injected that post messages and commands back. Those posts and ordinary
 * navigations meet in shouldStartLoad, which hands messages to the observer, carries out commands
 * and decides whether a link may open.
 */
#include "tarnel/modules/pf/webview/QWWebViewController.h"

#include "platform/services/PercentEncoding.h"
#include "platform/services/SystemActions.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/lang/Format.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Text.h"
#include "tarnel/modules/lang/UTFConverter.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace pf {

namespace {

using Kelvane::Platform::WebViewWindow;

const char kTag[] = "pf/WebView";
constexpr double kShowSeconds = 0.5;

bool startsWith(const std::string& _text, const char* _prefix)
{
    return _text.rfind(_prefix, 0) == 0;
}

} // namespace

// Only stores the settings; the view itself waits for the first call that needs it.
QWWebViewController::QWWebViewController(const Rect& _frame, bool _transparentBackground)
    : m_viewRect(_frame), m_createWithTransparentBackground(_transparentBackground)
{
}

QWWebViewController::~QWWebViewController()
{
    if (m_webView != nullptr) {
        m_webView->StopLoading();
        // The window must not call back into a controller that is being destroyed.
        m_webView->SetDelegate(nullptr);
    }
}

void QWWebViewController::loadView()
{
    // Set before the attempt, so a failed creation is not tried again; webView() then keeps
    // returning null, which is why callers test it.
    m_viewLoaded = true;
    std::string error;
    m_webView = WebViewWindow::Create(m_viewRect, m_createWithTransparentBackground, error);
    if (m_webView == nullptr) {
        TARNEL_LOG(kTag, lang::log::Error, "no web view: %s", error.c_str());
        return;
    }
    m_webView->SetDelegate(this);
}

WebViewWindow* QWWebViewController::webView()
{
    if (!m_viewLoaded)
        loadView();
    return m_webView.get();
}

void QWWebViewController::loadUrl(const std::string& _url)
{
    if (WebViewWindow* view = webView()) {
        // Recorded before the load starts, because webViewDidFinishLoad compares the finished
        // page's origin with it to decide on the bridge.
        m_bridgeOrigin = WebViewWindow::OriginOf(_url);
        view->SetBridgeOrigin(m_bridgeOrigin);
        view->LoadUrl(_url);
    }
}

// The name comes without its extension: "index", "html" and "help" give help/index.html under the
// bundle path. An empty directory means the bundle's top level. On a read or encoding failure the
// current page stays and the observer is not told.
void QWWebViewController::loadLocalUrl(const std::string& _name, const std::string& _type, const std::string& _directory)
{
    std::string path = io::getBundlePath();
    if (!_directory.empty())
        path += "/" + _directory;
    path += "/" + _name + "." + _type;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        TARNEL_LOG(kTag, lang::log::Error, "no page %s/%s.%s in the bundle", _directory.c_str(), _name.c_str(),
                   _type.c_str());
        return;
    }
    const std::string html((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Read as UTF-8: a file that does not survive the trip through UTF-16 unchanged is not.
    if (file.bad() || lang::utf16ToUtf8(lang::utf8ToUtf16(html)) != html) {
        TARNEL_LOG(kTag, lang::log::Error, "page %s is not UTF-8 text", _name.c_str());
        return;
    }
    if (WebViewWindow* view = webView()) {
        // Must equal the origin of the address given to LoadHtml below, or the page would get no
        // bridge.
        m_bridgeOrigin = "file://";
        view->SetBridgeOrigin(m_bridgeOrigin);
        // Escaped because a space or a "#" in the path would change the meaning of the address.
        view->LoadHtml(html, "file://" + Kelvane::Platform::PercentEscape(path, "/"));
    }
}

void QWWebViewController::loadLocalUrl(const std::string& _path)
{
    // Exactly one dot is accepted in the whole path, so "help/index.html" passes while
    // "help/index" and "v1.2/index.html" are refused.
    const std::size_t dot = _path.find('.');
    if (dot == std::string::npos || _path.find('.', dot + 1) != std::string::npos) {
        TARNEL_LOG(kTag, lang::log::Error, "loadLocalUrl: not directory/name.type: %s", _path.c_str());
        return;
    }
    const std::string type = _path.substr(dot + 1);
    const std::string first = _path.substr(0, dot);
    // The last slash splits off the name, so nested directories stay together: "a/b/page.html"
    // gives directory "a/b", name "page" and type "html".
    const std::size_t slash = first.rfind('/');
    const std::string name = slash == std::string::npos ? first : first.substr(slash + 1);
    // A path without a directory has none, rather than a negative length.
    const std::string directory = slash == std::string::npos ? std::string() : first.substr(0, slash);
    loadLocalUrl(name, type, directory);
}

void QWWebViewController::reload()
{
    if (WebViewWindow* view = webView())
        view->Reload();
}

void QWWebViewController::show()
{
    WebViewWindow* view = webView();
    if (view == nullptr)
        return;
    view->SetAlpha(1.0, kShowSeconds);
    view->BringToFront();
    onVisibilityChanged(true);
}

void QWWebViewController::hide()
{
    WebViewWindow* view = webView();
    if (view == nullptr)
        return;
    view->SetAlpha(0.0);
    onVisibilityChanged(false);
}

void QWWebViewController::relocateWithPoint(double _x, double _y)
{
    if (WebViewWindow* view = webView()) {
        // The current frame supplies the size, so only the position changes.
        const Rect frame = view->GetFrame();
        view->SetFrame(Rect{_x, _y, frame.width, frame.height});
    }
}

void QWWebViewController::resize(double _width, double _height)
{
    if (WebViewWindow* view = webView()) {
        const Rect frame = view->GetFrame();
        view->SetFrame(Rect{frame.x, frame.y, _width, _height});
    }
}

void QWWebViewController::resizeWithFrame(const Rect& _frame, double _animationSeconds)
{
    // A negative duration counts as none.
    if (WebViewWindow* view = webView())
        view->SetFrame(_frame, _animationSeconds > 0.0 ? _animationSeconds : 0.0);
}

// Returns the script's result, or an empty string without a view; the caller cannot tell that from
// a script whose result is empty.
std::string QWWebViewController::executeJavaScript(const std::string& _script)
{
    WebViewWindow* view = webView();
    return view != nullptr ? view->EvaluateScript(_script) : std::string();
}

// Wraps the script in a function started by a zero timer, so it runs after the page's current
// script and its result is lost. Variables it declares stay local to that function. The closing
// brace follows on the same line, so the script must not end in a // comment.
void QWWebViewController::asyncExecuteJavaScript(const std::string& _script)
{
    if (WebViewWindow* view = webView())
        view->RunScript("function webViewAsyncExecute() {" + _script + "}; setTimeout(webViewAsyncExecute, 0);");
}

// Tells the page whether it is shown. The typeof test lets a page leave the handler out.
void QWWebViewController::onVisibilityChanged(bool _visible)
{
    asyncExecuteJavaScript(std::string("if (typeof Zumel.Platform.WebView.onVisibilityChanged === 'function') "
                                       "{Zumel.Platform.WebView.onVisibilityChanged(")
                           + (_visible ? "true" : "false") + ");}");
}

// Defines callNativeFunction(message) in the page, which posts the view's token, the message
// scheme and the message. shouldStartLoad looks for the scheme at the very start, so the token has
// to be gone by then. It also percent-decodes the message, so the page must escape a literal "%"
// as "%25".
void QWWebViewController::injectJSToLuaInterface()
{
    WebViewWindow* view = webView();
    if (view == nullptr)
        return;
    executeJavaScript(std::string("function callNativeFunction(message) {  window.webkit.messageHandlers.")
                      + WebViewWindow::BridgeHandlerName() + ".postMessage('" + view->GetBridgeToken() + kMessageScheme
                      + "' + message);};");
}

void QWWebViewController::injectJSToNativeInterface()
{
    WebViewWindow* view = webView();
    if (view == nullptr)
        return;
    // The functions named here must match the names dispatchCallFromJavaScript compares with; one
    // added only here would be posted and then ignored.
    executeJavaScript(std::string("function callWebViewFunction(functionName) {  window.webkit.messageHandlers.")
                      + WebViewWindow::BridgeHandlerName() + ".postMessage('" + view->GetBridgeToken() + kCommandScheme
                      + "' + functionName);};" + buildNativeInterfaceScript(kBridgeNamespace, {"show", "hide"}, kBridgeVersion));
}

// Builds a script that creates a namespace and fills it with functions that post their own full
// names. For "A.B", {"show"} and 2 it creates A and then A.B where undefined, sets A.B.version =
// 2, and makes A.B.show call callWebViewFunction('A.B.show').
std::string QWWebViewController::buildNativeInterfaceScript(const std::string& _namespace,
                                                            const std::vector<std::string>& _functions, int32_t _version)
{
    std::string script;
    std::string part;
    std::istringstream segments(_namespace);
    // Works from the outermost name inwards, since typeof(A.B) would throw while A is undefined.
    // Objects the page already has are kept.
    for (std::string segment; std::getline(segments, segment, '.');) {
        part += (part.empty() ? "" : ".") + segment;
        script += lang::Format("if (typeof({0}) == 'undefined') ", part).toString() + "{ " + part + " = {}; };\n";
    }
    script += lang::Format("{0}.version = {1};", _namespace, lang::toString(_version)).toString() + "\n";
    for (const std::string& function : _functions)
        script += lang::Format("{0}.{1} = function()", _namespace, function).toString() + " { "
                  + lang::Format("callWebViewFunction('{0}.{1}');", _namespace, function).toString() + "};\n";
    return script;
}

// Takes the full name, namespace included; an unknown name is ignored.
void QWWebViewController::dispatchCallFromJavaScript(const std::string& _call)
{
    if (_call == std::string(kBridgeNamespace) + ".show")
        show();
    else if (_call == std::string(kBridgeNamespace) + ".hide")
        hide();
}

std::string QWWebViewController::pageTitle()
{
    return executeJavaScript("document.title");
}

void QWWebViewController::webViewDidFinishLoad()
{
    WebViewWindow* view = webView();
    // A page of another origin, reached by a link, gets no bridge.
    if (view != nullptr && WebViewWindow::OriginOf(view->GetUrl()) == m_bridgeOrigin) {
        // Injected before the observer hears of the page, so scripts it runs from onPageLoaded can
        // already use the bridge.
        injectJSToLuaInterface();
        injectJSToNativeInterface();
    }
    if (m_webViewObserver != nullptr)
        m_webViewObserver->onPageLoaded(true, pageTitle(), m_webViewObserver->webView());
}

void QWWebViewController::DidFailLoad(int _code, const std::string& _description)
{
    TARNEL_LOG(kTag, lang::log::Warning, "load failed (%d): %s", _code, _description.c_str());
    webViewDidFailLoadWithError(_code);
}

void QWWebViewController::webViewDidFailLoadWithError(int _code)
{
    if (m_webViewObserver == nullptr)
        return;
    // A cancelled load is reported as a success with the current title; other errors report
    // failure with an empty title. Neither injects the bridge.
    if (_code == WebViewWindow::kCancelledError)
        m_webViewObserver->onPageLoaded(true, pageTitle(), m_webViewObserver->webView());
    else
        m_webViewObserver->onPageLoaded(false, std::string(), m_webViewObserver->webView());
}

void QWWebViewController::DidReceiveScriptMessage(const std::string& _text)
{
    // The result is dropped, as there is no navigation to allow; text with neither scheme has no
    // effect.
    shouldStartLoad(_text, WebViewWindow::kOther, true);
}

// Returns true to let the view load the address and false to stop it.
bool QWWebViewController::shouldStartLoad(const std::string& _url, int _navigationType, bool _fromBridge)
{
    if (_url.empty())
        return true;
    // Messages and commands are never loaded; only those the bridge brings are taken, so a frame
    // of another origin cannot reach the native side by navigating to them.
    if (startsWith(_url, kMessageScheme)) {
        if (_fromBridge && m_webViewObserver != nullptr) {
            // Decoding can fail on a malformed escape; the observer then still gets a call, with
            // an empty message.
            const std::optional<std::string> message =
                Kelvane::Platform::PercentUnescape(_url.substr(std::char_traits<char>::length(kMessageScheme)));
            m_webViewObserver->onScriptMessage(message.value_or(std::string()), m_webViewObserver->webView());
        }
        return false;
    }
    if (startsWith(_url, kCommandScheme)) {
        if (_fromBridge)
            dispatchCallFromJavaScript(_url.substr(std::char_traits<char>::length(kCommandScheme)));
        return false;
    }
    // The observer is asked only about links the user clicks; other kinds of navigation go ahead
    // without it.
    if (_navigationType != WebViewWindow::kLinkClicked || m_webViewObserver == nullptr)
        return true;
    switch (m_webViewObserver->shouldLoadUrl(_url, m_webViewObserver->webView())) {
    case WebViewListener::BLOCK:
        return false;
    case WebViewListener::OPEN_EXTERNAL:
        // The system opens the address instead, so the view keeps its current page.
        Kelvane::Platform::OpenUrl(_url);
        return false;
    default:
        return true;
    }
}

} // namespace pf
