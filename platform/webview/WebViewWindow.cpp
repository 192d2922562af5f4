#include "platform/webview/WebViewWindow.h"

#include "platform/services/RunLoop.h"

#include <SDL.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <random>

namespace Kelvane::Platform {

namespace {

// The first script also starts the web process, which a busy machine takes seconds to do.
constexpr double kScriptWaitSeconds = 30.0;
constexpr int kMaxEventsPerPump = 200;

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
    _x = _y = 0;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow())
        SDL_GetWindowPosition(window, &_x, &_y);
}

double Ease(const double _from, const double _to, const double _t)
{
    return _from + (_to - _from) * _t;
}

} // namespace

struct WebViewWindow::Native
{
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
};

struct WebViewWindow::Signals
{
    static void LoadChanged(WebKitWebView*, WebKitLoadEvent _event, gpointer _self)
    {
        static_cast<WebViewWindow*>(_self)->OnLoadChanged(_event);
    }

    static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* _error, gpointer _self)
    {
        static_cast<WebViewWindow*>(_self)->OnLoadFailed(g_quark_to_string(_error->domain), _error->code,
                                                         _error->message != nullptr ? _error->message : "");
        return FALSE;
    }

    static gboolean DecidePolicy(WebKitWebView* _view, WebKitPolicyDecision* _decision, WebKitPolicyDecisionType _type,
                                 gpointer _self)
    {
        if (_type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && _type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(_decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const gchar* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
        const std::string url = uri != nullptr ? uri : "";
        const bool allowed =
            static_cast<WebViewWindow*>(_self)->OnNavigation(url, webkit_navigation_action_get_navigation_type(action));
        if (allowed && _type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            webkit_policy_decision_use(_decision);
            return TRUE;
        }
        webkit_policy_decision_ignore(_decision);
        // A page meant for a window of its own is shown in this view: the game has one web view.
        if (allowed)
            webkit_web_view_load_uri(_view, url.c_str());
        return TRUE;
    }

    static void ScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* _result, gpointer _self)
    {
        JSCValue* value = webkit_javascript_result_get_js_value(_result);
        if (value == nullptr || !jsc_value_is_string(value))
            return;
        gchar* text = jsc_value_to_string(value);
        static_cast<WebViewWindow*>(_self)->OnScriptMessage(text != nullptr ? text : "");
        g_free(text);
    }
};

std::unique_ptr<WebViewWindow> WebViewWindow::Create(const Rect& _frame, bool _transparentBackground,
                                                      std::string& _error)
{
    static const bool gtkReady = gtk_init_check(nullptr, nullptr);
    if (!gtkReady) {
        _error = "no display for the web view";
        return nullptr;
    }
    auto native = std::make_unique<Native>();
    native->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(native->window), FALSE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(native->window), TRUE);
    gtk_window_set_keep_above(GTK_WINDOW(native->window), TRUE);
    native->content = webkit_user_content_manager_new();
    native->view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(native->content));
    // Drawn in software: the game's own GL context keeps the GPU.
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(native->view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (_transparentBackground) {
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(native->window)))
            gtk_widget_set_visual(native->window, visual);
        gtk_widget_set_app_paintable(native->window, TRUE);
        const GdkRGBA clear{0.0, 0.0, 0.0, 0.0};
        webkit_web_view_set_background_color(native->view, &clear);
    }
    gtk_container_add(GTK_CONTAINER(native->window), GTK_WIDGET(native->view));
    gtk_widget_show(GTK_WIDGET(native->view));

    std::unique_ptr<WebViewWindow> window(new WebViewWindow(std::move(native)));
    window->m_frame = _frame;
    window->ApplyFrame();
    return window;
}

WebViewWindow::WebViewWindow(std::unique_ptr<Native> _native) : m_native(std::move(_native)), m_bridgeToken(RandomToken())
{
    g_signal_connect(m_native->view, "load-changed", G_CALLBACK(Signals::LoadChanged), this);
    g_signal_connect(m_native->view, "load-failed", G_CALLBACK(Signals::LoadFailed), this);
    g_signal_connect(m_native->view, "decide-policy", G_CALLBACK(Signals::DecidePolicy), this);
    g_signal_connect(m_native->content, (std::string("script-message-received::") + BridgeHandlerName()).c_str(),
                     G_CALLBACK(Signals::ScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler(m_native->content, BridgeHandlerName());
    m_pump = RunLoop::Main().AddPump([this] {
        Step();
        PumpEvents();
    });
}

WebViewWindow::~WebViewWindow()
{
    RunLoop::Main().RemovePump(m_pump);
    webkit_web_view_stop_loading(m_native->view);
    g_signal_handlers_disconnect_by_data(m_native->view, this);
    g_signal_handlers_disconnect_by_data(m_native->content, this);
    webkit_user_content_manager_unregister_script_message_handler(m_native->content, BridgeHandlerName());
    gtk_widget_destroy(m_native->window);
    g_object_unref(m_native->content);
    PumpEvents();
}

void WebViewWindow::SetStartScript(const std::string& _script)
{
    webkit_user_content_manager_remove_all_scripts(m_native->content);
    if (_script.empty())
        return;
    WebKitUserScript* script =
        webkit_user_script_new(_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(m_native->content, script);
    webkit_user_script_unref(script);
}

std::string WebViewWindow::OriginOf(const std::string& _url)
{
    const std::size_t colon = _url.find("://");
    if (colon == std::string::npos || colon == 0)
        return std::string();
    std::string scheme = _url.substr(0, colon);
    std::size_t end = _url.find_first_of("/?#", colon + 3);
    std::string authority = _url.substr(colon + 3, end == std::string::npos ? std::string::npos : end - colon - 3);
    // Who is asked for is not part of where the page comes from.
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    std::string origin = scheme + "://" + authority;
    std::transform(origin.begin(), origin.end(), origin.begin(), [](unsigned char _c) { return std::tolower(_c); });
    return origin;
}

void WebViewWindow::LoadUrl(const std::string& _url)
{
    webkit_web_view_load_uri(m_native->view, _url.c_str());
}

void WebViewWindow::LoadHtml(const std::string& _html, const std::string& _baseUrl)
{
    webkit_web_view_load_html(m_native->view, _html.c_str(), _baseUrl.c_str());
}

void WebViewWindow::Reload()
{
    webkit_web_view_reload(m_native->view);
}

bool WebViewWindow::CanGoBack() const
{
    return webkit_web_view_can_go_back(m_native->view);
}

bool WebViewWindow::CanGoForward() const
{
    return webkit_web_view_can_go_forward(m_native->view);
}

void WebViewWindow::GoBack()
{
    webkit_web_view_go_back(m_native->view);
}

void WebViewWindow::GoForward()
{
    webkit_web_view_go_forward(m_native->view);
}

void WebViewWindow::SetClipboardText(const std::string& _text)
{
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), _text.c_str(), static_cast<gint>(_text.size()));
    gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
}

void WebViewWindow::StopLoading()
{
    webkit_web_view_stop_loading(m_native->view);
}

std::string WebViewWindow::GetUrl() const
{
    const gchar* uri = webkit_web_view_get_uri(m_native->view);
    return uri != nullptr ? uri : "";
}

bool WebViewWindow::IsLoading() const
{
    return webkit_web_view_is_loading(m_native->view);
}

std::string WebViewWindow::EvaluateScript(const std::string& _script)
{
    struct Wait
    {
        bool done = false;
        std::string result;
    };
    auto wait = std::make_shared<Wait>();
    // The wait holds a reference, so a reply after the time-out lands safely.
    webkit_web_view_evaluate_javascript(
        m_native->view, _script.c_str(), static_cast<gssize>(_script.size()), nullptr, nullptr, nullptr,
        [](GObject* _view, GAsyncResult* _result, gpointer _wait) {
            std::unique_ptr<std::shared_ptr<Wait>> held(static_cast<std::shared_ptr<Wait>*>(_wait));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(_view), _result, &error);
            if (value != nullptr) {
                // Results come in a script context of their own, whose engine is torn down once
                // its last value goes and built again for the next: the first is kept for the
                // process. Its teardown also runs libstdc++ code that sanitizer builds check
                // against types they cannot see.
                static JSCContext* const resultContext = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
                (void)resultContext;
                if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
                    gchar* text = jsc_value_to_string(value);
                    (*held)->result = text != nullptr ? text : "";
                    g_free(text);
                }
                g_object_unref(value);
            }
            if (error != nullptr)
                g_error_free(error);
            (*held)->done = true;
        },
        new std::shared_ptr<Wait>(wait));
    const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(kScriptWaitSeconds * 1e6);
    while (!wait->done && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    }
    return wait->result;
}

void WebViewWindow::RunScript(const std::string& _script)
{
    webkit_web_view_evaluate_javascript(m_native->view, _script.c_str(), static_cast<gssize>(_script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

void WebViewWindow::SetFrame(const Rect& _frame, double _seconds)
{
    if (_seconds > 0.0) {
        m_move = Animation<Rect>{true, RunLoop::Main().Now(), _seconds, m_frame, _frame};
        return;
    }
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
    int x = 0;
    int y = 0;
    GameWindowOrigin(x, y);
    gtk_window_move(GTK_WINDOW(m_native->window), x + static_cast<int>(std::lround(m_frame.x)),
                    y + static_cast<int>(std::lround(m_frame.y)));
    gtk_window_resize(GTK_WINDOW(m_native->window), std::max(1, static_cast<int>(std::lround(m_frame.width))),
                      std::max(1, static_cast<int>(std::lround(m_frame.height))));
}

void WebViewWindow::ApplyAlpha()
{
    // Without a compositor the opacity does nothing, so a view at 0 is taken off the screen.
    gtk_widget_set_opacity(m_native->window, m_alpha);
    if (m_alpha > 0.0 && !gtk_widget_get_visible(m_native->window))
        gtk_widget_show(m_native->window);
    else if (m_alpha <= 0.0 && gtk_widget_get_visible(m_native->window))
        gtk_widget_hide(m_native->window);
}

bool WebViewWindow::IsShown() const
{
    return gtk_widget_get_visible(m_native->window);
}

void WebViewWindow::BringToFront()
{
    if (gtk_widget_get_visible(m_native->window))
        gtk_window_present(GTK_WINDOW(m_native->window));
}

void WebViewWindow::PumpEvents()
{
    for (int i = 0; i < kMaxEventsPerPump && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void WebViewWindow::OnLoadChanged(int _event)
{
    if (_event == WEBKIT_LOAD_STARTED)
        m_failed = false;
    if (_event == WEBKIT_LOAD_FINISHED && !m_failed && m_delegate != nullptr)
        m_delegate->DidFinishLoad();
}

void WebViewWindow::OnLoadFailed(const std::string& _domain, int _code, const std::string& _message)
{
    m_failed = true;
    if (m_delegate == nullptr)
        return;
    const bool cancelled = _domain == g_quark_to_string(WEBKIT_NETWORK_ERROR) && _code == WEBKIT_NETWORK_ERROR_CANCELLED;
    m_delegate->DidFailLoad(cancelled ? kCancelledError : _code, _message);
}

bool WebViewWindow::OnNavigation(const std::string& _url, int _type)
{
    return m_delegate == nullptr || m_delegate->ShouldStartLoad(_url, _type);
}

void WebViewWindow::OnScriptMessage(const std::string& _text)
{
    if (m_delegate == nullptr || m_bridgeOrigin.empty() || OriginOf(GetUrl()) != m_bridgeOrigin
        || _text.compare(0, m_bridgeToken.size(), m_bridgeToken) != 0)
        return;
    m_delegate->DidReceiveScriptMessage(_text.substr(m_bridgeToken.size()));
}

} // namespace Kelvane::Platform
