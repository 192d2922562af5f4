#pragma once
#include "engine/Collections/Array.h"
#include "source/gui/Widget.h"

namespace Kelvane::Fizzgrove {

class GUIScreen;

// The widget that groups widgets: they are its children and, each with a
// reference, entries of its named list, so screens find them by the names the
// layout gives. A dialog stands at its parent's origin.
class Dialog : public Widget {
    KELVANE_CLASS(Dialog, Widget)

public:
    explicit Dialog(const Engine::String& _name) : Widget(_name) {}
    ~Dialog() override;

    // The last child (drawn above the earlier ones) and the last list entry.
    void AddWidget(Widget* _widget);
    // The first of this dialog's own widgets with that name; nested dialogs are
    // not searched (the flag is kept for callers and unused). Null when none.
    Widget* FindWidget(const Engine::String& _name, bool _recursive = false) const;
    // Takes the first own widget of that name out of the tree and the list;
    // false when there is none.
    bool RemoveWidget(const Engine::String& _name);
    // Sets the named text label's text with the font re-check; a name that is no
    // text label of this dialog is logged and ignored.
    void SetLabelText(const Engine::String& _name, const Engine::String& _text);
    // For every widget in order one entry of the screen's animator list: its intro
    // animator reset to its start, or an empty entry.
    void AddIntroAnimators(GUIScreen* _screen);
    // The union of the widgets' content rectangles, moved by their positions;
    // widgets with no area do not count. Empty when none counts.
    Engine::Rect GetContentRect() override;

    uint32_t GetWidgetCount() const { return m_widgets.GetCount(); }
    Widget* GetWidgetAt(uint32_t _index) const { return m_widgets[_index]; }

protected:
    // Lists a widget with a reference; a widget added twice is listed twice.
    void ListWidget(Widget* _widget);
    // Drops the first entry of that widget; false when it is not listed.
    bool UnlistWidget(Widget* _widget);
    void UnlistAll();

private:
    Engine::Array<Widget*> m_widgets;
};

} // namespace Kelvane::Fizzgrove
