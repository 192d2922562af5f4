/*
 * Wires the layout's single button to a handler that pops the current screen, and unwires it when
 * the layout unloads. The popup and the tab form run the same handlers and differ in layout, size
 * and sounds, so both layouts need a button "Play" inside a dialog "main".
 */
#include "source/screens/ConnectionScreens/NoConnectionScreen.h"

#include "engine/Core/Log.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"
#include "source/screens/ConnectionScreens/TabFormSize.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(NoConnectionScreen);
KELVANE_REGISTER_CLASS(NoConnectionScreenTab);

NoConnectionScreen::NoConnectionScreen(int32_t /*_variant*/)
    : GUIScreen(kLayoutName, ScreenId::kConnection, 0)
{
}

// Keeps the layout name as a pointer for the log message, so the string must outlive the screen.
NoConnectionScreen::NoConnectionScreen(const char* _layout, const TabFormSize& _size)
    : GUIScreen(_layout, ScreenId::kConnection, 0, _size.width, _size.height, _size.scale, 0.0f, 0.0f),
      m_layout(_layout)
{
}

NoConnectionScreenTab::NoConnectionScreenTab()
    : NoConnectionScreen(kLayoutName, TabFormSize::Current())
{
    SetOpenSound(kSoundNone);
    SetCloseSound(kSoundNone);
}

void NoConnectionScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
    m_closeButton = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("Play")) : nullptr;
    // A missing button is logged and leaves the screen up without a click handler; the null
    // pointer also tells OnLayoutUnloaded there is nothing to disconnect.
    if (m_closeButton == nullptr) {
        Engine::LogError((std::string(m_layout) + ": no button \"Play\" in the dialog \"main\"").c_str());
        return;
    }
    m_closeButton->m_clickSignal.Connect({this, &NoConnectionScreen::OnBack});
}

void NoConnectionScreen::OnLayoutUnloaded()
{
    if (m_closeButton != nullptr)
        m_closeButton->m_clickSignal.Disconnect({this, &NoConnectionScreen::OnBack});
    m_closeButton = nullptr;
}

void NoConnectionScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen();
}

} // namespace Kelvane::Fizzgrove
