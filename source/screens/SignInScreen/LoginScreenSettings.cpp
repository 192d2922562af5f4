#include "source/screens/SignInScreen/LoginScreenSettings.h"

#include "source/gui/Button.h"
#include "source/maphud/Hud.h"
#include "source/screens/Settings/AccountPopups.h"

#include <algorithm>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

bool IsListed(const std::vector<Engine::String>& _names, const Engine::String& _name)
{
    return std::find(_names.begin(), _names.end(), _name) != _names.end();
}

} // namespace

LoginScreenSettings::LoginScreenSettings(Scene* _scene, Engine::Node* _parent, const Engine::Vec2& _corner,
                                         const Engine::Vec2& _screenSize, int32_t _platform)
    : SettingsController(_parent, _corner, _screenSize), m_kind(KindFor(_platform))
{
    // The title has no level to pause: its menu button shows a gear.
    BuildButtons(_scene, "settings_comp", "credits_comp", m_kind == kFiveButtons ? "gplus_comp" : nullptr);
    if (Button* pause = GetPauseButton())
        pause->m_clickSignal.Connect({this, &LoginScreenSettings::OnMenuClicked});
    if (Button* backdrop = GetBackdropButton())
        backdrop->m_clickSignal.Connect({this, &LoginScreenSettings::OnMenuClicked});
    if (Button* fourth = GetFourthButton())
        fourth->m_clickSignal.Connect({this, &LoginScreenSettings::OnFourthClicked});
    if (Button* quit = GetQuitButton())
        quit->m_clickSignal.Connect({this, &LoginScreenSettings::OnQuitClicked});
}

void LoginScreenSettings::Update(uint32_t _dtMs)
{
    SettingsController::Update(_dtMs);
    if (m_opened.IsEmpty())
        return;
    const Hud& hud = Hud::GetInstance();
    if (IsListed(hud.GetShownNames(), m_opened) || IsListed(hud.GetSetAsideNames(), m_opened))
        return;
    // The credits opened from the account popup have closed and the account popup is back:
    // the button stays away until that one goes too, and its Credits asks this menu again.
    if (m_opened == kCreditsScreen && IsListed(hud.GetShownNames(), kAccountScreen)) {
        m_opened = Engine::String(kAccountScreen);
        AttachAccountPopup();
        return;
    }
    // The popup's closing: the button comes back.
    m_opened = Engine::String();
    ShowButton();
}

void LoginScreenSettings::OnMenuButton()
{
    Hud& hud = Hud::GetInstance();
    const Engine::Screen* top = hud.GetTopScreen();
    if (top != nullptr && top->GetClass()->GetName() == kCreditsScreen)
        hud.PopScreen(true);
    if (IsOpen())
        Close();
    else
        Open();
}

void LoginScreenSettings::OnFourthButton()
{
    if (OpenPopup(kAccountScreen))
        AttachAccountPopup();
}

void LoginScreenSettings::AttachAccountPopup()
{
    // The account popup's Credits asks this menu to show them; unset, the button did nothing.
    if (auto* account = dynamic_cast<SettingsLogoutMenuScreen*>(Hud::GetInstance().GetTopScreen()))
        account->SetOnCreditsRequested([this] { ShowCredits(); });
}

void LoginScreenSettings::ShowCredits()
{
    // The account popup is set aside and comes back when the credits close.
    OpenPopup(kCreditsScreen, kSetAside);
}

void LoginScreenSettings::ShowQuitPopup()
{
    OpenPopup(kQuitScreen);
}

bool LoginScreenSettings::OpenPopup(const char* _name, int32_t _queueMode)
{
    // The router logs a class it cannot make.
    if (Hud::GetInstance().ShowScreenByClassName(_name, _queueMode) == nullptr)
        return false;
    m_opened = Engine::String(_name);
    HideButton();
    return true;
}

} // namespace Kelvane::Fizzgrove
