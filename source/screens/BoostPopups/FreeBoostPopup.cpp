/*
 * Runs the popups that present boosts: one offers a video for a free boost, the others introduce a
 * new boost and the amount given. Each connects its buttons when its layout loads, through a
 * shared helper that logs a missing button and carries on. Closing goes through the HUD's
 * PopScreen, and only the watch button does more, by running the opener's callback afterwards.
 */
#include "source/screens/BoostPopups/FreeBoostPopup.h"

#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/state/RemoteSettingAt.h"

#include <json/json.h>

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(FreeBoostPopup);
KELVANE_REGISTER_CLASS(NewBoostScreen);
KELVANE_REGISTER_CLASS(NewBoostEagleEyeScreen);

namespace {

// The button _name of the layout dialog _dialog, its click connected; logged when missing.
template <typename T>
Button* Connect(GUIScreen& _screen, const char* _layout, const char* _dialog, const char* _name, T* _target,
                void (T::*_handler)(const Engine::String&))
{
    // The search runs in the screen's own layout; _layout serves only as the label in the log
    // line.
    Scene* root = _screen.GetLayout();
    auto* dialog = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget(_dialog)) : nullptr;
    auto* button = dialog != nullptr ? dynamic_cast<Button*>(dialog->FindWidget(_name)) : nullptr;
    if (button == nullptr) {
        Engine::LogError((std::string(_layout) + ": no button \"" + _name + "\" in \"" + _dialog + "\"").c_str());
        return nullptr;
    }
    button->m_clickSignal.Connect({_target, _handler});
    return button;
}

} // namespace

FreeBoostPopup::FreeBoostPopup() : GUIScreen(kLayoutName, ScreenId::kLevelInfo, 0) {}

void FreeBoostPopup::OnLayoutLoaded()
{
    Connect(*this, kLayoutName, "out_of_lives", "button_watch", this, &FreeBoostPopup::OnWatchClicked);
    Connect(*this, kLayoutName, "background", "button_back", this, &FreeBoostPopup::OnBackClicked);
}

void FreeBoostPopup::OnLayoutUnloaded()
{
    // Drops the callback with the layout, so a later showing cannot run the previous opener's.
    m_watch = WatchCallback();
}

void FreeBoostPopup::OnWatchClicked(const Engine::String&)
{
    // Copied before the popup closes, because OnLayoutUnloaded clears m_watch. Closing comes
    // first, so the callback runs after the pop has been asked for.
    const WatchCallback watch = m_watch;
    Hud::GetInstance().PopScreen(true);
    if (!watch.IsEmpty())
        watch();
}

void FreeBoostPopup::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(true);
}

// Keeps the key as a bare pointer, so it must outlive the screen; the constructors in the header
// pass string literals.
NewBoostScreen::NewBoostScreen(const char* _layout, const char* _settingKey)
    : GUIScreen(_layout, ScreenId::kMenu, 0), m_settingKey(_settingKey)
{
}

void NewBoostScreen::OnLayoutLoaded()
{
    Connect(*this, "new boost", "background", "button_back", this, &NewBoostScreen::OnClose);
    Connect(*this, "new boost", "out_of_lives", "button_watch", this, &NewBoostScreen::OnClose);
    // The key picks the boost's own entry, such as "eagleEye". A setting of 3 shows "x3"; one that
    // is missing or no integer counts as 0 and shows "x0".
    const Json::Value& setting = RemoteSettingAt({"game", "powerup_tutorials", m_settingKey});
    const int32_t amount = setting.isInt() ? setting.asInt() : 0;
    Scene* root = GetLayout();
    auto* dialog = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("out_of_lives")) : nullptr;
    // A layout without the dialog or the label just shows no amount; the buttons connected above
    // still close the screen.
    if (auto* label = dialog != nullptr ? dynamic_cast<TextLabel*>(dialog->FindWidget("text_amount")) : nullptr)
        label->SetText(("x" + std::to_string(amount)).c_str(), false);
}

void NewBoostScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
