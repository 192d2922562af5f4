#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/Timer.h"
#include "engine/Signals/Signal.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ISignInProfile;

// Turns a social sign-in into a signed-in game and reports each step as a
// sign-in state that the title screen and the sign-in popups show. Sign-ins go
// through the connection manager; once it reports the player signed in, the
// flow switches to the backend player's profile, asks for its cloud copy and
// grants the one-time sign-in gold. A time-out ends a sign-in that takes too
// long; it stands still while a system view (the social login) is on top.
// Main thread only.
class SignInFlow : public Engine::AppComponent, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(SignInFlow, AppComponent)

public:
    enum eSignInState : int32_t {
        eSignIn_NoConnection = 1,
        eSignIn_SignedOut = 11,
        eSignIn_SyncFailed = 13,
        eSignIn_Complete = 16,
        eSignIn_TimedOut = 17,
        eSignIn_Syncing = 19
    };

    SignInFlow();
    ~SignInFlow() override;

    // The running application's flow, or null.
    static SignInFlow* Find();
    // The gold the first sign-in grants, from the remote settings; every screen that offers
    // the reward shows this amount.
    static int32_t GetSignInGoldAmount();

    // The player leaves the game for the sign-in screens (false) or enters it (true); the
    // remote events check the player's progress on each read only while in the game.
    static void SetInGame(bool _inGame);
    // The events' side of SetInGame, which the application sets as it starts; null: none.
    static void (*s_inGameChanged)(bool _inGame);

    // Stores the state and emits onStateChanged.
    void SetState(int32_t _state);
    int32_t GetState() const { return m_state; }

    // The profile the flow switches and rewards; the game sets it at start-up and
    // it outlives the flow.
    void SetProfile(ISignInProfile* _profile) { m_profile = _profile; }
    // Writes the profile in use, so a sign-in that switches it finds it on disk; none set: nothing.
    void SaveProfile();

    // Connects again when the social network still holds the player's token.
    void AutoSignIn();
    // Starts a social sign-in; offline, or when none could start, reports state 1.
    void SignIn();
    // Signs out; offline and not forced it only reports state 1.
    void Logout(bool _force);

    // The time-out: state 17 when it runs out.
    void StartTimer(float _milliseconds) { m_timer.Start(_milliseconds); }
    void StopTimer() { m_timer.Stop(); }
    bool IsTimerRunning() const { return !m_timer.IsExpired(); }

    // The profile's next cloud store grants the sign-in gold ("incentivisation".
    // "signInGold", 10 when unset, none when negative) unless it had it already.
    void ListenForSignInGold();
    void StopListeningForSignInGold();

    // Advances the time-out by the frame time, unless a system view is on top.
    void Update() override;

    Crosslane_Legacy::Signal1<int32_t> onStateChanged;

private:
    void ListenToConnectionManager();
    void TrySignIn();
    void OnTimerExpired();
    // The connection manager finished a sign-in (3) or a sign-out (0).
    void OnConnectionCompleted(int32_t _connectionState, int32_t _friendsFetched);
    void SwitchToOnlineProfile();
    void GrantSignInGold();
    void OnCloudSyncLoaded();
    void OnCloudSyncFailed(int32_t _code);
    void StopListeningForCloudSync();

    ISignInProfile* m_profile = nullptr;
    Engine::Timer m_timer;
    int32_t m_state = 0;
};

} // namespace Kelvane::Fizzgrove
