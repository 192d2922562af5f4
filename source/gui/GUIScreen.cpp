/*
 * Runs a screen through one showing. The start of the transition in only marks the layout as
 * wanted; later Update calls build it, bind it and run the first-show hook, and the end of the
 * transition out takes it all down and resets the state for the next showing. The touch manager,
 * held by a reference of the screen's own, moves between last and first child as this goes on.
 */
#include "source/gui/GUIScreen.h"
#include "source/gui/LayoutScale.h"

#include "engine/Core/Assert.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Platform.h"
#include "source/gui/Button.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Fizzgrove {

using Engine::Node;
using Engine::Vec2;

Engine::EventChannel GUIScreen::s_transitionInStarted;
Engine::EventChannel GUIScreen::s_transitionInDone;
Engine::EventChannel GUIScreen::s_transitionOutStarted;
Engine::EventChannel GUIScreen::s_transitionOutDone;
// A null gate counts as a yes and a null sound hook as silence, so a screen works before any of
// the three is set.
bool (*GUIScreen::s_canBuildLayout)() = nullptr;
bool (*GUIScreen::s_canShowScreen)() = nullptr;
void (*GUIScreen::s_playSound)(int32_t) = nullptr;

// Closing comes before confirming: a popup with both closes, and a notice with only its OK
// takes the OK, which closes it.
const char* const GUIScreen::kCloseButtonNames[] = {
    "button_close", "close_button", "button_back", "back_button", "button_cancel", "button_no",
    "button_end_game", "button_meta_end_game", "button_ok", "ok_button", "button_okay", "okay_button",
    "button_update", nullptr};

namespace {

constexpr int32_t kScreenPriority = 100;

float DeviceWidth() { return float(Engine::GetScreenWidth()); }
float DeviceHeight() { return float(Engine::GetScreenHeight()); }

// Depth first, a node before its children.
void CollectPaneWidgets(Node* _node, Engine::Array<Widget*>& _into)
{
    // Each widget found gets a reference the caller must drop, one for every time it is listed.
    if (Engine::IsInstanceOf<ScrollPane>(_node)) {
        const ScrollPane* pane = static_cast<const ScrollPane*>(_node);
        for (uint32_t i = 0; i < pane->GetWidgetCount(); ++i) {
            pane->GetWidgetAt(i)->Retain();
            _into.Add(pane->GetWidgetAt(i));
        }
    }
    for (Node* child = _node->GetFirstChild(); child; child = child->GetNextSibling())
        CollectPaneWidgets(child, _into);
}

} // namespace

float GUIScreen::LayoutScale(float _width, float _height)
{
    return LayoutScales::ScaleFor(_width, _height, LayoutScales::kTallDesignHeight);
}

// A 1280 x 2080 device has scale 2 and a canvas of 1280 x 1920, so the offsets are 0 and 80.
Vec2 GUIScreen::LayoutOffset(float _width, float _height)
{
    const float scale = LayoutScale(_width, _height);
    return Vec2(float(LayoutScales::MarginFor(_width, LayoutScales::kDesignWidth * scale)),
                float(LayoutScales::MarginFor(_height, LayoutScales::kDesignHeight * scale)));
}

GUIScreen::GUIScreen(const Engine::String& _layoutName, uint32_t _kind, uint32_t _transition)
    : GUIScreen(_layoutName, _kind, _transition, 640.0f * LayoutScale(DeviceWidth(), DeviceHeight()),
                960.0f * LayoutScale(DeviceWidth(), DeviceHeight()), LayoutScale(DeviceWidth(), DeviceHeight()),
                LayoutOffset(DeviceWidth(), DeviceHeight()).x, LayoutOffset(DeviceWidth(), DeviceHeight()).y)
{
}

GUIScreen::GUIScreen(const Engine::String& _layoutName, uint32_t _kind, uint32_t /*_transition*/, float _width,
                     float _height, float _scale, float _x, float _y)
    : Screen(_width, _height, _scale, _x, _y, false), m_touchManager(new TouchInputManager()),
      m_layoutName(_layoutName)
{
    SetKind(_kind);
    m_touchManager->AddTouchHandler(this, kScreenPriority);
}

GUIScreen::~GUIScreen()
{
    // During destruction virtual calls stop at this class: a derived OnLayoutUnloaded no longer
    // runs from here, so a screen still showing has to let go of its bindings in its own
    // destructor.
    UnloadLayout();
}

void GUIScreen::OnLayoutRequested()
{
    // A second request within one showing must not clear the animators already gathered for it.
    if (m_layoutRequested)
        return;
    m_introAnimators.Clear();
    m_layoutRequested = true;
}

// In front means last child, behind means first child. The node is taken from its old parent
// before it is added again.
void GUIScreen::MoveTouchManager(bool _inFront)
{
    TouchInputManager* manager = m_touchManager.Get();
    if (Node* parent = manager->GetParent())
        parent->RemoveChild(manager); // our own reference keeps it
    if (_inFront)
        AddChild(manager);
    else
        AddChildFirst(manager);
}

void GUIScreen::PlaySound(int32_t _sound) const
{
    if (_sound != kSoundNone && s_playSound)
        s_playSound(_sound);
}

void GUIScreen::OnBack(const Engine::String& /*_source*/)
{
    Scene* layout = GetLayout();
    if (layout == nullptr || m_backIgnored)
        return;
    // A button counts as shown when it and every ancestor below the layout are visible and active.
    // The layout's own flags are not asked, and a chain that never meets the layout gives false.
    const auto shown = [layout](const Engine::Node* _node) {
        for (; _node != nullptr && _node != layout; _node = _node->GetParent()) {
            if (!_node->IsVisible() || !_node->IsActive())
                return false;
        }
        return _node == layout;
    };
    for (const char* const* name = kCloseButtonNames; *name != nullptr; ++name) {
        // The cast gives null for a missing name and for a node that is no Button, so both fall
        // through to the next name. With button_back hidden and button_ok shown, the OK is
        // pressed.
        auto* button = dynamic_cast<Button*>(layout->FindDescendant(*name));
        if (button != nullptr && button->IsTouchEnabled() && shown(button)) {
            button->m_clickSignal.Emit(button->GetName());
            return;
        }
    }
}

bool GUIScreen::Update()
{
    if (!Screen::Update())
        return false;
    if (!m_layoutRequested)
        return true;
    // The gate is asked every frame until the layout exists. A failed load leaves m_layout null,
    // so the next frame tries again and nothing below runs.
    if (!m_layout) {
        if (s_canBuildLayout && !s_canBuildLayout())
            return true;
        m_layout = Scene::Load(m_layoutName);
        if (!m_layout)
            return true; // logged; the screen shows nothing of its layout
        AddChild(m_layout);
    }
    // The flag is set after the hook, so IsLayoutBound is still false inside OnLayoutLoaded.
    // DetachLayout clears it but keeps the layout, which is then bound again here without a new
    // load.
    if (!m_layoutBound) {
        OnLayoutLoaded();
        m_layoutBound = true;
        MoveTouchManager(false);
    }
    UpdateScreen(uint32_t(Engine::GetFrameDelta()));
    // The first frame with a bound layout only moves the state from 0 to 1, so OnFirstShow comes
    // on the second at the earliest, later while s_canShowScreen says no. State 2 keeps it from
    // running twice in a showing.
    if (m_firstShowState == 0) {
        m_firstShowState = 1;
    } else if (m_firstShowState == 1 && (!s_canShowScreen || s_canShowScreen())) {
        OnFirstShow();
        m_firstShowState = 2;
    }
    return true;
}

void GUIScreen::OnTransitionInStarted()
{
    OnLayoutRequested();
    MoveTouchManager(true);
    s_transitionInStarted.Fire();
    PlaySound(m_openSound);
    Screen::OnTransitionInStarted();
}

void GUIScreen::OnTransitionInDone()
{
    if (m_touchManager->GetParent() == this)
        RemoveChild(m_touchManager.Get());
    AddChildFirst(m_touchManager.Get());
    s_transitionInDone.Fire();
    Screen::OnTransitionInDone();
}

void GUIScreen::OnTransitionOutStarted()
{
    MoveTouchManager(true);
    s_transitionOutStarted.Fire();
    PlaySound(m_closeSound);
    Screen::OnTransitionOutStarted();
}

void GUIScreen::OnTransitionOutDone()
{
    // Unloaded before the event fires, so a listener finds the layout already gone.
    UnloadLayout();
    s_transitionOutDone.Fire();
    m_firstShowState = 0;
    Screen::OnTransitionOutDone();
}

void GUIScreen::DetachLayout()
{
    if (!m_layout)
        return;
    // Retained first, because removal gives up the parent's reference. UnloadLayout later drops
    // this one when it finds the layout without this screen as its parent.
    m_layout->Retain();
    RemoveChild(m_layout);
    m_layoutBound = false;
}

void GUIScreen::UnloadLayout()
{
    // Makes a repeated call harmless, such as the destructor's after a finished transition out.
    if (!m_layoutRequested)
        return;
    // The hook runs while the widgets still exist, and only if OnLayoutLoaded had run to
    // completion for them.
    if (m_layoutBound) {
        if (m_touchManager->GetParent() == this)
            RemoveChild(m_touchManager.Get());
        OnLayoutUnloaded();
    }
    // The extra references keep the panes' widgets alive while the tree comes down; they are
    // dropped last, once the layout pointer and flags are reset.
    Engine::Array<Widget*> paneWidgets;
    if (m_layout) {
        CollectPaneWidgets(m_layout, paneWidgets);
        if (m_layout->GetParent() == this)
            RemoveChild(m_layout);
        else
            Engine::DropReference(m_layout); // detached: ours alone
        m_layout = nullptr;
    }
    m_layoutBound = false;
    m_layoutRequested = false;
    for (Widget* widget : paneWidgets)
        Engine::DropReference(widget);
}

void GUIScreen::AddIntroAnimators(const Engine::String& _dialogName)
{
    // Needs a built layout, so the earliest place to call it is OnLayoutLoaded. The assert is what
    // vouches for the static cast below.
    Widget* dialog = m_layout ? m_layout->FindWidget(_dialogName) : nullptr;
    KELVANE_ASSERT(dialog && Engine::IsInstanceOf<Dialog>(dialog), "source/gui/GUIScreen");
    static_cast<Dialog*>(dialog)->AddIntroAnimators(this);
}

} // namespace Kelvane::Fizzgrove
