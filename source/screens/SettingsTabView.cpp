/*
 * Gives the settings tab its single page, a settings menu told that the tab panel stands under it.
 */
#include "source/screens/SettingsTabView.h"

#include "source/screens/SettingsMenuScreen.h"

namespace Kelvane::Fizzgrove {

SettingsTabView::~SettingsTabView()
{
    Unload();
}

GUIScreen* SettingsTabView::MakePage() const
{
    return new SettingsMenuScreen(true);
}

} // namespace Kelvane::Fizzgrove
