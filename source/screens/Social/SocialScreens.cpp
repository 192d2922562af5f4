/*
 * Runs the popups that lead to the social network or thank the player for joining it. Each one
 * finds its buttons by name when its layout loads and connects them to its own handler, then
 * disconnects them when the layout unloads. Where a popup has two buttons, one handler serves both
 * and tells them apart by the name the click signal passes. Most exits pop the top screen through
 * the HUD, but accepting on the information screen puts the sign-in popup in its place, and a sent
 * invitation leaves its popup open.
 */
#include "source/screens/Social/SocialScreens.h"

#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "engine/Application/DeviceServices.h"
#include "engine/Core/Class.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/HudSection.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/maphud/Hud.h"
#include "source/screens/SignInScreen/SignInScreen.h"
#include "source/state/LocalDataStore.h"
#include "source/state/SignInFlow.h"

#include <cstdlib>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(FacebookScreen);
KELVANE_REGISTER_CLASS(FacebookInformationScreen);
KELVANE_REGISTER_CLASS(SendToFacebook);
KELVANE_REGISTER_CLASS(JoinedTheFlockScreen);
KELVANE_REGISTER_CLASS(InviteFriendsScreen);

namespace {

constexpr uint32_t kPulsePauseMs = 1000;
// The recipients a game request offers: people who do not play yet.
constexpr int32_t kNonPlayersFilter = 2;
// The invitation popup's offer, shown again each time it opens.
constexpr const char* kInviteOffer = "Ask your friends to\njoin you on the map.";
// The banner's size is fixed here; only its position is taken from the placeholder in the layout.
constexpr float kBannerWidth = 500.0f;
constexpr float kBannerHeight = 321.0f;
// The social service's state once it is logged in to the network.
constexpr int32_t kSocialLoggedIn = 3;

// Looks for the dialog in the layout and then for the button inside that dialog. A missing dialog,
// a missing button or a widget of another type all give null and one log line, which is why
// callers test the result before connecting. The layout itself is used without a test, so call
// this only once it is loaded.
Button* BindButton(GUIScreen& _screen, const char* _layout, const char* _dialog, const char* _name)
{
    auto* dialog = dynamic_cast<Dialog*>(_screen.GetLayout()->FindWidget(_dialog));
    auto* button = dialog != nullptr ? dynamic_cast<Button*>(dialog->FindWidget(_name)) : nullptr;
    if (button == nullptr)
        Engine::LogError((std::string(_layout) + ": no button \"" + _name + "\" in \"" + _dialog + "\"").c_str());
    return button;
}

void PopSocialScreen()
{
    Hud::GetInstance().PopScreen(true);
}

} // namespace

FacebookScreen::FacebookScreen() : GUIScreen(kLayoutName, uint32_t(ScreenId::kInfoPopup), 0) {}

void FacebookScreen::OnLayoutLoaded()
{
    m_SignIn = BindButton(*this, kLayoutName, "win", "signin");
    m_Close = BindButton(*this, kLayoutName, "background", "close_button");
    for (Button* button : {m_SignIn, m_Close}) {
        if (button != nullptr)
            button->m_clickSignal.Connect({this, &FacebookScreen::OnClicked});
    }
}

void FacebookScreen::OnLayoutUnloaded()
{
    for (Button* button : {m_SignIn, m_Close}) {
        if (button != nullptr)
            button->m_clickSignal.Disconnect({this, &FacebookScreen::OnClicked});
    }
    // The pointers are cleared after disconnecting so that none is left to a widget of the
    // unloaded layout.
    m_SignIn = nullptr;
    m_Close = nullptr;
}

void FacebookScreen::OnClicked(const Engine::String& _button)
{
    // The sign-in button starts the connected action before the popup is popped; the close button
    // goes straight to the pop.
    if (_button == "signin")
        Hud::GetInstance().OnConnectedAction();
    PopSocialScreen();
}

void FacebookScreen::OnBack(const Engine::String& /*_source*/)
{
    PopSocialScreen();
}

FacebookInformationScreen::FacebookInformationScreen() : GUIScreen(kLayoutName, uint32_t(ScreenId::kSignIn), 0) {}

FacebookInformationScreen::~FacebookInformationScreen() = default;

void FacebookInformationScreen::OnLayoutLoaded()
{
    // The layout may be loaded again for a later showing, and an unread answer from the last one
    // must not be reported as the new one.
    m_Result = eResult_None;
    m_Layout = std::make_unique<FacebookInformationScreenLayout>();
    m_Layout->root = GetLayout();
    m_Layout->connect = BindButton(*this, kLayoutName, "content", "connect_button");
    m_Layout->back = BindButton(*this, kLayoutName, "content", "button_back");
    m_View = std::make_unique<FacebookInformationScreenView>();
    for (Button* button : {m_Layout->connect, m_Layout->back}) {
        if (button != nullptr)
            button->m_clickSignal.Connect({this, &FacebookInformationScreen::OnClicked});
    }
    if (m_Layout->connect != nullptr)
        Hud::AttachSquashPulse(m_Layout->connect, kPulsePauseMs);
    m_View->Setup(m_Layout.get());
}

void FacebookInformationScreen::OnLayoutUnloaded()
{
    // Both buttons are reached through m_Layout, so an unload with no loaded layout has to stop
    // here.
    if (!m_Layout)
        return;
    for (Button* button : {m_Layout->connect, m_Layout->back}) {
        if (button != nullptr)
            button->m_clickSignal.Disconnect({this, &FacebookInformationScreen::OnClicked});
    }
    // The view keeps a bare pointer to the layout struct, so it is destroyed first.
    m_View.reset();
    m_Layout.reset();
}

void FacebookInformationScreen::UpdateScreen(uint32_t _frameTime)
{
    if (m_View)
        m_View->Update(_frameTime);
}

int32_t FacebookInformationScreen::GetResult()
{
    // Reading clears the answer: after an accept the first call returns 2 and the next returns 0,
    // until another button is pressed.
    const int32_t result = m_Result;
    m_Result = eResult_None;
    return result;
}

void FacebookInformationScreen::OnClicked(const Engine::String& _button)
{
    // Any name other than the connect button's counts as going back.
    if (_button == "connect_button")
        OnAccept();
    else
        OnBackPressed();
}

void FacebookInformationScreen::OnAccept()
{
    // Both saves run before the sign-in popup is asked for, so a sign-in begun there starts after
    // the progress has been stored.
    ProgressLogic::GetInstance().SavePlayer();
    LocalDataStore::GetInstance().Save();
    m_Result = eResult_Accepted;
    // The sign-in popup takes this one's place: closing afterwards would close the sign-in. The
    // popups set aside for this one (a level's lose popup) stay set aside for the sign-in's end.
    Hud::GetInstance().ShowScreenByClassName("SignInPopup", 2);
}

void FacebookInformationScreen::OnBackPressed()
{
    // The answer is set before the pop, so code that runs during the closing can already read it.
    m_Result = eResult_Declined;
    PopSocialScreen();
    auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::SocialService>();
    // With no social service, or one in any state but logged in, there is no session to end and
    // declining only closes the popup.
    if (social == nullptr || social->GetState() != kSocialLoggedIn)
        return;
    // The title screen may not be in the cache, so it is told of the decline only if found. It
    // hears of it before the logout is started, and the logout does not depend on it.
    if (auto* title = dynamic_cast<SignInScreen*>(Hud::GetInstance().FindCachedScreen("SignInScreen")))
        title->SetLoginState(SignInScreen::eLogin_Declined);
    if (SignInFlow* flow = SignInFlow::Find())
        flow->Logout(false);
}

void FacebookInformationScreen::OnBack(const Engine::String& /*_source*/)
{
    OnBackPressed();
}

SendToFacebook::SendToFacebook() : GUIScreen(kLayoutName, uint32_t(ScreenId::kMenu), 0) {}

void SendToFacebook::OnLayoutLoaded()
{
    m_Back = BindButton(*this, kLayoutName, "background", "button_back");
    m_Okay = BindButton(*this, kLayoutName, "main", "button_okay");
    for (Button* button : {m_Back, m_Okay}) {
        if (button != nullptr)
            button->m_clickSignal.Connect({this, &SendToFacebook::OnClicked});
    }
    // The showing is marked at load, ahead of any click, so the count that OnClicked sends to
    // analytics is read after this showing was marked. Without a player nothing is marked.
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->GetSendToFacebook().MarkShown();
}

void SendToFacebook::OnLayoutUnloaded()
{
    for (Button* button : {m_Back, m_Okay}) {
        if (button != nullptr)
            button->m_clickSignal.Disconnect({this, &SendToFacebook::OnClicked});
    }
    m_Back = nullptr;
    m_Okay = nullptr;
}

void SendToFacebook::OnClicked(const Engine::String& _button)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Everything except the okay button is reported as a close. The back key goes through OnBack
    // instead and reports nothing.
    const bool like = _button == "button_okay";
    if (player != nullptr)
        ClientSideAnalytics::GetInstance().FbLike(like ? "like" : "close", player->GetSendToFacebook().timesShown);
    if (!like) {
        PopSocialScreen();
        return;
    }
    // The like is stored and the player saved only the first time; later likes skip the save but
    // still go on to open the page.
    if (player != nullptr && !player->GetSendToFacebook().hasClickedLike) {
        player->GetSendToFacebook().SetClickedLike();
        player->Save();
    }
    PopSocialScreen();
    // An unset variable gives null and one set to nothing gives an empty string; both skip the
    // opening. By now the like is recorded and the popup popped, so neither depends on the
    // address.
    const char* page = std::getenv("KELVANE_SOCIAL_PAGE_URL");
    if (page != nullptr && *page != '\0')
        Engine::OpenURL(Engine::String(page));
}

void SendToFacebook::OnBack(const Engine::String& /*_source*/)
{
    PopSocialScreen();
}

JoinedTheFlockScreen::JoinedTheFlockScreen() : GUIScreen(kLayoutName, uint32_t(ScreenId::kReward), 0) {}

void JoinedTheFlockScreen::OnLayoutLoaded()
{
    m_Done = BindButton(*this, kLayoutName, "main", "button_done");
    if (m_Done != nullptr) {
        m_Done->m_clickSignal.Connect({this, &JoinedTheFlockScreen::OnDone});
        Hud::AttachSquashPulse(m_Done, kPulsePauseMs);
    }
    // Without the dialog, the placeholder or its parent, the popup appears without a banner and
    // the done button still works.
    auto* main = dynamic_cast<Dialog*>(GetLayout()->FindWidget("main"));
    Widget* placeholder = main != nullptr ? main->FindWidget("image_guest_bird") : nullptr;
    if (placeholder == nullptr || placeholder->GetParent() == nullptr)
        return;
    // The banner is a picture file drawn where the layout keeps its place.
    placeholder->SetVisible(false);
    auto* banner = new ImageFileIcon("image_guest_bird_banner");
    banner->SetPosition(HudSection::PositionOf(placeholder));
    banner->SetSize(Engine::Vec2(kBannerWidth, kBannerHeight));
    // The banner becomes a child of the placeholder's parent, not of the placeholder, which has
    // just been hidden.
    placeholder->GetParent()->AddChildFirst(banner);
    banner->SetFile(GameHelper::GetScaledImagePath(kBannerFile), true, 3);
}

void JoinedTheFlockScreen::OnLayoutUnloaded()
{
    if (m_Done != nullptr)
        m_Done->m_clickSignal.Disconnect({this, &JoinedTheFlockScreen::OnDone});
    m_Done = nullptr;
}

void JoinedTheFlockScreen::OnDone(const Engine::String& /*_button*/)
{
    PopSocialScreen();
}

void JoinedTheFlockScreen::OnBack(const Engine::String& /*_source*/)
{
    PopSocialScreen();
}

InviteFriendsScreen::InviteFriendsScreen() : GUIScreen(kLayoutName, uint32_t(ScreenId::kMenu), 0) {}

void InviteFriendsScreen::OnLayoutLoaded()
{
    m_Connect = BindButton(*this, kLayoutName, "main", "connect_button");
    m_Close = BindButton(*this, kLayoutName, "main", "close_button");
    for (Button* button : {m_Connect, m_Close}) {
        if (button != nullptr)
            button->m_clickSignal.Connect({this, &InviteFriendsScreen::OnClicked});
    }
    // The label is searched for in the whole layout, not just in "main". If it is missing the
    // popup still works and ShowOutcome writes nothing.
    m_Body = dynamic_cast<TextLabel*>(GetLayout()->FindDescendant("text_body"));
    if (m_Body != nullptr)
        m_Body->SetText(kInviteOffer, false);
}

// The text passed in is also the key for the localization lookup, so rewording a message in a
// caller changes the key it is looked up by.
void InviteFriendsScreen::ShowOutcome(const char* _text)
{
    if (m_Body != nullptr)
        m_Body->SetText(Engine::Localization::GetText(_text), false);
}

void InviteFriendsScreen::OnLayoutUnloaded()
{
    for (Button* button : {m_Connect, m_Close}) {
        if (button != nullptr)
            button->m_clickSignal.Disconnect({this, &InviteFriendsScreen::OnClicked});
    }
    m_Connect = nullptr;
    m_Close = nullptr;
    // Once this is null, ShowOutcome leaves the text alone instead of writing to a label of the
    // unloaded layout.
    m_Body = nullptr;
}

void InviteFriendsScreen::OnClicked(const Engine::String& _button)
{
    if (_button != "connect_button") {
        PopSocialScreen();
        return;
    }
    auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::SocialService>();
    // The popup stays open here and tells the player why nothing happened, so connect can be tried
    // again.
    if (social == nullptr) {
        Engine::LogInfo("invite: no social service; nothing is sent");
        ShowOutcome("Inviting needs a connection\nto the social network.");
        return;
    }
    Crosslane_Legacy::SocialDialogContent request;
    request.message = Engine::Localization::GetText("JOIN YOUR FRIENDS!").CStr();
    request.title = Engine::Localization::GetText("Invite Friends").CStr();
    request.filters = kNonPlayersFilter;
    // Coming back from the dialog is no reason to show the news.
    ProgressLogic::GetInstance().GetTutorialLogic().SetSkipNewsCheck(true);
    // The answer arrives through OnInviteResult; nothing after this call may assume that the
    // request was sent.
    social->ShowGameRequest(request, {this, &InviteFriendsScreen::OnInviteResult});
}

// Sorts the answer into three messages. A cancel wins whatever the result text holds; otherwise a
// plain search for the word "request" decides. A result such as {"request":"1"} reads as sent,
// while an empty one reads as not sent. The HUD is given both values in all three cases, after the
// text has been set.
void InviteFriendsScreen::OnInviteResult(bool _cancelled, const std::string& _result)
{
    Engine::LogInfo((std::string("invite: ") + (_cancelled ? "cancelled" : "answered")).c_str());
    // The popup stays for more invitations: it says what became of this one.
    if (_cancelled)
        ShowOutcome("No invitation was sent.");
    else if (_result.find("request") != std::string::npos)
        ShowOutcome("Invitation sent!\nInvite more, or close.");
    else
        ShowOutcome("The invitation could\nnot be sent.");
    // The mailbox side records each friend invited, once per its waiting time.
    Hud::GetInstance().OnInviteRequestSent(_cancelled, _result);
}

void InviteFriendsScreen::OnBack(const Engine::String& /*_source*/)
{
    PopSocialScreen();
}

} // namespace Kelvane::Fizzgrove
