// The web view's module: WebKitGTK behind WebViewNative, loaded on the first view.
#include "platform/webview/WebViewNative.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace Kelvane::Platform {

namespace {

// Three GTK objects make up one view: a top-level window, the web view inside it, and the content
// manager that carries the start script and the message handler. The signal handlers are static
// because GLib calls plain functions. Each gets this object as its user data and passes the signal
// on to m_events, so the handlers must be disconnected before the object goes.
class GtkWebView final : public WebViewNative
{
public:
    // Builds the window without showing it. It comes on the screen with the first SetOpacity above
    // 0, so pages can load and the frame can be set beforehand.
    GtkWebView(bool _transparentBackground, const char* _handlerName, Events* _events)
        : m_events(_events), m_handlerName(_handlerName)
    {
        m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_decorated(GTK_WINDOW(m_window), FALSE);
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(m_window), TRUE);
        gtk_window_set_keep_above(GTK_WINDOW(m_window), TRUE);
        // The game's window keeps the keyboard focus when the view shows: losing it stops the
        // game's frames, and with them the pump that runs this view's events, which would leave
        // the view undrawn and the game deaf to the player.
        gtk_window_set_focus_on_map(GTK_WINDOW(m_window), FALSE);
        // The manager is made first because a web view takes its manager only at construction. The
        // reference returned here belongs to this object, and the destructor gives it back.
        m_content = webkit_user_content_manager_new();
        m_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(m_content));
        // Drawn in software: the game's own GL context keeps the GPU.
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(m_view),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        // Transparency needs all of these steps: a window visual with an alpha channel, GTK kept
        // from painting the theme's background, and a clear background in the view itself. The
        // visual has to be chosen before the window is realized, so this comes ahead of any show.
        // On a screen without such a visual the window keeps its default one.
        if (_transparentBackground) {
            if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(m_window)))
                gtk_widget_set_visual(m_window, visual);
            gtk_widget_set_app_paintable(m_window, TRUE);
            const GdkRGBA clear{0.0, 0.0, 0.0, 0.0};
            webkit_web_view_set_background_color(m_view, &clear);
        }
        // The container takes over the view's floating reference, so destroying the window also
        // releases the view. Only the view is shown here, and it appears once its window does.
        gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
        gtk_widget_show(GTK_WIDGET(m_view));

        g_signal_connect(m_view, "load-changed", G_CALLBACK(LoadChanged), this);
        g_signal_connect(m_view, "load-failed", G_CALLBACK(LoadFailed), this);
        g_signal_connect(m_view, "decide-policy", G_CALLBACK(DecidePolicy), this);
        // The handler's name is the signal's detail, so messages to other handlers do not arrive
        // here. It is connected before the name is registered, so that no message can come in with
        // nobody listening.
        g_signal_connect(m_content, ("script-message-received::" + m_handlerName).c_str(), G_CALLBACK(ScriptMessage),
                         this);
        webkit_user_content_manager_register_script_message_handler(m_content, m_handlerName.c_str());
    }

    // The handlers go first, since destroying the window may still emit signals and these would
    // reach a half-destroyed object. The view goes with its window, and the manager, which has a
    // reference of its own, is released last.
    ~GtkWebView() override
    {
        webkit_web_view_stop_loading(m_view);
        g_signal_handlers_disconnect_by_data(m_view, this);
        g_signal_handlers_disconnect_by_data(m_content, this);
        webkit_user_content_manager_unregister_script_message_handler(m_content, m_handlerName.c_str());
        gtk_widget_destroy(m_window);
        g_object_unref(m_content);
    }

    void SetStartScript(const std::string& _script) override
    {
        // Scripts add up in the manager, so the old one is removed before the new one is added. An
        // empty script therefore just clears it. A page already loaded is not affected.
        webkit_user_content_manager_remove_all_scripts(m_content);
        if (_script.empty())
            return;
        WebKitUserScript* script =
            webkit_user_script_new(_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(m_content, script);
        // The manager holds its own reference to the script, so ours is dropped.
        webkit_user_script_unref(script);
    }

    void LoadUrl(const std::string& _url) override { webkit_web_view_load_uri(m_view, _url.c_str()); }
    void LoadHtml(const std::string& _html, const std::string& _baseUrl) override
    {
        webkit_web_view_load_html(m_view, _html.c_str(), _baseUrl.c_str());
    }
    void Reload() override { webkit_web_view_reload(m_view); }
    bool CanGoBack() const override { return webkit_web_view_can_go_back(m_view); }
    bool CanGoForward() const override { return webkit_web_view_can_go_forward(m_view); }
    void GoBack() override { webkit_web_view_go_back(m_view); }
    void GoForward() override { webkit_web_view_go_forward(m_view); }
    void StopLoading() override { webkit_web_view_stop_loading(m_view); }
    std::string GetUrl() const override
    {
        // WebKit gives null before anything has been loaded, and a std::string must not be built
        // from null.
        const gchar* uri = webkit_web_view_get_uri(m_view);
        return uri != nullptr ? uri : "";
    }
    bool IsLoading() const override { return webkit_web_view_is_loading(m_view); }

    // Makes an asynchronous call look synchronous by running the main GLib context until the reply
    // arrives or time runs out. Other GTK events are handled during the wait, so load, navigation
    // and message events can reach m_events before this returns.
    std::string EvaluateScript(const std::string& _script, double _seconds) override
    {
        // Shared between this call and the reply callback, whichever of them ends last.
        struct Wait
        {
            bool done = false;
            std::string result;
        };
        auto wait = std::make_shared<Wait>();
        // The wait holds a reference, so a reply after the time-out lands safely.
        webkit_web_view_evaluate_javascript(
            m_view, _script.c_str(), static_cast<gssize>(_script.size()), nullptr, nullptr, nullptr,
            [](GObject* _view, GAsyncResult* _result, gpointer _wait) {
                // The callback's own reference, allocated with the request below. Holding it in a
                // unique_ptr frees it however the callback ends.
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
                    // Undefined and null would turn into the words "undefined" and "null", so they
                    // are left as an empty result.
                    if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
                        gchar* text = jsc_value_to_string(value);
                        (*held)->result = text != nullptr ? text : "";
                        g_free(text);
                    }
                    g_object_unref(value);
                }
                // A script that throws ends here with no value. The wait is still marked done, so
                // the caller gets an empty text at once instead of sitting out the time.
                if (error != nullptr)
                    g_error_free(error);
                (*held)->done = true;
            },
            new std::shared_ptr<Wait>(wait));
        // The monotonic clock counts microseconds and ignores changes of the system time. For 30
        // seconds the deadline lies 30,000,000 ahead.
        const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(_seconds * 1e6);
        // Each iteration is non-blocking, so the deadline is checked between events. When nothing
        // is pending, a sleep of 1 ms keeps the loop from spinning. After a time-out the result is
        // still empty.
        while (!wait->done && g_get_monotonic_time() < deadline) {
            if (!g_main_context_iteration(nullptr, FALSE))
                g_usleep(1000);
        }
        return wait->result;
    }

    // With no callback, both the result and any script error are dropped.
    void RunScript(const std::string& _script) override
    {
        webkit_web_view_evaluate_javascript(m_view, _script.c_str(), static_cast<gssize>(_script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    }

    void Place(int _x, int _y, int _width, int _height) override
    {
        gtk_window_move(GTK_WINDOW(m_window), _x, _y);
        gtk_window_resize(GTK_WINDOW(m_window), _width, _height);
    }

    void SetOpacity(double _alpha) override
    {
        // Without a compositor the opacity does nothing, so a view at 0 is taken off the screen.
        gtk_widget_set_opacity(m_window, _alpha);
        // Shows or hides only on a change, so the many steps of a fade do not repeat the call. A
        // fade from 0 to 1 shows the window at its first step above 0, and one down to 0 hides it
        // at the last step.
        if (_alpha > 0.0 && !gtk_widget_get_visible(m_window))
            gtk_widget_show(m_window);
        else if (_alpha <= 0.0 && gtk_widget_get_visible(m_window))
            gtk_widget_hide(m_window);
    }

    bool IsShown() const override { return gtk_widget_get_visible(m_window); }

    void BringToFront() override
    {
        // Raised only: presenting the window would also take the game's focus.
        if (gtk_widget_get_visible(m_window))
            gdk_window_raise(gtk_widget_get_window(m_window));
    }

private:
    // WebKit also signals redirects and the commit of a load, which are not passed on. It signals
    // a finish after a failed load too, so the listener has to tell the two apart.
    static void LoadChanged(WebKitWebView*, WebKitLoadEvent _event, gpointer _self)
    {
        Events* events = static_cast<GtkWebView*>(_self)->m_events;
        if (_event == WEBKIT_LOAD_STARTED)
            events->OnLoadStarted();
        else if (_event == WEBKIT_LOAD_FINISHED)
            events->OnLoadFinished();
    }

    static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* _error, gpointer _self)
    {
        // Error codes are numbered separately in each domain, so the code alone does not prove a
        // cancelled load.
        const bool cancelled = _error->domain == WEBKIT_NETWORK_ERROR && _error->code == WEBKIT_NETWORK_ERROR_CANCELLED;
        static_cast<GtkWebView*>(_self)->m_events->OnLoadFailed(cancelled, _error->code,
                                                                _error->message != nullptr ? _error->message : "");
        // FALSE lets WebKit go on with its own handling of the failure.
        return FALSE;
    }

    // Asks the listener about navigations and new-window requests. TRUE tells WebKit that the
    // decision has been made here, and FALSE leaves it to WebKit's default.
    static gboolean DecidePolicy(WebKitWebView* _view, WebKitPolicyDecision* _decision, WebKitPolicyDecisionType _type,
                                 gpointer _self)
    {
        // Response decisions carry no navigation action, so they must leave before the cast below.
        if (_type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && _type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(_decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const gchar* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
        const std::string url = uri != nullptr ? uri : "";
        // WebKit numbers its navigation types from 0 for a clicked link to 5 for other, the same
        // as WebViewWindow::NavigationType, so the value is passed on unchanged.
        const bool allowed = static_cast<GtkWebView*>(_self)->m_events->OnNavigation(
            url, webkit_navigation_action_get_navigation_type(action));
        if (allowed && _type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            webkit_policy_decision_use(_decision);
            return TRUE;
        }
        // Reached by refused navigations and by every new-window request. An allowed new window is
        // ignored as a window and loaded here instead, and that load comes through DecidePolicy
        // again as an ordinary navigation, so the listener is asked a second time.
        webkit_policy_decision_ignore(_decision);
        // A page meant for a window of its own is shown in this view: the game has one web view.
        if (allowed)
            webkit_web_view_load_uri(_view, url.c_str());
        return TRUE;
    }

    // Takes strings only. A page that posts a number or an object is ignored, so structured data
    // has to be turned into text first.
    static void ScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* _result, gpointer _self)
    {
        // The value still belongs to the result, so it is not released here. The text made from it
        // is a new allocation and is.
        JSCValue* value = webkit_javascript_result_get_js_value(_result);
        if (value == nullptr || !jsc_value_is_string(value))
            return;
        gchar* text = jsc_value_to_string(value);
        static_cast<GtkWebView*>(_self)->m_events->OnScriptMessage(text != nullptr ? text : "");
        g_free(text);
    }

    // Not owned; it must outlive this object.
    Events* m_events;
    // A copy, since the destructor needs the name again to unregister the handler.
    std::string m_handlerName;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WebKitUserContentManager* m_content = nullptr;
};

// Starts GTK on the first call and keeps the answer for the process, so a failed start is not
// tried again. Unlike gtk_init, the checking form returns when there is no display instead of
// ending the program.
bool GtkReady()
{
    static const bool ready = [] {
        // GTK would switch the whole program to the user's locale, and printf and strtod with it:
        // a comma decimal point in saves, prices, requests and scripts.
        gtk_disable_setlocale();
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return ready;
}

// The caller owns the returned view and deletes it through WebViewNative's virtual destructor.
WebViewNative* Create(bool _transparentBackground, const char* _handlerName, WebViewNative::Events* _events,
                      std::string& _error)
{
    if (!GtkReady()) {
        _error = "no display for the web view";
        return nullptr;
    }
    return new GtkWebView(_transparentBackground, _handlerName, _events);
}

void SetClipboardText(const std::string& _text)
{
    if (!GtkReady())
        return;
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), _text.c_str(), static_cast<gint>(_text.size()));
    // Asks the desktop's clipboard manager to keep the text, which would otherwise be lost when
    // the program ends.
    gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
}

} // namespace

} // namespace Kelvane::Platform

// C linkage keeps the name unmangled, so that it can be looked up as kWebViewModuleEntry. The
// table is static and stays valid as long as the module is loaded.
extern "C" __attribute__((visibility("default"))) const Kelvane::Platform::WebViewModule* KelvaneWebViewModule()
{
    static const Kelvane::Platform::WebViewModule module{&Kelvane::Platform::Create,
                                                        &Kelvane::Platform::SetClipboardText};
    return &module;
}
