#pragma once
#include "engine/Signals/SignalListener.h"
#include "source/gui/GUIScreen.h"
#include "source/maphud/Hud.h"
#include "source/screens/SignInScreen/StartupSequence.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace Kelvane::Fizzgrove {

class ArchiveManager;
class Button;
class LoginScreenSettings;
class Dialog;
class Image;
class NoConnectionPopup;
class SignInFlow;
class SynchronisingPopup;
class SpinnerGraphics;
class Widget;

// The title screen, shown at start-up past the privacy flow and again when the
// player signs out from the game: Play goes on to the game, the login button
// starts a social sign-in through the sign-in flow. While it waits for the
// network (a session, a sign-in) the buttons are hidden; the flow's time-out
// shows them again, so Play is always reached. The screen is cached, so its
// state lasts between showings.
class SignInScreen : public GUIScreen, public ISignInEntry, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(SignInScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_login_screen.json";
    // The flow's time-out while the screen waits for the network.
    static constexpr float kSignInTimeoutMs = 10000.0f;

    enum eLoginState : int32_t {
        eLogin_Start = 0,
        eLogin_Offered = 1,
        eLogin_Information = 2,
        eLogin_Running = 3,
        eLogin_SignedIn = 4,
        eLogin_Declined = 5
    };
    enum eEntryMode : int32_t { eEntry_Start = 0, eEntry_FromGame = 1, eEntry_Leaving = 2 };
    static constexpr int32_t kStartupStart = StartupSequence::eStep_Start;
    static constexpr int32_t kStartupDone = StartupSequence::eStep_Done;

    SignInScreen();
    ~SignInScreen() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnTransitionInDone() override;
    void UpdateScreen(uint32_t _frameTime) override;
    // Off the iOS store platform, and not under the loading overlay, the quit confirmation.
    bool HandleBack() override;
    void GainFocus() override;

    void SetEntryMode(int32_t _mode) override { m_EntryMode = _mode; }
    int32_t GetEntryMode() const { return m_EntryMode; }
    int32_t GetLoginState() const { return m_LoginState; }
    int32_t GetStartupStep() const { return m_Startup.GetStep(); }
    const StartupSequence& GetStartupSequence() const { return m_Startup; }
    // The waiting spinner while the layout is loaded, else null.
    SpinnerGraphics* GetSpinner() const { return m_Spinner; }
    // The settings button while the layout is loaded, else null.
    LoginScreenSettings* GetSettingsController() const { return m_SettingsController.get(); }
    bool IsPlayShown() const;
    // Set each time the page is built; the map's news check reads and clears it.
    bool TakeNewsPending() { return std::exchange(m_NewsPending, false); }
    // Press Play as soon as the screen may (set by the sign-in popup).
    void SetStartPlay() override { m_StartPlay = true; }

    // Play, the login button and the offer; hidden while the network is awaited.
    void ShowButtons(bool _show);
    // The landing offer's panel: shown, with its art, only while the offer is
    // available on this device.
    void ShowOffer(bool _show);
    void SetLoginState(int32_t _state);
    void OnLoginPressed(const Engine::String& _button);
    void OnPlayPressed(const Engine::String& _button);

    // Asks for the current map's content packs on the way to the map; false when
    // the archives are not ready (nothing asked).
    bool RequestMapContent();
    // The map content request's end: 0 all in, else the failure popup's result and value.
    void OnMapContentResult(int32_t _result, int32_t _value);
    int32_t GetDownloadResult() const { return m_DownloadResult; }
    int32_t GetDownloadValue() const { return m_DownloadValue; }
    SynchronisingPopup* GetSyncPopup() const { return m_SyncPopup; }
    NoConnectionPopup* GetFailurePopup() const { return m_FailurePopup; }

private:
    // Once the information screen has gone: its accept starts the login, anything else offers it again.
    void ReadInformationAnswer();
    // The like button at its layout place less the screen's margins, below the top inset.
    void PlaceLikeButton(bool _alwaysAddInset);
    void OnSafeAreaChanged();
    // The button with its caption.
    void ShowButton(Button* _button, bool _show);
    void HideSocialIfUnavailable();
    void UpdateIncentive();
    void OnLikePressed(const Engine::String& _button);
    // Takes the gift on this device and goes on like Play; the game then opens its popup.
    void OnOfferPressed(const Engine::String& _button);
    void OnSignInFlowState(int32_t _state);
    // The shipped archives' copy ended; 1: out of space.
    void OnArchiveState(int32_t _state);
    void OnFailurePopupClosed();
    // The challenge pack enabled, once known.
    void EnableChallengePack();
    // The game-services buttons at their layout place less the screen's margins.
    void PlaceGameServicesButtons();
    void OnGameCentrePressed(const Engine::String& _button);
    // Runs the queued popups and the way out; false when the frame ends there.
    bool UpdateExit();
    void OnSessionChanged();
    void ShowSignInError();
    void ContinueToMap();
    // In the layout's bottom-left corner, from the HUD layout's dialogs and the level pack's art.
    void MakeSettingsButton();
    // Back in unless a popup covers the title.
    void ShowSettingsButton();
    // The login wallpaper in the layout's "background".
    void SetWallpaper();
    // The start-up sequence with this showing's services.
    void AttachStartup();
    // The downloaded level files given to the main map, and the world rebuilt.
    static void RegisterDownloadedLevels();

    Dialog* m_Content = nullptr;
    Button* m_LikeButton = nullptr;
    Button* m_LoginButton = nullptr;
    Widget* m_IncentiveCoins = nullptr;
    Widget* m_IncentiveAmount = nullptr;
    Widget* m_IncentiveFree = nullptr;
    Button* m_PlayButton = nullptr;
    Button* m_GPlusSignIn = nullptr;
    Button* m_GPlusTrophy = nullptr;
    Button* m_GameCentreButton = nullptr;
    Dialog* m_OfferPanel = nullptr;
    Button* m_OfferButton = nullptr;
    Image* m_OfferArt = nullptr;
    SignInFlow* m_SignInFlow = nullptr;
    std::map<Button*, Widget*> m_Captions;
    // Owned by the layout tree once attached.
    SpinnerGraphics* m_Spinner = nullptr;
    std::unique_ptr<LoginScreenSettings> m_SettingsController;

    int32_t m_LoginState = eLogin_Start;
    StartupSequence m_Startup;
    int32_t m_EntryMode = eEntry_Start;
    bool m_MapRequested = true;
    bool m_ExitPending = false;
    bool m_ExitPrepared = false;
    bool m_ContinueToMap = false;
    bool m_StartPlay = false;
    bool m_NewsPending = false;
    int32_t m_DownloadResult = 2;
    int32_t m_DownloadValue = 0;
    SynchronisingPopup* m_SyncPopup = nullptr;
    NoConnectionPopup* m_FailurePopup = nullptr;
    ArchiveManager* m_Archives = nullptr;
    bool m_ShowSyncPopup = false;
    bool m_ShowFailurePopup = false;
    bool m_FailurePopupClosed = false;
};

} // namespace Kelvane::Fizzgrove
