/*
 * Keeps a dialog's widgets in two places at once, as children in the scene tree and as entries of
 * a list that holds its own reference to each. Look-ups, intro animators and the content rectangle
 * work from the list and not from the tree. Adding and removing therefore have to touch both, and
 * a listed widget stays alive even after it has left the tree.
 */
#include "source/gui/Dialog.h"

#include "engine/Animation/NodeAnimator.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Core/Log.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/TextLabel.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

Dialog::~Dialog()
{
    UnlistAll();
}

void Dialog::ListWidget(Widget* _widget)
{
    _widget->Retain();
    m_widgets.Add(_widget);
}

bool Dialog::RemoveWidget(const Engine::String& _name)
{
    Widget* widget = FindWidget(_name);
    if (!widget)
        return false;
    // The list's reference keeps it alive while it leaves the tree.
    if (widget->GetParent())
        widget->GetParent()->RemoveChild(widget);
    // A single entry goes, so a widget listed twice can still be found by name through the other
    // one.
    return UnlistWidget(widget);
}

bool Dialog::UnlistWidget(Widget* _widget)
{
    for (uint32_t i = 0; i < m_widgets.GetCount(); ++i) {
        if (m_widgets[i] == _widget) {
            // The entry leaves the list before its reference is dropped, since that may destroy
            // the widget and the list must not point at it then.
            m_widgets.RemoveAt(i);
            Engine::DropReference(_widget);
            return true;
        }
    }
    return false;
}

void Dialog::UnlistAll()
{
    // The references are dropped from a copy, so anything a dying widget sets off finds the list
    // already empty and cannot disturb the loop.
    Engine::Array<Widget*> widgets(m_widgets);
    m_widgets.Clear();
    for (Widget* widget : widgets)
        Engine::DropReference(widget);
}

void Dialog::AddWidget(Widget* _widget)
{
    AddChild(_widget);
    ListWidget(_widget);
}

Widget* Dialog::FindWidget(const Engine::String& _name, bool /*_recursive*/) const
{
    for (Widget* widget : m_widgets) {
        if (widget->GetName() == _name)
            return widget;
    }
    return nullptr;
}

void Dialog::SetLabelText(const Engine::String& _name, const Engine::String& _text)
{
    Widget* label = FindWidget(_name);
    if (!label || !Engine::IsInstanceOf<TextLabel>(label)) {
        // A layout that lost a label must not take the screen down with it.
        Engine::LogError((Engine::String("dialog ") + GetName() + " has no text label " + _name).CStr());
        return;
    }
    static_cast<TextLabel*>(label)->SetText(_text, true);
}

void Dialog::AddIntroAnimators(GUIScreen* _screen)
{
    for (Widget* widget : m_widgets) {
        Engine::NodeAnimator* animator = widget->GetIntroAnimator();
        if (animator)
            animator->Reset();
        // Added even when null, which keeps the entries in step with the widgets: the third
        // widget's animator is the third entry this call adds.
        _screen->AddNodeAnimator(animator);
    }
}

Engine::Rect Dialog::GetContentRect()
{
    Engine::Rect result{0.0f, 0.0f, 0.0f, 0.0f};
    bool any = false;
    for (Widget* widget : m_widgets) {
        Engine::Rect rect = widget->GetContentRect();
        // Skipped only when both sides are empty; a wide rectangle of no height still counts.
        if (rect.maxX - rect.minX <= 0.0f && rect.maxY - rect.minY <= 0.0f)
            continue;
        if (const Engine::NodeTransform* transform = widget->GetTransform()) {
            const Engine::Vec3& position = transform->GetPosition();
            // Only the position is applied, not scale or rotation. A rectangle from -10 to 10 at x
            // 30 becomes 20 to 40, and its union with one from 0 to 15 spans 0 to 40.
            rect = Engine::Rect{rect.minX + position.x, rect.minY + position.y, rect.maxX + position.x,
                                rect.maxY + position.y};
        }
        // The first rectangle replaces the zero one; a union with that would always draw in the
        // dialog's origin.
        if (!any) {
            result = rect;
            any = true;
            continue;
        }
        result = Engine::Rect{std::min(result.minX, rect.minX), std::min(result.minY, rect.minY),
                              std::max(result.maxX, rect.maxX), std::max(result.maxY, rect.maxY)};
    }
    return result;
}

} // namespace Kelvane::Fizzgrove
