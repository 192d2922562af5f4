#pragma once

#include "engine/Collections/Map.h"
#include "engine/Core/Class.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Scenegraph/Screen.h"
#include "engine/Scenegraph/ScreenStack.h"
#include "engine/Signals/Signal.h"

#include <functional>
#include <utility>

namespace Kelvane::Engine {

// The screen manager and the entry of touches: five named stacks of screens, one
// cached instance per screen class, one root under which everything shown hangs
// (full screens, popups, the top node, overlay screens, the presentation layer,
// bottom to top), and the routing of each touch to one owning node. One window per
// process.
class Window {
public:
    static Window* s_instance;

    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    virtual void Render();
    virtual void PostRender() {}
    virtual void Update();
    // Frame start and clear.
    void PreRender();

    void PushScreen(Screen* _screen, bool _reverse, bool _slide, bool _fade);
    void PushPopup(Screen* _popup, bool _reverse, bool _slide, bool _fade);
    // Needs a popup on the stack; returns the new top.
    Screen* PopPopup(bool _reverse, bool _showNext, bool _slide, bool _fade);
    // Needs two full screens; returns the one brought back.
    Screen* PopScreen(bool _reverse, bool _slide, bool _fade);
    Screen* PopTop(bool _reverse);
    Screen* GetTopScreen();
    Screen* GetTopFullScreen();
    // An overlay shown at once, without a transition, above every screen and popup.
    void AddOverlay(Screen* _overlay);
    // Held and kept above every screen and popup pushed later.
    void SetTopNode(Node* _node);
    // What is presented over the whole game (adverts, video, cards) hangs here: it stays above
    // every screen, popup, the top node and the overlays, so it is drawn last and touched first.
    Node& GetPresentationLayer() { return *m_presentation; }
    bool IsTransitioning() const { return !m_transitions.IsEmpty(); }
    // Logged as the first transition starts and as the last one ends: touches between the two
    // are not taken, so a driver that presses as soon as a screen looks still waits for the end.
    static constexpr const char* kTransitionStartedLine = "Window: transitions started";
    static constexpr const char* kTransitionsFinishedLine = "Window: transitions finished";
    // Logged as game code switches touches off (the loading overlay, a sign-in, an advert) and on
    // again: a driver that presses waits for the second as it waits for the transitions' end.
    static constexpr const char* kInputOffLine = "Window: input off";
    static constexpr const char* kInputOnLine = "Window: input on";
    bool CanHandleInput() const { return m_inputEnabled && !IsTransitioning() && m_applicationActive; }
    // Logs a change only.
    void SetInputEnabled(bool _enabled);
    bool IsInputEnabled() const { return m_inputEnabled; }
    Node& GetRoot() { return m_screens.GetRoot(); }

    // Touches in screen pixels.
    void OnTouchBegan(const Vec2& _point);
    void OnTouchMoved(const Vec2& _point);
    void OnTouchEnded(const Vec2& _point);
    Node* GetTouchOwner() const { return m_touchOwner; }
    // The device's back key (Escape in a window): the overlay's back handler when one is set,
    // else the front screen's HandleBack, while input is taken; false when nothing took it.
    bool OnBack();
    // A view drawn over every screen outside the screen stacks (a platform service's panel)
    // takes the back key while it shows; empty gives it back to the screens.
    void SetOverlayBack(std::function<void()> _handler) { m_overlayBack = std::move(_handler); }
    // A node going away stops owning the touch, so no call reaches a destroyed node.
    static void ForgetTouchOwner(const Node* _node);

    // The one cached instance of T (by T's class name, with the argument appended).
    template <typename T>
    T* GetScreen();
    template <typename T>
    T* GetScreen(int32_t _variant);
    template <typename T>
    T* GetScreen(const String& _variant);
    // Mode 0 closes shown popups and empties the queue, 1 queues them, 2 closes
    // them, 3 shows nothing while a popup is up. With keep not 0 they stay.
    template <typename T>
    T* ShowPopup(T* _popup, bool _reverse, int32_t _mode, bool _slide, bool _fade, float _keep);
    template <typename T>
    T* SetScreen(bool _reverse, bool _slide, bool _fade);

    Crosslane_Legacy::Signal0 OnTransitionsFinished;

private:
    void OnBecomeActive() { m_applicationActive = true; }
    void OnResignActive() { m_applicationActive = false; }
    // The top node, then the overlays, then the presentation layer, back to the end of the
    // root's children.
    void KeepOrder();
    void RaisePresentationLayer();
    void PushTransition(Screen* _screen);
    Screen* CachedScreen(const String& _key) const;
    void Cache(const String& _key, Screen* _screen);
    // The screen cached under _key, else a new T made from _args and cached there.
    template <typename T, typename... Args>
    T* CachedOrNew(const String& _key, Args&&... _args);
    // Mode-dependent closing of shown popups; false when the popup is refused.
    bool MakeRoomForPopup(Screen* _popup, bool _reverse, int32_t _mode, bool _slide, bool _fade, float _keep);
    static Vec2 LocalPoint(Node* _node, const Vec2& _point);

    Node* m_touchOwner = nullptr;
    SharedPtr<Node> m_topNode;
    SharedPtr<Node> m_presentation;
    std::function<void()> m_overlayBack;
    bool m_inputEnabled = true;
    bool m_applicationActive = true;
    ScreenStack m_overlays{"OVERLAYSCREENS", this};
    ScreenStack m_screens{"SCREENSTACK", this};
    ScreenStack m_popups{"POPUPSTACK", this};
    ScreenStack m_transitions{"TRANSITIONINGSCREENS", this};
    ScreenStack m_popupQueue{"ACTIVEPOPUPS", this};
    Map<String, Screen*> m_cache;
    Vec2 m_touchStart{-1.0f, -1.0f};
};

template <typename T, typename... Args>
T* Window::CachedOrNew(const String& _key, Args&&... _args)
{
    if (Screen* screen = CachedScreen(_key))
        return static_cast<T*>(screen);
    T* screen = new T(std::forward<Args>(_args)...);
    Cache(_key, screen);
    return screen;
}

template <typename T>
T* Window::GetScreen()
{
    return CachedOrNew<T>(T::StaticClass()->GetName());
}

template <typename T>
T* Window::GetScreen(int32_t _variant)
{
    return CachedOrNew<T>(T::StaticClass()->GetName() + String::FromInt(_variant), _variant);
}

template <typename T>
T* Window::GetScreen(const String& _variant)
{
    return CachedOrNew<T>(T::StaticClass()->GetName() + _variant, _variant);
}

template <typename T>
T* Window::ShowPopup(T* _popup, bool _reverse, int32_t _mode, bool _slide, bool _fade, float _keep)
{
    if (m_popups.IsEmpty()) {
        if (Screen* top = GetTopFullScreen())
            top->LoseFocus();
    } else if (!MakeRoomForPopup(_popup, _reverse, _mode, _slide, _fade, _keep)) {
        return _mode == 3 ? nullptr : _popup;
    }
    _popup->SetBackingEnabled(true);
    PushPopup(_popup, _reverse, _slide, _fade);
    return _popup;
}

template <typename T>
T* Window::SetScreen(bool _reverse, bool _slide, bool _fade)
{
    m_popupQueue.Clear();
    while (!m_popups.IsEmpty())
        PopPopup(_reverse, false, _slide, _fade);
    T* screen = GetScreen<T>();
    screen->SetBackingEnabled(false);
    PushScreen(screen, _reverse, _slide, _fade);
    return screen;
}

} // namespace Kelvane::Engine
