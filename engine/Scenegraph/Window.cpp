/*
 * Decides which screens hang under the root, how they change places and which node receives a
 * touch. Pushes and pops start the transitions and list the moving screens in m_transitions; input
 * is refused until Update has retired them all. The stacks hold plain pointers, so a screen lives
 * by the references of the root's child list, the cache or an outside holder. A touch belongs to
 * the first node that accepts its beginning, and moves and the end go to that node unless an
 * ancestor takes over.
 */
#include "engine/Scenegraph/Window.h"

#include "engine/Core/EventChannel.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Scenegraph/PickingTest.h"
#include "engine/Scenegraph/Tween.h"

namespace Kelvane::Engine {

Window* Window::s_instance = nullptr;

Window::Window() : m_presentation(new Node())
{
    s_instance = this;
    m_presentation->SetName("PresentationLayer");
    GetRoot().AddChild(m_presentation.Get());
    Platform::InitialiseGraphics();
    DidBecomeActiveChannel.AddListener(this, &Window::OnBecomeActive);
    WillResignActiveChannel.AddListener(this, &Window::OnResignActive);
}

Window::~Window()
{
    // The channels must not call into a destroyed window.
    DidBecomeActiveChannel.RemoveListener(this, &Window::OnBecomeActive);
    WillResignActiveChannel.RemoveListener(this, &Window::OnResignActive);
    GetRoot().RemoveAllChildren();
    m_touchOwner = nullptr;
    // The cache's reference goes; a screen someone else still holds lives on with them.
    Map<String, Screen*>::Iterator walk = m_cache.GetIterator();
    while (walk.m_index < walk.m_count - 1)
        DropReference(m_cache.Next(walk));
    m_cache.Clear();
    m_topNode = SharedPtr<Node>();
    m_presentation = SharedPtr<Node>();
    // A window replaced by a newer one leaves the graphics to its successor.
    if (s_instance == this) {
        Platform::ShutdownGraphics();
        s_instance = nullptr;
    }
}

void Window::ForgetTouchOwner(const Node* _node)
{
    // Nodes can also go away while no window exists, hence the null test.
    if (s_instance != nullptr && s_instance->m_touchOwner == _node)
        s_instance->m_touchOwner = nullptr;
}

void Window::SetInputEnabled(bool _enabled)
{
    if (_enabled == m_inputEnabled)
        return;
    m_inputEnabled = _enabled;
    LogInfo(_enabled ? kInputOnLine : kInputOffLine);
}

void Window::Update()
{
    bool retired = false;
    // Only the top entry is tested: a finished screen below it waits until those above are done,
    // which delays the end of the whole transition but never loses an entry.
    while (!m_transitions.IsEmpty() && m_transitions.Top()->IsTransitionDone()) {
        m_transitions.Pop();
        retired = true;
    }
    if (retired && m_transitions.IsEmpty()) {
        LogInfo(kTransitionsFinishedLine);
        if (Screen* top = GetTopScreen()) {
            OnTransitionsFinished.Emit();
            top->GainFocus();
        }
    }
    // Tweens run before the tree, so what a delayed call changes is already seen by this frame's
    // node updates.
    UpdateTweens(GetFrameDelta());
    GetRoot().UpdateTree();
}

void Window::PreRender()
{
    Platform::BeginFrame();
    Platform::Clear(true, false);
}

void Window::Render()
{
    GetRoot().Render();
}

void Window::KeepOrder()
{
    Node& root = GetRoot();
    if (m_topNode) {
        const SharedPtr<Node> keep = m_topNode;
        root.RemoveChild(m_topNode.Get());
        root.AddChild(m_topNode.Get());
    }
    for (Screen* overlay : m_overlays) {
        // The overlay stack holds no reference and RemoveChild may drop the last one; keep carries
        // the overlay over to AddChild.
        const SharedPtr<Node> keep(overlay);
        root.RemoveChild(overlay);
        root.AddChild(overlay);
    }
    RaisePresentationLayer();
}

void Window::RaisePresentationLayer()
{
    Node& root = GetRoot();
    const SharedPtr<Node> keep = m_presentation;
    root.RemoveChild(m_presentation.Get());
    root.AddChild(m_presentation.Get());
}

void Window::PushTransition(Screen* _screen)
{
    if (m_transitions.IsEmpty())
        LogInfo(kTransitionStartedLine);
    m_transitions.Push(_screen);
}

void Window::PushScreen(Screen* _screen, bool _reverse, bool _slide, bool _fade)
{
    const float d = _reverse ? -1.0f : 1.0f;
    Screen* old = m_screens.TopOrNull();
    // Pushing the screen already on top changes nothing, so it neither restarts its slide nor
    // enters the stack twice in a row.
    if (old == _screen)
        return;
    if (old != nullptr) {
        // The new screen starts one full step from wherever the old one is: with the old one still
        // at 0.25 and d at 1, it starts at 1.25.
        _screen->SetTransitionPosition(d + old->GetTransitionPosition());
        _screen->StartTransitionIn(_reverse, _slide, _fade);
        old->StartTransitionOut(_reverse, _slide, _fade);
        PushTransition(_screen);
        PushTransition(old);
    } else {
        _screen->SetTransitionPosition(d);
        _screen->StartTransitionIn(_reverse, _slide, _fade);
        PushTransition(_screen);
    }
    (_screen->IsOverlay() ? m_overlays : m_screens).Push(_screen);
    GetRoot().AddChild(_screen);
    KeepOrder();
}

void Window::PushPopup(Screen* _popup, bool _reverse, bool _slide, bool _fade)
{
    if (m_popups.TopOrNull() == _popup)
        return;
    _popup->SetTransitionPosition(_reverse ? -1.0f : 1.0f);
    _popup->StartTransitionIn(_reverse, _slide, _fade);
    PushTransition(_popup);
    (_popup->IsOverlay() ? m_overlays : m_popups).Push(_popup);
    GetRoot().AddChild(_popup);
    KeepOrder();
}

void Window::AddOverlay(Screen* _overlay)
{
    m_overlays.Push(_overlay);
    GetRoot().AddChild(_overlay);
    KeepOrder();
}

Screen* Window::PopPopup(bool _reverse, bool _showNext, bool _slide, bool _fade)
{
    Screen* top = m_popups.Pop();
    top->StartTransitionOut(_reverse, _slide, _fade);
    PushTransition(top);
    // The popup beneath was never slid out when this one covered it, so it needs no transition to
    // become the front one again.
    if (!m_popups.IsEmpty())
        return m_popups.Top();
    // The queue is a stack too, so the popup queued last is shown first.
    if (_showNext && !m_popupQueue.IsEmpty()) {
        Screen* next = m_popupQueue.Pop();
        PushPopup(next, _reverse, true, true);
        return next;
    }
    return GetTopFullScreen();
}

Screen* Window::PopScreen(bool _reverse, bool _slide, bool _fade)
{
    // Both stack reads rely on two full screens being present; the second one is read after the
    // first has been popped.
    Screen* old = m_screens.Pop();
    Screen* returning = m_screens.Top();
    returning->SetTransitionPosition(_reverse ? -1.0f : 1.0f);
    returning->StartTransitionIn(_reverse, _slide, _fade);
    // The leaving screen starts from rest even if it was still sliding in.
    old->SetTransitionPosition(0.0f);
    old->StartTransitionOut(_reverse, _slide, _fade);
    PushTransition(old);
    PushTransition(returning);
    // A completed slide-out took this screen out of the tree, while an unfinished one left it
    // there; the test keeps it from being added twice. Going in first puts it beneath the other
    // children.
    if (GetRoot().FindChildById(returning->GetId()) == nullptr)
        GetRoot().AddChildFirst(returning);
    KeepOrder();
    return returning;
}

Screen* Window::PopTop(bool _reverse)
{
    if (!m_popups.IsEmpty())
        return PopPopup(_reverse, true, true, true);
    return PopScreen(_reverse, true, true);
}

Screen* Window::GetTopScreen()
{
    if (Screen* popup = m_popups.TopOrNull())
        return popup;
    return m_screens.TopOrNull();
}

Screen* Window::GetTopFullScreen()
{
    return m_screens.TopOrNull();
}

void Window::SetTopNode(Node* _node)
{
    // A null _node just clears the place, since AddChild ignores null.
    if (m_topNode)
        GetRoot().RemoveChild(m_topNode.Get());
    m_topNode = SharedPtr<Node>(_node);
    GetRoot().AddChild(_node);
    RaisePresentationLayer();
}

// Expects at least one popup on the stack, which ShowPopup checks first. A keep other than 0
// leaves the shown popups up, yet mode 0 still empties the queue.
bool Window::MakeRoomForPopup(Screen* _popup, bool _reverse, int32_t _mode, bool _slide, bool _fade, float _keep)
{
    if (_mode == 3 || m_popups.Top() == _popup)
        return false;
    if (_keep == 0.0f) {
        while (!m_popups.IsEmpty()) {
            if (_mode == 1) {
                // Queued from the top down: with A under B, B goes in first and A last, so A comes
                // back first. PopPopup gets false for _showNext, or it would take popups straight
                // back out of the queue being filled.
                m_popupQueue.Push(m_popups.Top());
                PopPopup(_reverse, false, _slide, _fade);
            } else {
                PopPopup(!_reverse, false, _slide, _fade);
            }
        }
    }
    if (_mode == 0)
        m_popupQueue.Clear();
    return true;
}

Screen* Window::CachedScreen(const String& _key) const
{
    Screen* screen = nullptr;
    m_cache.TryGetValue(_key, screen);
    return screen;
}

void Window::Cache(const String& _key, Screen* _screen)
{
    m_cache.Insert(_key, _screen);
    // The cache's own reference, given back in the destructor. Without it a screen would be
    // destroyed on leaving the tree when nobody else held it.
    _screen->Retain();
}

Vec2 Window::LocalPoint(Node* _node, const Vec2& _point)
{
    return _node->GetWorldTransform().GetInverse().TransformPoint(_point);
}

void Window::OnTouchBegan(const Vec2& _point)
{
    if (!CanHandleInput())
        return;
    m_touchStart = _point;
    PickingTest2d picking(_point);
    picking.Pick(&GetRoot());
    const Array<PickingTest::Result>& results = picking.GetResults();
    // Walked from the last hit to the first, so a node in front is offered the touch before those
    // beneath it.
    for (uint32_t i = results.GetCount(); i-- > 0;) {
        const PickingTest::Result& result = results[i];
        if (result.node->OnTouchBegin(_point, Vec2(result.local.x, result.local.y))) {
            m_touchOwner = result.node;
            return;
        }
    }
}

void Window::OnTouchMoved(const Vec2& _point)
{
    if (!CanHandleInput()) {
        // The owner is dropped without an OnTouchEnd call.
        m_touchOwner = nullptr;
        return;
    }
    if (m_touchOwner == nullptr)
        return;
    Node* owner = m_touchOwner;
    owner->OnTouchMove(_point, LocalPoint(owner, _point));
    // The move may have ended the owner; it is cleared then.
    if (m_touchOwner != owner)
        return;
    // The nearest ancestor that both intercepts the drag and accepts a beginning becomes the
    // owner. The former owner's touch is ended at marker coordinates with true, where a lifted
    // finger passes false.
    for (Node* ancestor = owner->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
        if (!ancestor->InterceptsTouch(m_touchStart, _point))
            continue;
        if (!ancestor->OnTouchBegin(_point, LocalPoint(ancestor, _point)))
            continue;
        const Vec2 nowhere(Math::UnsetMarker(), Math::UnsetMarker());
        // The ancestor's OnTouchBegin may have ended the owner, and then it must not be called.
        if (m_touchOwner == owner)
            owner->OnTouchEnd(nowhere, nowhere, true);
        m_touchOwner = ancestor;
        return;
    }
}

bool Window::OnBack()
{
    if (!CanHandleInput())
        return false;
    // An overlay handler comes before all screens and always uses up the key.
    if (m_overlayBack) {
        m_overlayBack();
        return true;
    }
    Screen* front = GetTopScreen();
    return front != nullptr && front->HandleBack();
}

void Window::OnTouchEnded(const Vec2& _point)
{
    if (!CanHandleInput()) {
        m_touchOwner = nullptr;
        return;
    }
    Node* owner = m_touchOwner;
    if (owner == nullptr)
        return;
    // Cleared before the call, so a handler that destroys the node or asks for the touch owner
    // finds none left.
    m_touchOwner = nullptr;
    owner->OnTouchEnd(_point, LocalPoint(owner, _point), false);
}

} // namespace Kelvane::Engine
