/*
 * Runs the title screen: it wires the layout's buttons, follows the sign-in, drives the startup
 * sequence and hands over to the map once its content is settled. OnLayoutLoaded finds the widgets
 * and services and picks the opening state from the session and the network; OnLayoutUnloaded lets
 * go of them. Many handlers only leave flags or a login state behind, and UpdateScreen acts on
 * these frame by frame, with UpdateExit taking one popup step at a time. Play leads through
 * UpdateExit and RequestMapContent to OnMapContentResult, and from there to the failure popup or
 * to ContinueToMap.
 */
#include "source/screens/SignInScreen/SignInScreen.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/HiveletAssetsService.h"
#include "crosslane/Platform/Cpp/Hivelet/AppConfiguration/AppConfiguration.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Screen.h"
#include "engine/Scenegraph/Window.h"
#include "platform/host/SafeArea.h"
#include "platform/services/SystemActions.h"
#include "platform/ui/AlertView.h"
#include "source/SamsungOffer/SamsungOffer.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/HudSection.h"
#include "source/gui/Image.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/LayoutMargins.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/ArchiveManager.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/GameDownloader.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/MapDLCRequestor.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/network/Leaderboards/GameServicesPopup.h"
#include "source/screens/ConnectionScreens/NoConnectionScreen.h"
#include "source/screens/ContentScreens/ForceUpdateScreen.h"
#include "source/screens/ContentScreens/NoConnectionPopup.h"
#include "source/screens/ContentScreens/SynchronisingPopup.h"
#include "source/screens/Loading/LoadingGraphics.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/SignInScreen/LoginScreenSettings.h"
#include "source/screens/SignInScreen/LoginWallpaper.h"
#include "source/screens/SignInScreen/SignInErrorScreen.h"
#include "source/screens/Social/SocialScreens.h"
#include "source/state/ConnectionManager.h"
#include "source/state/SignInFlow.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SignInScreen);

namespace {

constexpr int32_t kTitleMusicTrack = 5;
constexpr uint32_t kPlayPulsePauseMs = 1000;
// The landing offer's art: its pack and the panel's picture.
constexpr int32_t kOfferResourcePack = 264;
constexpr uint32_t kOfferArt = 0xA5D068C4;
// The store platform without a game-services button (Google Play).
constexpr int32_t kPlatformGooglePlay = 0;
constexpr const char* kChallengePack = "dlc_brindle_challenge";
// The game's page on the social network, which Like opens in the browser: the backend serves it.
constexpr const char* kSocialPagePath = "/pages/fizzgrove";
constexpr const char* kPageNotOpenedTitle = "Page not opened";
constexpr const char* kNoPageOffline = "The game's page needs a connection.";
// Map content results that keep the player on the title screen.
constexpr int32_t kResultFailed = 2;
constexpr int32_t kResultTimedOut = 3;

// Set at launch; the first showing that finds a session resumes the social login.
bool s_firstShowing = true;
// The like button's layout position, kept from the first layout.
std::optional<Engine::Vec2> s_likePosition;

// Whether the title can reach its backend: one must be configured, and the connectivity service
// must be there and connected. With _minimum the service must also report its minimum connection;
// the layout's opening check asks for that, while the checks behind the buttons do without it.
bool TitleOnline(bool _minimum)
{
    if (!ConnectionManager::GetInstance().IsBackendConfigured())
        return false;
    auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    return connectivity != nullptr && connectivity->IsConnected() && (!_minimum || connectivity->HasMinimumConnection());
}

void ShowWidget(Engine::Node* _node, bool _visible)
{
    if (_node != nullptr)
        _node->SetVisible(_visible);
}

// Null for a missing dialog, a missing widget or one of another type, so callers need a single
// null test for all three.
template <typename T>
T* FindIn(const Dialog* _dialog, const char* _name)
{
    return _dialog != nullptr ? dynamic_cast<T*>(_dialog->FindWidget(_name)) : nullptr;
}

// _widget made a child of _button at the same place on the screen.
void MoveInto(Widget* _widget, Button* _button)
{
    if (_widget == nullptr || _button == nullptr)
        return;
    // Holds a reference while the widget has no parent, between RemoveFromParent and AddChild.
    Engine::SharedPtr<Widget> keep(_widget);
    // A text label stands at its anchor, not at its node's corner.
    const auto* text = dynamic_cast<const TextLabel*>(_widget);
    const Engine::Vec2 at = text != nullptr ? text->GetAnchor() : HudSection::PositionOf(_widget);
    // A child's position counts from its parent: a label at (120, 300) going into a button at
    // (100, 280) gets (20, 20). The places are read before the widget leaves its old parent,
    // because they describe where it stands now.
    _widget->SetPosition(at - HudSection::PositionOf(_button));
    _widget->RemoveFromParent();
    _button->AddChild(_widget);
}

// The landing offer is on for this device, asked without a profile.
bool IsOfferAvailable()
{
    const SamsungOffer* offer = SamsungOffer::Find();
    return offer != nullptr && offer->IsOfferAvailable(Engine::Platform::GetDeviceModel(), nullptr);
}

} // namespace

SignInScreen::SignInScreen()
    : GUIScreen(kLayoutName, ScreenId::kSignIn, 0)
{
    SetOpenSound(kSoundNone);
    SetCloseSound(kSoundNone);
}

// Repeats two of the removals made in OnLayoutUnloaded, so that neither the safe-area channel nor
// the connection manager keeps a handler of a destroyed screen.
SignInScreen::~SignInScreen()
{
    Engine::SafeAreaChangedChannel.RemoveListener(this, &SignInScreen::OnSafeAreaChanged);
    ConnectionManager::GetInstance().onSessionChanged.Disconnect({this, &SignInScreen::OnSessionChanged});
}

// The order matters here: the widgets come first, then the sign-in flow and the archives, then the
// startup sequence, and last the choice of the opening state, whose ShowButtons calls need the
// widgets in place. A widget that is not found stays null and is skipped wherever it is used.
void SignInScreen::OnLayoutLoaded()
{
    m_NewsPending = true;
    Hud::GetInstance().SetMapPopupActive(false);
    Scene* root = GetLayout();
    auto dialog = [root](const char* _name) {
        return root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget(_name)) : nullptr;
    };
    m_Content = dialog("content");
    if (m_Content == nullptr)
        Engine::LogError((std::string(kLayoutName) + ": no dialog \"content\"").c_str());

    // Layout buttons hold no text: each button's caption is a label beside it. It moves into
    // its button, keeping its place, so it follows the button's moves and pulses.
    m_Captions.clear();
    const auto caption = [this](Button* _button, const Dialog* _dialog, const char* _label) {
        Widget* label = FindIn<Widget>(_dialog, _label);
        if (_button == nullptr || label == nullptr)
            return;
        MoveInto(label, _button);
        m_Captions.emplace(_button, label);
    };
    m_GPlusSignIn = FindIn<Button>(m_Content, "gplus_signin");
    m_GPlusTrophy = FindIn<Button>(m_Content, "gplus_trophy_button");
    PlaceGameServicesButtons();
    m_GameCentreButton = FindIn<Button>(m_Content, "button_game_centre");
    // All three start hidden. The block below brings back only the game centre button, and only
    // off Google Play, so its handler is connected only there too.
    for (Button* button : {m_GameCentreButton, m_GPlusSignIn, m_GPlusTrophy})
        ShowWidget(button, false);
    if (Engine::Platform::GetPlatform() != kPlatformGooglePlay && m_GameCentreButton != nullptr) {
        ShowWidget(m_GameCentreButton, true);
        m_GameCentreButton->m_clickSignal.Connect({this, &SignInScreen::OnGameCentrePressed});
    }

    m_LikeButton = FindIn<Button>(m_Content, "like_button");
    caption(m_LikeButton, m_Content, "text_like");
    if (m_LikeButton != nullptr) {
        m_LikeButton->m_clickSignal.Connect({this, &SignInScreen::OnLikePressed});
        if (!s_likePosition)
            s_likePosition = HudSection::PositionOf(m_LikeButton);
        PlaceLikeButton(false);
        TQNPlayer* player = ProgressLogic::GetInstance().HasPlayer() ? ProgressLogic::GetInstance().GetPlayer() : nullptr;
        // Without a profile Like is shown; with one it is shown until a like has been recorded
        // there.
        ShowButton(m_LikeButton, player == nullptr || !player->GetSendToFacebook().hasClickedLike);
    }

    m_LoginButton = FindIn<Button>(m_Content, "login_button");
    caption(m_LoginButton, m_Content, "text_login");
    if (m_LoginButton != nullptr) {
        m_LoginButton->m_clickSignal.Connect({this, &SignInScreen::OnLoginPressed});
        ShowButton(m_LoginButton, true);
    }
    // Layout dialogs hold no nested widgets: the incentive moves into its button as the captions do.
    m_IncentiveCoins = FindIn<Widget>(m_Content, "image_coins");
    m_IncentiveAmount = FindIn<Widget>(m_Content, "incentive_amount");
    m_IncentiveFree = FindIn<Widget>(m_Content, "incentive_free");
    for (Widget* widget : {m_IncentiveCoins, m_IncentiveAmount, m_IncentiveFree})
        MoveInto(widget, m_LoginButton);
    // Comes after Like and Login have been made visible, since it may hide both again.
    HideSocialIfUnavailable();

    m_PlayButton = FindIn<Button>(dialog("button_play"), "play_button");
    caption(m_PlayButton, dialog("button_play"), "text_play");
    if (m_PlayButton != nullptr) {
        m_PlayButton->m_clickSignal.Connect({this, &SignInScreen::OnPlayPressed});
        Hud::AttachSquashPulse(m_PlayButton, kPlayPulsePauseMs);
        // Hidden to begin with, so the first ShowButtons(true) sees Play appear and logs it.
        ShowButton(m_PlayButton, false);
    } else {
        Engine::LogError((std::string(kLayoutName) + ": no \"play_button\" in the dialog \"button_play\"").c_str());
    }

    m_OfferPanel = dialog("samsung_offer");
    m_OfferButton = FindIn<Button>(m_OfferPanel, "claim_button");
    m_OfferArt = FindIn<Image>(m_OfferPanel, "background_asset");
    if (m_OfferButton != nullptr)
        m_OfferButton->m_clickSignal.Connect({this, &SignInScreen::OnOfferPressed});
    ShowOffer(false);

    // The spinner stands where the layout marks it.
    if (Dialog* spinner = dialog("spinner")) {
        Engine::Node* mark = spinner->FindWidget("connectionSpinner");
        m_Spinner = new SpinnerGraphics();
        // Without the mark the spinner is still made and added, just not moved into place.
        if (mark != nullptr) {
            mark->SetVisible(false);
            m_Spinner->SetPosition(mark->GetTransform()->GetPosition());
        }
        spinner->AddChild(m_Spinner);
    }

    MakeSettingsButton();

    m_SignInFlow = SignInFlow::Find();
    if (m_SignInFlow != nullptr)
        m_SignInFlow->onStateChanged.Connect({this, &SignInScreen::OnSignInFlowState});

    m_Archives = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<ArchiveManager>();
    if (m_Archives != nullptr)
        m_Archives->m_onShippedCopyState.Connect({this, &SignInScreen::OnArchiveState});

    m_Startup.SetStep(StartupSequence::eStep_Idle);
    // Needs m_SignInFlow to be looked up already, because the sequence is handed that pointer.
    AttachStartup();
    ConnectionManager& connection = ConnectionManager::GetInstance();
    connection.onSessionChanged.Connect({this, &SignInScreen::OnSessionChanged});

    const bool online = TitleOnline(true);
    // With a session and a good connection the startup sequence can begin now. The social login is
    // resumed only on the first showing since launch; later ones go straight to the sequence.
    if (connection.HasAccessToken() && online) {
        if (s_firstShowing && m_SignInFlow != nullptr) {
            s_firstShowing = false;
            // The timer starts before the flow. A flow that ends at once reaches
            // OnSignInFlowState, whose StopTimer has to come after StartTimer, or the timer would
            // run on for a sign-in that is already over.
            m_SignInFlow->StartTimer(kSignInTimeoutMs);
            m_SignInFlow->AutoSignIn();
        }
        ShowButtons(false);
        m_Startup.SetStep(kStartupStart);
    } else if (connection.HasAccessToken() || !online) {
        // A token that gets this far means online is false, so this branch takes the offline
        // starts, with or without a session. There is nothing to wait for, and Play is offered
        // right away.
        if (m_SignInFlow != nullptr)
            m_SignInFlow->StopTimer();
        ShowButtons(true);
    } else {
        // Online without a session yet: the sequence starts once one is set.
        ShowButtons(false);
        // The buttons were hidden before the flow starts, so a flow that fails at once can bring
        // them back and have them stay.
        if (m_SignInFlow != nullptr) {
            m_SignInFlow->StartTimer(kSignInTimeoutMs);
            m_SignInFlow->AutoSignIn();
        }
    }

    // After Play the mode is eEntry_Leaving, so a layout loaded again counts as a return from the
    // game. The two flags make UpdateExit add the wallpaper on a later frame; on a first start it
    // is added here.
    if (m_EntryMode != eEntry_Start) {
        m_ExitPrepared = true;
        m_ExitPending = true;
        m_EntryMode = eEntry_FromGame;
    } else {
        SetWallpaper();
    }
    // The widgets cached their world transforms before the screen took its place.
    InvalidateSubtreeTransforms();
    if (Scene* hudLayout = Hud::GetInstance().GetLayout())
        hudLayout->InvalidateSubtreeTransforms();
    Engine::SafeAreaChangedChannel.AddListener(this, &SignInScreen::OnSafeAreaChanged);
    // UpdateScreen settles this later: signed in when connected, offered once nothing is
    // connecting any more. Neither step shows an error, because SetLoginState keeps that for a
    // login that was running.
    m_LoginState = eLogin_Start;
}

// Works from the stored layout position and not from where the button stands now, so repeated
// calls do not add up.
void SignInScreen::PlaceLikeButton(bool _alwaysAddInset)
{
    if (m_LikeButton == nullptr || !s_likePosition)
        return;
    // The button keeps to the screen's top corner: the layout's margins are taken back.
    const float width = float(Engine::GetScreenWidth());
    const float height = float(Engine::GetScreenHeight());
    const float scale = LayoutScale(width, height);
    const Engine::Vec2 margins = LayoutOffset(width, height);
    const float top = Engine::Platform::GetSafeAreaInsets().top;
    const float inset = _alwaysAddInset || top > 0.0f ? top : 0.0f;
    // The margins are in pixels and the position in layout units, hence the division: at a scale
    // of 2, a margin of 60 pixels moves the button 30 units to the left.
    m_LikeButton->SetPosition(Engine::Vec2(s_likePosition->x - margins.x / scale,
                                           inset + s_likePosition->y - margins.y / scale));
}

void SignInScreen::OnSafeAreaChanged()
{
    PlaceLikeButton(true);
}

// Undoes what OnLayoutLoaded set up on objects that outlive the layout. Where a signal has to be
// disconnected, the pointer is cleared only afterwards; the null checks in the other methods then
// skip widgets that are gone.
void SignInScreen::OnLayoutUnloaded()
{
    // Once the title has been left, a later showing with a session goes straight to the startup
    // sequence, even if there was no session this time.
    s_firstShowing = false;
    Engine::SafeAreaChangedChannel.RemoveListener(this, &SignInScreen::OnSafeAreaChanged);
    ConnectionManager::GetInstance().onSessionChanged.Disconnect({this, &SignInScreen::OnSessionChanged});
    if (m_SignInFlow != nullptr)
        m_SignInFlow->onStateChanged.Disconnect({this, &SignInScreen::OnSignInFlowState});
    m_SignInFlow = nullptr;
    // The sequence holds hooks that capture this screen and reach its widgets, so they must not
    // outlive the layout.
    m_Startup.Detach();
    if (m_Archives != nullptr)
        m_Archives->m_onShippedCopyState.Disconnect({this, &SignInScreen::OnArchiveState});
    m_Archives = nullptr;
    if (m_GameCentreButton != nullptr)
        m_GameCentreButton->m_clickSignal.Disconnect({this, &SignInScreen::OnGameCentrePressed});
    m_GameCentreButton = m_GPlusSignIn = m_GPlusTrophy = nullptr;
    // The offer's art goes with the screen, also when the gift was just taken.
    if (GameHelper::IsResourcePackLoaded(kOfferResourcePack))
        GameHelper::UnloadResourcePack(kOfferResourcePack);
    if (m_OfferButton != nullptr)
        m_OfferButton->m_clickSignal.Disconnect({this, &SignInScreen::OnOfferPressed});
    m_OfferPanel = nullptr;
    m_OfferButton = nullptr;
    m_OfferArt = nullptr;
    m_Spinner = nullptr;
    // The controller's buttons stand in the HUD's layout and not in this one, so unloading this
    // layout does not take care of them.
    m_SettingsController.reset();
    m_Content = nullptr;
    m_LikeButton = m_LoginButton = m_PlayButton = nullptr;
    m_IncentiveCoins = m_IncentiveAmount = m_IncentiveFree = nullptr;
    m_Captions.clear();
}

void SignInScreen::OnTransitionInDone()
{
    GUIScreen::OnTransitionInDone();
    AudioManager::GetInstance().PlayMusic(kTitleMusicTrack);
}

void SignInScreen::MakeSettingsButton()
{
    // The area handed over is the 640 x 960 design widened by the margins. With margins of (0, 80)
    // the corner is (0, 1040), the lower left, and the size 640 x 1120.
    const Engine::Vec2 margins = LayoutMargins(960.0f);
    m_SettingsController = std::make_unique<LoginScreenSettings>(
        Hud::GetInstance().GetLayout(), this, Engine::Vec2(-margins.x, 960.0f + margins.y),
        Engine::Vec2(640.0f + 2.0f * margins.x, 960.0f + 2.0f * margins.y), Engine::Platform::GetPlatform());
}

void SignInScreen::ShowSettingsButton()
{
    // With a popup in front the button stays away; GainFocus asks again when this screen is back
    // on top.
    if (m_SettingsController && Hud::GetInstance().GetTopScreen() == this)
        m_SettingsController->ShowButton();
}

// Reports the key as handled on every path. A press does nothing while the window takes no input
// or the settings menu is not idle; otherwise it closes an open menu or, on Google Play with no
// loading graphics up, asks about quitting.
bool SignInScreen::HandleBack()
{
    const Engine::Window* window = Engine::Window::s_instance;
    if (window == nullptr || !window->CanHandleInput() || !m_SettingsController || !m_SettingsController->IsIdle())
        return true;
    // An open settings menu closes first, as it does in a level.
    if (m_SettingsController->IsDimmed())
        m_SettingsController->Close();
    else if (Engine::Platform::GetPlatform() == kPlatformGooglePlay && !LoadingGraphics::GetInstance().IsShown())
        m_SettingsController->ShowQuitPopup();
    return true;
}

void SignInScreen::GainFocus()
{
    GUIScreen::GainFocus();
    // Asked again on each return, since the features' availability may have changed while another
    // screen was in front.
    HideSocialIfUnavailable();
    ShowSettingsButton();
}

bool SignInScreen::IsPlayShown() const
{
    return m_PlayButton != nullptr && m_PlayButton->IsVisible();
}

// Switches the title between usable and waiting. Play, the offer, the login and the settings
// button go one way and the spinner the other, so a caller never has to set them singly.
void SignInScreen::ShowButtons(bool _show)
{
    // Logged once each time it appears: a scripted run waits on it to press Play.
    if (_show && m_PlayButton != nullptr && !IsPlayShown())
        Engine::LogInfo("Title: Play is shown");
    ShowButton(m_PlayButton, _show);
    ShowOffer(_show);
    if (_show) {
        // A level paused the content road; the title's Play needs the map's packs.
        auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
        for (DLCManager* packs :
             {services->GetService<DLCManager>(), static_cast<DLCManager*>(services->GetService<MapDLCManager>())})
            if (packs != nullptr)
                packs->Resume();
        // While a social connection stands or is being made there is nothing to offer, so the
        // login button stays hidden, and hiding it takes the incentive along in ShowButton.
        const ConnectionManager& connection = ConnectionManager::GetInstance();
        const bool signingIn = connection.IsConnected() || connection.IsConnecting();
        ShowButton(m_LoginButton, !signingIn);
        if (!signingIn)
            UpdateIncentive();
        if (m_Spinner != nullptr)
            m_Spinner->Stop();
        ShowSettingsButton();
    } else {
        ShowButton(m_LoginButton, false);
        if (m_Spinner != nullptr)
            m_Spinner->Start();
        if (m_SettingsController)
            m_SettingsController->HideButton();
    }
    // Has to come last, because it overrides the login button that may have been shown above.
    HideSocialIfUnavailable();
}

void SignInScreen::ShowOffer(bool _show)
{
    if (m_OfferPanel == nullptr)
        return;
    const bool visible = _show && IsOfferAvailable();
    // UpdateScreen calls this frame after frame, so the log line, the pack and the texture are
    // dealt with only when the panel goes from hidden to visible. If the pack does not load, the
    // panel still shows, without the new texture.
    if (visible && !m_OfferPanel->IsVisible()) {
        // Logged each time it appears: a scripted run waits on it to take the gift.
        Engine::LogInfo("Title: the landing offer is shown");
        const bool loaded = GameHelper::IsResourcePackLoaded(kOfferResourcePack)
                            || GameHelper::LoadResourcePack(kOfferResourcePack);
        if (loaded && m_OfferArt != nullptr)
            m_OfferArt->SetTexture(kOfferArt, false);
    }
    m_OfferPanel->SetVisible(visible);
}

// Switches a button together with its caption. Hiding the login button also hides the incentive,
// but showing it does not bring the incentive back: UpdateIncentive decides that from the profile.
void SignInScreen::ShowButton(Button* _button, bool _show)
{
    if (_button == nullptr)
        return;
    _button->SetVisible(_show);
    if (const auto found = m_Captions.find(_button); found != m_Captions.end())
        found->second->SetVisible(_show);
    // The incentive belongs to the login button.
    if (_button == m_LoginButton && !_show) {
        for (Widget* widget : {m_IncentiveCoins, m_IncentiveAmount, m_IncentiveFree})
            ShowWidget(widget, false);
    }
}

// Only ever hides: while the social features are available it changes nothing, so it can follow
// any code that shows the two buttons.
void SignInScreen::HideSocialIfUnavailable()
{
    if (GameHelper::AreSocialFeaturesAvailable())
        return;
    ShowButton(m_LoginButton, false);
    ShowButton(m_LikeButton, false);
}

void SignInScreen::UpdateIncentive()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    // Without a profile nobody can tell whether the reward is still due, so the incentive is left
    // as it was.
    if (!progress.HasPlayer())
        return;
    // The reward is on offer until the profile has been connected to Facebook; after that the
    // coins, the amount and the free label are hidden together.
    const bool offered = !progress.GetPlayer()->IsConnectedToFacebook();
    if (auto* amount = dynamic_cast<TextLabel*>(m_IncentiveAmount))
        amount->SetText(Engine::String(std::to_string(SignInFlow::GetSignInGoldAmount()).c_str()), false);
    for (Widget* widget : {m_IncentiveCoins, m_IncentiveAmount, m_IncentiveFree})
        ShowWidget(widget, offered);
}

// Acts on a change only, so a state reported twice does not raise the error twice. Going from
// Running to Offered means that a login ended without a connection, and that is the step that
// shows the error. Arriving at Offered from Start or Information passes silently.
void SignInScreen::SetLoginState(int32_t _state)
{
    if (_state == m_LoginState)
        return;
    const int32_t previous = m_LoginState;
    m_LoginState = _state;
    if (_state == eLogin_Running) {
        if (!TitleOnline(false)) {
            ShowSignInError();
        } else {
            if (m_Spinner != nullptr)
                m_Spinner->Start();
            // Drops a map request made before this login: ContinueToMap then stops the spinner but
            // starts no session until Play is pressed again.
            m_MapRequested = false;
        }
    } else if (_state == eLogin_Offered) {
        if (previous == eLogin_Running)
            ShowSignInError();
    }
}

void SignInScreen::ShowSignInError()
{
    // The kind has to be set right here: the popup's OK asserts that it has one and uses it to
    // close back to this title.
    if (auto* error = Hud::GetInstance().ShowPopup<SignInErrorScreen>())
        error->SetKind(SignInErrorScreen::eKind_TitleScreen);
}

void SignInScreen::OnLoginPressed(const Engine::String& /*_button*/)
{
    if (!TitleOnline(false)) {
        ShowSignInError();
        return;
    }
    // The remote switch puts the information screen first; its answer is read once it has gone.
    if (Hud::IsInformationPopupOn()) {
        // If the information screen cannot be shown, the login state is left alone and the button
        // can be pressed again.
        if (Hud::GetInstance().ShowScreenByClassName("FacebookInformationScreen") == nullptr)
            return;
        if (m_SettingsController)
            m_SettingsController->HideButton();
        m_LoginState = eLogin_Information;
        return;
    }
    // Running before the flow starts: a flow that fails at once (no social network) finds the
    // login it ends.
    SetLoginState(eLogin_Running);
    if (m_SignInFlow != nullptr) {
        m_SignInFlow->StartTimer(kSignInTimeoutMs);
        m_SignInFlow->SignIn();
    }
}

// Only raises the flags for leaving; UpdateExit makes the actual request for the map's content.
// The offer's button and m_StartPlay come through here as well, so they leave in the same way as a
// press on Play.
void SignInScreen::OnPlayPressed(const Engine::String& /*_button*/)
{
    if (m_SettingsController)
        m_SettingsController->HideButton();
    m_EntryMode = eEntry_Leaving;
    m_ExitPrepared = true;
    m_ExitPending = true;
    // The map kept from an earlier visit starts afresh, at the player's furthest level.
    if (auto* map = dynamic_cast<MapScreen*>(Hud::GetInstance().FindCachedScreen("MapScreen")))
        map->SetMap(MapScreen::eAction_Initial);
}

void SignInScreen::OnOfferPressed(const Engine::String& _button)
{
    // The offer is marked as claimed, and to be shown on the map, before the player leaves.
    // Without an offer object the press still starts the game.
    if (SamsungOffer* offer = SamsungOffer::Find()) {
        offer->m_showOnMap = true;
        offer->SetClaimed(true, true);
    }
    ShowOffer(false);
    OnPlayPressed(_button);
}

void SignInScreen::OnLikePressed(const Engine::String& /*_button*/)
{
    // Offline there is no page to open: the player is told so, and Like stays for later.
    std::string server = ConnectionManager::GetInstance().GetBackendAddress();
    if (server.empty()) {
        auto notice = std::make_shared<Platform::AlertView>(kPageNotOpenedTitle, kNoPageOffline);
        notice->AddButton("OK");
        notice->Show();
        return;
    }
    // The page path brings its own slash, so all slashes at the end go: an address ending in two
    // would otherwise be joined with three in a row.
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    // Hidden before the page is opened, so that a failure reported at once can show it again
    // below.
    ShowButton(m_LikeButton, false);
    // The like counts once the page opened; one that could not open (no browser: the player is
    // told) leaves the button for another try.
    const auto opened = [](int _code) {
        // The answer may come after the title has gone, so the lambda captures nothing and looks
        // the screen up instead. The layout check leaves out a screen that is kept but whose
        // widgets are unloaded.
        auto* title = dynamic_cast<SignInScreen*>(Hud::GetInstance().FindCachedScreen("SignInScreen"));
        if (_code != 0) {
            if (title != nullptr && title->IsLayoutBound())
                title->ShowButton(title->m_LikeButton, true);
            return;
        }
        ProgressLogic& progress = ProgressLogic::GetInstance();
        // A like already recorded in the profile is neither reported nor saved a second time;
        // without a profile nothing is recorded.
        if (progress.HasPlayer() && !progress.GetPlayer()->GetSendToFacebook().hasClickedLike) {
            ClientSideAnalytics::GetInstance().FbLike("like", progress.GetPlayer()->GetSendToFacebook().timesShown);
            progress.GetPlayer()->GetSendToFacebook().SetClickedLike();
            progress.GetPlayer()->Save();
        }
    };
    // An opening refused outright is handled like one that fails later: -1 is simply a code other
    // than 0, so Like comes back.
    if (!Platform::OpenUrl(server + kSocialPagePath, opened))
        opened(-1);
}

// The flow pointer needs no null test here: the signal is connected only when the flow was found,
// and it is disconnected before the pointer is cleared.
void SignInScreen::OnSignInFlowState(int32_t _state)
{
    switch (_state) {
    case SignInFlow::eSignIn_SignedOut:
        m_SignInFlow->StopTimer();
        // The buttons come back before the login state changes. SetLoginState may put the error
        // popup on top, and ShowSettingsButton acts only while this screen is the top one.
        ShowButtons(true);
        SetLoginState(eLogin_Offered);
        break;
    case SignInFlow::eSignIn_Syncing: {
        ShowButtons(false);
        Hud& hud = Hud::GetInstance();
        // An error popup left from an earlier attempt is out of date once a sync is under way, so
        // it is closed if the HUD can change screens now.
        if (dynamic_cast<SignInErrorScreen*>(hud.GetTopScreen()) != nullptr && hud.CanShowScreen())
            hud.PopScreen();
        break;
    }
    case SignInFlow::eSignIn_NoConnection:
    case SignInFlow::eSignIn_SyncFailed:
    case SignInFlow::eSignIn_TimedOut:
        m_SignInFlow->StopTimer();
        ShowButtons(true);
        // A login the player started that could not connect (no social network answers) says
        // so, rather than leaving the Connect button looking dead.
        if (m_LoginState == eLogin_Running && !ConnectionManager::GetInstance().IsConnected())
            SetLoginState(eLogin_Offered);
        break;
    case SignInFlow::eSignIn_Complete:
        m_SignInFlow->StopTimer();
        ShowButtons(true);
        break;
    default:
        break;
    }
}

// What the startup sequence did for the earlier session no longer counts: it goes back to Idle and
// starts over with the buttons hidden.
void SignInScreen::OnSessionChanged()
{
    m_Startup.SetStep(StartupSequence::eStep_Idle);
    ShowButtons(false);
    m_Startup.SetStep(kStartupStart);
}

// Adds a picture on each call and removes none, so it must run once per loaded layout: from
// OnLayoutLoaded on a first start, or from UpdateExit on the way back from the game.
void SignInScreen::SetWallpaper()
{
    Scene* root = GetLayout();
    auto* background = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("background")) : nullptr;
    if (background != nullptr)
        background->AddChild(LoginWallpaper::Create());
}

void SignInScreen::ContinueToMap()
{
    if (m_Spinner != nullptr)
        m_Spinner->Stop();
    // UpdateExit sets this when it acts on Play, and a newly started login clears it. Without it
    // the player stays on the title.
    if (m_MapRequested)
        Hud::GetInstance().StartGameSession();
}

// Waits by returning with the state unchanged until the information screen has gone and the HUD
// can change screens. An answer other than accepted, or no such screen in the cache, counts as
// declined and leads back to Offered without an error.
void SignInScreen::ReadInformationAnswer()
{
    Hud& hud = Hud::GetInstance();
    Engine::Screen* current = hud.GetCurrentScreen();
    if (current == nullptr || dynamic_cast<FacebookInformationScreen*>(current) != nullptr || !hud.CanShowScreen())
        return;
    // The screen was shown, so its answer holds even if the remote switch went off meanwhile.
    auto* information = dynamic_cast<FacebookInformationScreen*>(hud.FindCachedScreen("FacebookInformationScreen"));
    const bool accepted =
        information != nullptr && information->GetResult() == FacebookInformationScreen::eResult_Accepted;
    SetLoginState(accepted ? eLogin_Running : eLogin_Offered);
}

// Goes through the settings menu, the login state, a closed failure popup, the exit steps, the
// offer and the startup sequence, in this order. An early return leaves the remaining steps to a
// later frame, so the startup sequence rests while popups are being opened or closed.
void SignInScreen::UpdateScreen(uint32_t _frameTime)
{
    if (m_SettingsController)
        m_SettingsController->Update(_frameTime);
    const ConnectionManager& connection = ConnectionManager::GetInstance();
    if (m_LoginState == eLogin_Running && connection.IsConnected()) {
        m_LoginState = eLogin_SignedIn;
    } else if (m_LoginState == eLogin_Information) {
        ReadInformationAnswer();
    } else if (m_LoginState == eLogin_Start) {
        if (connection.IsConnected())
            m_LoginState = eLogin_SignedIn;
        else if (!connection.IsConnecting())
            SetLoginState(eLogin_Offered);
    }

    if (m_FailurePopupClosed) {
        if (m_FailurePopup != nullptr) {
            if (Hud::GetInstance().PopScreen() == nullptr)
                return; // again once the transition has ended
            m_FailurePopup->m_ButtonPressed.Disconnect({this, &SignInScreen::OnFailurePopupClosed});
            m_FailurePopup = nullptr;
            // A failed or timed-out request, results 2 and 3, leaves the player on the title.
            // After another result the closed popup leads on to the map.
            if (m_DownloadResult != kResultFailed && m_DownloadResult != kResultTimedOut)
                m_ContinueToMap = true;
        }
        m_FailurePopupClosed = false;
        return;
    }
    const Engine::Window* window = Engine::Window::s_instance;
    // While the window is in transition UpdateExit is not called at all, but the offer and the
    // startup sequence still go on.
    if ((window == nullptr || !window->IsTransitioning()) && !UpdateExit())
        return;
    // The offer follows its settings and the backend's clock while Play shows.
    if (m_PlayButton != nullptr)
        ShowOffer(m_PlayButton->IsVisible());
    m_Startup.Update();
}

// Takes the next step on the way to the map. False means that a popup step took up this frame and
// UpdateScreen should stop there; true lets it carry on.
bool SignInScreen::UpdateExit()
{
    Hud& hud = Hud::GetInstance();
    // The synchronising popup has to go before the failure popup or the map can follow. A refused
    // pop leaves m_SyncPopup set, so the next call tries again.
    if (m_SyncPopup != nullptr && (m_ShowFailurePopup || m_ContinueToMap)) {
        if (hud.PopScreen() != nullptr)
            m_SyncPopup = nullptr;
        return false;
    }
    // A start asked for through m_StartPlay waits until the loading graphics have gone.
    if (m_StartPlay && !LoadingGraphics::GetInstance().IsShown()) {
        m_StartPlay = false;
        OnPlayPressed("");
    }
    if (m_ShowSyncPopup) {
        m_ShowSyncPopup = false;
        m_SyncPopup = hud.ShowPopup<SynchronisingPopup>(1, false, true, true, false);
        return false;
    }
    if (m_ShowFailurePopup) {
        m_ShowFailurePopup = false;
        m_FailurePopup = hud.ShowPopup<NoConnectionPopup>(1, false, true, true, false);
        if (m_FailurePopup != nullptr) {
            m_FailurePopup->Setup(m_DownloadResult, m_DownloadValue, false);
            m_FailurePopup->m_ButtonPressed.Connect({this, &SignInScreen::OnFailurePopupClosed});
        }
        return false;
    }
    if (m_ContinueToMap) {
        m_ContinueToMap = false;
        ContinueToMap();
    }
    if (!m_ExitPending)
        return true;
    if (m_EntryMode == eEntry_Leaving && m_ExitPrepared) {
        m_MapRequested = true;
        // m_ExitPending stays set on this path, so clearing m_ExitPrepared is what keeps the
        // content from being requested again on each frame.
        m_ExitPrepared = false;
        RequestMapContent();
        EnableChallengePack();
    } else if (m_EntryMode == eEntry_FromGame) {
        // No loading overlay covers the way back from the game: the wallpaper comes at once.
        SetWallpaper();
        // Both flags go down so that the wallpaper is added just once.
        m_ExitPrepared = false;
        m_ExitPending = false;
    }
    return true;
}

bool SignInScreen::RequestMapContent()
{
    // The shipped archives must be in place before any pack is asked for.
    if (m_Archives != nullptr && m_Archives->GetShippedCopyState() != ArchiveManager::eShippedCopy_Done) {
        m_Archives->RetryShippedCopy();
        // Read again after the retry, in case the copy is done by now.
        if (m_Archives->GetShippedCopyState() != ArchiveManager::eShippedCopy_Done)
            return false;
    }
    auto* requestor = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<MapDLCRequestor>();
    if (requestor == nullptr) {
        // No content road: what the game has is all there is.
        OnMapContentResult(MapDLCRequestor::eResult_Installed, MapDLCRequestor::eReason_None);
        return true;
    }
    // The popup is only noted here and opened by a later UpdateExit; a result that arrives before
    // that withdraws it.
    if (requestor->RequestAreaPacks({this, &SignInScreen::OnMapContentResult}))
        m_ShowSyncPopup = true;
    return true;
}

// Ends a content request, whether the requestor answers, there is no requestor or the shipped
// archives ran out of space. It keeps the result and its value for the failure popup and raises
// one of two flags; UpdateExit then shows that popup or goes on to the map.
void SignInScreen::OnMapContentResult(int32_t _result, int32_t _value)
{
    // While the popup still slides in it is closed on a later frame.
    if (m_SyncPopup != nullptr && Hud::GetInstance().PopScreen() != nullptr)
        m_SyncPopup = nullptr;
    // The request ended before its popup was shown.
    m_ShowSyncPopup = false;
    m_DownloadResult = _result;
    m_DownloadValue = _value;
    if (_result != MapDLCRequestor::eResult_Installed)
        m_ShowFailurePopup = true;
    else
        m_ContinueToMap = true;
}

// Running out of space while the shipped archives are copied is reported like a failed request,
// and kResultFailed keeps the player on the title after the popup.
void SignInScreen::OnArchiveState(int32_t _state)
{
    if (_state == ArchiveManager::eShippedCopy_OutOfSpace)
        OnMapContentResult(kResultFailed, MapDLCRequestor::eReason_Space);
}

// Only leaves a mark, because this runs inside the popup's own button signal; UpdateScreen closes
// the popup outside that call.
void SignInScreen::OnFailurePopupClosed()
{
    m_FailurePopupClosed = true;
}

void SignInScreen::EnableChallengePack()
{
    auto* packs = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<DLCManager>();
    const DLCAssetInfo* pack = packs != nullptr ? packs->FindPackId(kChallengePack) : nullptr;
    // A pack that is unknown or already enabled is left alone, so this can run on each press of
    // Play.
    if (pack != nullptr && !pack->m_enabled)
        packs->EnablePack(kChallengePack, 1);
}

void SignInScreen::PlaceGameServicesButtons()
{
    if (m_GPlusSignIn == nullptr)
        return;
    const float width = float(Engine::GetScreenWidth());
    const float height = float(Engine::GetScreenHeight());
    const float scale = LayoutScale(width, height);
    const Engine::Vec2 margins = LayoutOffset(width, height);
    // The taller design's vertical margin: the buttons keep to the screen's bottom corner.
    const float marginY2 = std::round(std::max(0.0f, height - 1040.0f * scale) / 2.0f);
    const Engine::Vec2 at = HudSection::PositionOf(m_GPlusSignIn) + Engine::Vec2(margins.x / scale, marginY2 / scale);
    // Both buttons take the sign-in button's spot, so the trophy button's own layout position is
    // not used.
    for (Button* button : {m_GPlusSignIn, m_GPlusTrophy}) {
        if (button != nullptr)
            button->SetPosition(at);
    }
}

void SignInScreen::OnGameCentrePressed(const Engine::String& /*_button*/)
{
    Hud& hud = Hud::GetInstance();
    GameServicesManager& services = GameServicesManager::GetInstance();
    // Signed out, the tap asks the game services to sign the player in; offline the player is
    // told why nothing opens, rather than a tap that does nothing.
    if (!services.IsSignedIn())
        services.Authenticate();
    // IsSignedIn is asked afresh after Authenticate: a sign-in that finishes only later opens
    // nothing on this tap, and the next one opens the popup.
    if (!TitleOnline(false))
        hud.ShowPopup<NoConnectionScreen>();
    else if (services.IsSignedIn())
        hud.ShowPopup<GameServicesPopup>(1, false, true, true, false);
}

void SignInScreen::AttachStartup()
{
    using namespace Crosslane_Legacy;
    ServiceManager* services = ServiceManager::GetInstance();
    StartupSequence::Services found;
    found.appConfiguration = services->GetService<Hivelet::AppConfiguration>();
    found.assets = services->GetService<Hivelet::HiveletAssetsService>();
    found.remoteSettings = services->GetService<RemoteSettingsService>();
    found.downloader = services->GetService<GameDownloader>();
    found.dlcManager = services->GetService<DLCManager>();
    found.signInFlow = m_SignInFlow;
    StartupSequence::Hooks hooks;
    hooks.showButtons = [this](bool _show) { ShowButtons(_show); };
    hooks.forceUpdate = [] {
        Hud& hud = Hud::GetInstance();
        // A force-update screen already in front is left there, so a repeated call does not stack
        // a second one on it.
        if (dynamic_cast<ForceUpdateScreen*>(hud.GetTopScreen()) == nullptr)
            hud.ShowPopup<ForceUpdateScreen>(0, false, true, true, false);
    };
    hooks.registerLevels = &SignInScreen::RegisterDownloadedLevels;
    // Read at the moment the sequence asks, because the login state goes on changing after the
    // hooks are attached.
    hooks.loginRunning = [this] { return m_LoginState == eLogin_Running; };
    m_Startup.Attach(found, std::move(hooks));
}

void SignInScreen::RegisterDownloadedLevels()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    // A map missing from the model is skipped, but the remote map settings are applied again
    // either way. They come after the downloaded objectives, so those do not overwrite them.
    if (MapDescription* map = progress.GetWorldDataModel().GetMap(kMainMapId))
        map->ApplyLevelObjectivesFromFolder("cache://" + WorldDataModel::GetLevelsFolder(kMainMapId));
    progress.ReapplyRemoteMapSettings();
}

} // namespace Kelvane::Fizzgrove
