#pragma once
#include "engine/Signals/SignalListener.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class SignInFlow;
class TQNPlayer;
class Widget;

// The signing-in popup: a turning icon while a fresh social sign-in runs. Half a
// second after it has slid in it starts the login with a 15 s time-out; the sign-in
// flow's answer ends it, on to the game (or the title screen when content is
// missing) or under the sign-in error popup. The back key never closes it.
class SignInPopup : public GUIScreen, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(SignInPopup, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_sign_in_popup.json";
    static constexpr int32_t kStartDelayMs = 500;
    static constexpr float kLoginTimeoutMs = 15000.0f;
    // Radians per millisecond.
    static constexpr float kTurnRate = 0.01f;

    SignInPopup() : GUIScreen(kLayoutName, ScreenId::kSignIn, 0) {}

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnTransitionInDone() override;
    void UpdateScreen(uint32_t _frameTime) override;
    bool HandleBack() override { return true; }

    void OnSignInFlowState(int32_t _state);

    float GetAngle() const { return m_Angle; }
    int32_t GetStartDelay() const { return m_StartDelay; }

private:
    void AfterSignIn(TQNPlayer* _profile);

    SignInFlow* m_SignInFlow = nullptr;
    Widget* m_Icon = nullptr;
    float m_Angle = 0.0f;
    int32_t m_StartDelay = -1;
};

} // namespace Kelvane::Fizzgrove
