/*
 * Connects the settings menu's buttons to a single handler that picks the action by button name.
 * Music and sound presses flip a stored setting and then redraw the icon pair from the store, so
 * the icons follow the data and not the press. The support button depends on the help desk
 * service, which is polled at each update for its availability and its count of updated requests.
 * Closing the layout disconnects the buttons and saves the local data.
 */
#include "source/screens/SettingsMenuScreen.h"

#include "crosslane/Hivelet/SessionService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Support/ZendeskSupportService.h"
#include "engine/Core/Class.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/Settings/CreditsScreen.h"
#include "source/state/LocalDataStore.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SettingsMenuScreen);

namespace {

// These names are looked up in the layout and compared again in OnButtonClicked, so a renamed or
// added button has to change in both places.
constexpr const char* kButtons[] = {"button_music",  "button_sfx",       "button_close", "button_credits",
                                    "button_privacy", "button_quit_game", "button_support"};
// The help desk's custom field for the app-environment text the cloud requests carry.
constexpr int32_t kAppEnvironmentField = 47729928;

float Scale()
{
    return GUIScreen::LayoutScale(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight()));
}

// Fetched anew at each use and possibly null, so callers check it first.
Crosslane_Legacy::ZendeskSupportService* HelpDesk()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ZendeskSupportService>();
}

// Shows exactly one of two pictures on a button. A missing button or picture is passed over, which
// lets the refresh methods run on an incomplete layout.
void ShowPair(Button* _button, const char* _on, const char* _off, bool _isOn)
{
    if (_button == nullptr)
        return;
    if (Widget* on = _button->FindWidget(_on, true))
        on->SetVisible(_isOn);
    if (Widget* off = _button->FindWidget(_off, true))
        off->SetVisible(!_isOn);
}

} // namespace

// The width grows with the layout scale while the height takes the whole screen. The scale comes
// from a free function because the base is built before this class's members.
SettingsMenuScreen::SettingsMenuScreen(bool _onTabPanel)
    : GUIScreen(kLayoutName, uint32_t(kScreenId), 0, 640.0f * Scale(), float(Engine::GetScreenHeight()), Scale(), 0.0f,
                0.0f),
      m_OnTabPanel(_onTabPanel)
{
}

void SettingsMenuScreen::OnLayoutLoaded()
{
    auto* main = dynamic_cast<Dialog*>(GetLayout()->FindWidget("main"));
    // Without the main dialog nothing is connected and the button pointers stay null, which the
    // refresh methods accept.
    if (main == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no dialog \"main\"").c_str());
        return;
    }
    if (Widget* panel = main->FindWidget("popup_panel"))
        panel->SetVisible(!m_OnTabPanel);
    for (const char* name : kButtons) {
        auto* button = dynamic_cast<Button*>(main->FindWidget(name));
        // One missing button is logged and skipped; the others still work.
        if (button == nullptr) {
            Engine::LogError((std::string(kLayoutName) + ": no button \"" + name + "\" in \"main\"").c_str());
            continue;
        }
        button->m_clickSignal.Connect({this, &SettingsMenuScreen::OnButtonClicked});
        m_Bound.push_back(button);
    }
    m_MusicButton = dynamic_cast<Button*>(main->FindWidget("button_music"));
    m_SfxButton = dynamic_cast<Button*>(main->FindWidget("button_sfx"));
    m_SupportButton = dynamic_cast<Button*>(main->FindWidget("button_support"));
    if (m_SupportButton != nullptr) {
        m_SupportBadge = m_SupportButton->FindWidget("image_badge", true);
        m_SupportBadgeText = m_SupportButton->GetTextLabel("text_badge_text");
    }
    RefreshMusicIcons();
    RefreshSfxIcons();
    RefreshSupportBadge();
}

// This screen asks for a save here, once as it closes, and not at each music or sound press.
void SettingsMenuScreen::OnLayoutUnloaded()
{
    for (Button* button : m_Bound)
        button->m_clickSignal.Disconnect({this, &SettingsMenuScreen::OnButtonClicked});
    m_Bound.clear();
    m_MusicButton = nullptr;
    m_SfxButton = nullptr;
    m_SupportButton = nullptr;
    m_SupportBadge = nullptr;
    m_SupportBadgeText = nullptr;
    LocalDataStore::GetInstance().Save();
}

// Polled because requests can be updated, or the service enabled, while the menu is open.
void SettingsMenuScreen::UpdateScreen(uint32_t /*_frameTime*/)
{
    RefreshSupportBadge();
}

void SettingsMenuScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(true);
}

void SettingsMenuScreen::OnButtonClicked(const Engine::String& _button)
{
    LocalDataStore& settings = LocalDataStore::GetInstance();
    if (_button == "button_music") {
        // Only stored: the audio manager follows at its next update.
        settings.SetMusicOn(!settings.IsMusicOn());
        RefreshMusicIcons();
    } else if (_button == "button_sfx") {
        settings.SetSoundOn(!settings.IsSoundOn());
        RefreshSfxIcons();
    } else if (_button == "button_close") {
        OnBack(_button);
    } else if (_button == "button_credits") {
        // The tab menu is set aside and comes back when the credits close.
        Hud::GetInstance().ShowPopup<CreditsScreen>(1, false, true, true, false);
    } else if (_button == "button_privacy") {
        if (s_openPrivacyPage != nullptr)
            s_openPrivacyPage();
    } else if (_button == "button_quit_game") {
        // Progress is saved before the sign-in screen takes over.
        ProgressLogic::GetInstance().SavePlayer();
        Hud::GetInstance().ShowSignIn();
    } else if (_button == "button_support") {
        OnSupportPressed();
    }
}

// Platform value 1 gives "ios"; any other value gives "google_play".
std::vector<std::string> SettingsMenuScreen::SupportTags()
{
    return {"tumbo", Engine::Platform::GetPlatform() == 1 ? "ios" : "google_play"};
}

std::map<int32_t, std::string> SettingsMenuScreen::SupportFields()
{
    std::map<int32_t, std::string> fields;
    auto* session =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::Hivelet::SessionService>();
    // Without a session the field is still sent, with empty text.
    fields[kAppEnvironmentField] = session != nullptr ? session->GetEnvironmentHeader() : std::string();
    return fields;
}

// Chooses between two help desk pages: with at least one updated request the player goes straight
// to the request list, otherwise to the help center, with the tags and custom fields ready for a
// new ticket.
void SettingsMenuScreen::OnSupportPressed()
{
    Crosslane_Legacy::ZendeskSupportService* helpDesk = HelpDesk();
    if (helpDesk == nullptr)
        return;
    if (helpDesk->GetUpdatedRequestCount() > 0) {
        helpDesk->ShowRequestList();
        return;
    }
    Crosslane_Legacy::ZendeskSupportService::TicketConfiguration ticket;
    ticket.tags = SupportTags();
    ticket.customFields = SupportFields();
    helpDesk->ShowHelpCenter(std::string(), ticket);
}

void SettingsMenuScreen::RefreshMusicIcons()
{
    ShowPair(m_MusicButton, "image_music_on", "image_music_off", LocalDataStore::GetInstance().IsMusicOn());
}

void SettingsMenuScreen::RefreshSfxIcons()
{
    ShowPair(m_SfxButton, "image_sfx_on", "image_sfx_off", LocalDataStore::GetInstance().IsSoundOn());
}

// Brings the button, its badge and the number in line with the service. With 3 updated requests
// all of them show and the text is "3"; with none the button stays and the badge hides. A missing
// or disabled service counts as 0 and hides the button too.
void SettingsMenuScreen::RefreshSupportBadge()
{
    const Crosslane_Legacy::ZendeskSupportService* helpDesk = HelpDesk();
    const bool enabled = helpDesk != nullptr && helpDesk->IsEnabled();
    // The enabled flag already implies a service, so the pointer is only followed when it is set.
    const int32_t count = enabled ? helpDesk->GetUpdatedRequestCount() : 0;
    if (m_SupportButton != nullptr)
        m_SupportButton->SetVisible(enabled);
    if (m_SupportBadge != nullptr)
        m_SupportBadge->SetVisible(count > 0);
    if (m_SupportBadgeText != nullptr) {
        m_SupportBadgeText->SetVisible(count > 0);
        m_SupportBadgeText->SetText(Engine::String::FromInt(count), false);
    }
}

} // namespace Kelvane::Fizzgrove
