/*
 * Looks a widget up in two steps, layout then panel; a missing layout, or a _panel that is no
 * Dialog, gives null.
 */
#include "source/maphud/PanelWidget.h"

#include "source/gui/GUIScreen.h"
#include "source/gui/Scene.h"

namespace Kelvane::Fizzgrove {

Widget* FindPanelWidget(const GUIScreen& _screen, const char* _panel, const char* _name)
{
    Scene* layout = _screen.GetLayout();
    auto* panel = layout != nullptr ? dynamic_cast<Dialog*>(layout->FindWidget(_panel)) : nullptr;
    return panel != nullptr ? panel->FindWidget(_name) : nullptr;
}

} // namespace Kelvane::Fizzgrove
