/*
 * Drives one web view from the game's side: it loads the toolkit's module once, places and fades
 * the view, and passes its events to a delegate. Calls go down through Native's view, and events
 * come back through Native's overrides to the private handlers here. A pump on the main run loop
 * first steps the animations and then runs GTK's events, so without it neither fades nor page
 * events make progress. Most calls that enter GTK hold a KeepGameContext, which binds the game's
 * GL context again on the way out.
 */
#include "platform/webview/WebViewWindow.h"

#include "platform/host/WindowSurface.h"
#include "platform/services/Module.h"
#include "platform/services/RunLoop.h"
#include "platform/webview/WebViewNative.h"

#include <SDL.h>
#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <random>

namespace Kelvane::Platform {

namespace {

// The first script also starts the web process, which a busy machine takes seconds to do.
constexpr double kScriptWaitSeconds = 30.0;
// Bounds one pump, so a page that keeps producing events cannot hold up the game's frame. What is
// left waits for the next pump.
constexpr int kMaxEventsPerPump = 200;

// Makes 32 hexadecimal digits, 128 bits in all. Each digit takes the low four bits of one draw: a
// draw ending in binary 1011 gives index 11, the digit 'b'.
std::string RandomToken()
{
    std::random_device device;
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i)
        token += kHex[device() & 15];
    return token;
}

// The game window's top-left corner on the screen, where the view's frame starts.
void GameWindowOrigin(int& _x, int& _y)
{
    // Stays at 0, 0 when no window has a current GL context, and the frame then counts from the
    // screen's corner.
    _x = _y = 0;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow())
        SDL_GetWindowPosition(window, &_x, &_y);
}

// GTK and WebKit may bind GL contexts of their own on this thread: every call into them hands the
// game's back before the game draws or uploads again.
struct KeepGameContext
{
    // Has to be spelled out, because declaring the copy constructor, even as deleted, removes the
    // implicit default one.
    KeepGameContext() = default;
    KeepGameContext(const KeepGameContext&) = delete;
    KeepGameContext& operator=(const KeepGameContext&) = delete;
    // Runs at the end of the scope, so early returns are covered too. Declare the guard first in a
    // function, so that it is destroyed after the locals that may still call GTK.
    ~KeepGameContext() { Host::WindowSurface::RestoreCurrent(); }
};

// A straight line from _from to _to: 10 to 30 at 0.25 gives 15. _t is not limited here; Step keeps
// it within 0 and 1.
double Ease(const double _from, const double _to, const double _t)
{
    return _from + (_to - _from) * _t;
}

// The web view's module, loaded on first use; null with the reason when it cannot load.
const WebViewModule* Module(std::string& _error)
{
    // Static like the module, because the load runs only once: later callers after a failure get
    // the same reason without a new attempt.
    static std::string failure;
    static const WebViewModule* const module = [] {
        auto entry = reinterpret_cast<const WebViewModule* (*)()>(
            LoadModuleEntry(kWebViewModuleFile, kWebViewModuleEntry, failure));
        return entry != nullptr ? entry() : nullptr;
    }();
    if (module == nullptr)
        _error = failure;
    return module;
}

} // namespace

// The delegates hear these from inside GTK's loop, so the game's context is bound first.
struct WebViewWindow::Native final : WebViewNative::Events
{
    // Null until WebViewWindow's constructor sets it, which is after the view has been created.
    // Creating a view must therefore report no events.
    WebViewWindow* owner = nullptr;
    std::unique_ptr<WebViewNative> view;

    // A new load clears the mark of the last failure, so its finish is reported again.
    void OnLoadStarted() override { owner->m_failed = false; }
    void OnLoadFinished() override
    {
        Host::WindowSurface::RestoreCurrent();
        owner->OnLoadFinished();
    }
    void OnLoadFailed(bool _cancelled, int _code, const std::string& _message) override
    {
        Host::WindowSurface::RestoreCurrent();
        owner->OnLoadFailed(_cancelled, _code, _message);
    }
    bool OnNavigation(const std::string& _url, int _type) override
    {
        Host::WindowSurface::RestoreCurrent();
        return owner->OnNavigation(_url, _type);
    }
    void OnScriptMessage(const std::string& _text) override
    {
        Host::WindowSurface::RestoreCurrent();
        owner->OnScriptMessage(_text);
    }
};

std::unique_ptr<WebViewWindow> WebViewWindow::Create(const Rect& _frame, bool _transparentBackground,
                                                      std::string& _error)
{
    const KeepGameContext kept;
    const WebViewModule* module = Module(_error);
    if (module == nullptr)
        return nullptr;
    auto native = std::make_unique<Native>();
    // Native is passed as the event receiver, so it has to exist before the view and outlive it.
    native->view.reset(module->create(_transparentBackground, BridgeHandlerName(), native.get(), _error));
    if (native->view == nullptr)
        return nullptr;
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<WebViewWindow> window(new WebViewWindow(std::move(native)));
    window->m_frame = _frame;
    // Gives the hidden window its place before it is first shown. The alpha stays 0 until
    // SetAlpha.
    window->ApplyFrame();
    return window;
}

WebViewWindow::WebViewWindow(std::unique_ptr<Native> _native) : m_native(std::move(_native)), m_bridgeToken(RandomToken())
{
    m_native->owner = this;
    // The pump captures this, so the destructor must remove it. Stepping first lets GTK handle the
    // new frame and opacity in the same pump.
    m_pump = RunLoop::Main().AddPump([this] {
        Step();
        PumpEvents();
    });
}

// The pump goes first, so nothing steps a view that is being taken down. The view is reset while
// Native, its event receiver, is still alive, and the last pump lets GTK carry out the window's
// removal.
WebViewWindow::~WebViewWindow()
{
    const KeepGameContext kept;
    RunLoop::Main().RemovePump(m_pump);
    m_native->view.reset();
    PumpEvents();
}

void WebViewWindow::SetStartScript(const std::string& _script)
{
    const KeepGameContext kept;
    m_native->view->SetStartScript(_script);
}

// Cuts a URL down to scheme, host and port in lower case. The port is kept as written, so the same
// host with and without one gives two different origins.
std::string WebViewWindow::OriginOf(const std::string& _url)
{
    const std::size_t colon = _url.find("://");
    if (colon == std::string::npos || colon == 0)
        return std::string();
    std::string scheme = _url.substr(0, colon);
    // The authority starts after the three characters of "://" and ends at the first slash,
    // question mark or hash, or at the end of the text. With "https" the colon is at 5 and the
    // authority starts at 8.
    std::size_t end = _url.find_first_of("/?#", colon + 3);
    std::string authority = _url.substr(colon + 3, end == std::string::npos ? std::string::npos : end - colon - 3);
    // Who is asked for is not part of where the page comes from.
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    std::string origin = scheme + "://" + authority;
    // The comparison in OnScriptMessage is exact, so the origin given to SetBridgeOrigin must be
    // in this lower-case form too.
    std::transform(origin.begin(), origin.end(), origin.begin(), [](unsigned char _c) { return std::tolower(_c); });
    return origin;
}

void WebViewWindow::LoadUrl(const std::string& _url)
{
    const KeepGameContext kept;
    m_native->view->LoadUrl(_url);
}

void WebViewWindow::LoadHtml(const std::string& _html, const std::string& _baseUrl)
{
    const KeepGameContext kept;
    m_native->view->LoadHtml(_html, _baseUrl);
}

void WebViewWindow::Reload()
{
    const KeepGameContext kept;
    m_native->view->Reload();
}

bool WebViewWindow::CanGoBack() const
{
    return m_native->view->CanGoBack();
}

bool WebViewWindow::CanGoForward() const
{
    return m_native->view->CanGoForward();
}

void WebViewWindow::GoBack()
{
    const KeepGameContext kept;
    m_native->view->GoBack();
}

void WebViewWindow::GoForward()
{
    const KeepGameContext kept;
    m_native->view->GoForward();
}

// Needs no open view, but loads the module if nothing has yet. When that fails the text is dropped
// and the reason with it.
void WebViewWindow::SetClipboardText(const std::string& _text)
{
    const KeepGameContext kept;
    std::string error;
    if (const WebViewModule* module = Module(error))
        module->setClipboardText(_text);
}

void WebViewWindow::StopLoading()
{
    const KeepGameContext kept;
    m_native->view->StopLoading();
}

std::string WebViewWindow::GetUrl() const
{
    return m_native->view->GetUrl();
}

bool WebViewWindow::IsLoading() const
{
    return m_native->view->IsLoading();
}

std::string WebViewWindow::EvaluateScript(const std::string& _script)
{
    const KeepGameContext kept;
    return m_native->view->EvaluateScript(_script, kScriptWaitSeconds);
}

void WebViewWindow::RunScript(const std::string& _script)
{
    const KeepGameContext kept;
    m_native->view->RunScript(_script);
}

void WebViewWindow::SetFrame(const Rect& _frame, double _seconds)
{
    if (_seconds > 0.0) {
        // Starts from the frame as it is now, so a new move in the middle of another goes on from
        // where the view stands. Nothing moves until the next Step.
        m_move = Animation<Rect>{true, RunLoop::Main().Now(), _seconds, m_frame, _frame};
        return;
    }
    // A move still running would overwrite this frame at the next Step.
    m_move.running = false;
    m_frame = _frame;
    ApplyFrame();
}

void WebViewWindow::SetAlpha(double _alpha, double _seconds)
{
    _alpha = std::clamp(_alpha, 0.0, 1.0);
    if (_seconds > 0.0) {
        m_fade = Animation<double>{true, RunLoop::Main().Now(), _seconds, m_alpha, _alpha};
        return;
    }
    m_fade.running = false;
    m_alpha = _alpha;
    ApplyAlpha();
}

// Works from the clock and not from a count of frames, so a slow frame skips ahead. A fade from 0
// to 1 over 2 seconds begun at 10 has alpha 0.25 at 10.5. At 12.3 its t is held at 1, which
// applies the end value once and stops it. The division is sound because animations start only
// with seconds above 0.
void WebViewWindow::Step()
{
    const double now = RunLoop::Main().Now();
    if (m_fade.running) {
        const double t = std::clamp((now - m_fade.start) / m_fade.seconds, 0.0, 1.0);
        m_alpha = Ease(m_fade.from, m_fade.to, t);
        m_fade.running = t < 1.0;
        ApplyAlpha();
    }
    if (m_move.running) {
        const double t = std::clamp((now - m_move.start) / m_move.seconds, 0.0, 1.0);
        m_frame = Rect{Ease(m_move.from.x, m_move.to.x, t), Ease(m_move.from.y, m_move.to.y, t),
                       Ease(m_move.from.width, m_move.to.width, t), Ease(m_move.from.height, m_move.to.height, t)};
        m_move.running = t < 1.0;
        ApplyFrame();
    }
}

void WebViewWindow::ApplyFrame()
{
    const KeepGameContext kept;
    int x = 0;
    int y = 0;
    GameWindowOrigin(x, y);
    // Position and size are rounded to whole pixels: a window at 100 and a frame at 20.6 give 121.
    // Sizes are kept at 1 or more, since GTK refuses to resize a window to 0.
    m_native->view->Place(x + static_cast<int>(std::lround(m_frame.x)), y + static_cast<int>(std::lround(m_frame.y)),
                          std::max(1, static_cast<int>(std::lround(m_frame.width))),
                          std::max(1, static_cast<int>(std::lround(m_frame.height))));
}

void WebViewWindow::ApplyAlpha()
{
    const KeepGameContext kept;
    m_native->view->SetOpacity(m_alpha);
}

bool WebViewWindow::IsShown() const
{
    return m_native->view->IsShown();
}

void WebViewWindow::BringToFront()
{
    const KeepGameContext kept;
    m_native->view->BringToFront();
}

void WebViewWindow::PumpEvents()
{
    const KeepGameContext kept;
    // Ends early once an iteration finds nothing to dispatch. The body is empty because the
    // condition does the work.
    for (int i = 0; i < kMaxEventsPerPump && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void WebViewWindow::OnLoadFinished()
{
    // WebKit signals a finish after a failure as well; the delegate hears only of the failure.
    if (!m_failed && m_delegate != nullptr)
        m_delegate->DidFinishLoad();
}

void WebViewWindow::OnLoadFailed(bool _cancelled, int _code, const std::string& _message)
{
    // Set even without a delegate, so that one attached before the finish arrives is not told of a
    // success.
    m_failed = true;
    if (m_delegate != nullptr)
        m_delegate->DidFailLoad(_cancelled ? kCancelledError : _code, _message);
}

// Without a delegate every navigation goes ahead.
bool WebViewWindow::OnNavigation(const std::string& _url, int _type)
{
    return m_delegate == nullptr || m_delegate->ShouldStartLoad(_url, _type);
}

void WebViewWindow::OnScriptMessage(const std::string& _text)
{
    // The empty check matters because OriginOf also returns empty for a page without an origin,
    // and the two would match. A text shorter than the token compares as different and is dropped.
    if (m_delegate == nullptr || m_bridgeOrigin.empty() || OriginOf(GetUrl()) != m_bridgeOrigin
        || _text.compare(0, m_bridgeToken.size(), m_bridgeToken) != 0)
        return;
    // The token is cut off before delivery: 32 characters of token followed by "buy" reach the
    // delegate as "buy".
    m_delegate->DidReceiveScriptMessage(_text.substr(m_bridgeToken.size()));
}

} // namespace Kelvane::Platform
