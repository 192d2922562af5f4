#pragma once
#include "engine/Application/AppComponent.h"

#include <cstdint>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// The application component of the privacy flow: follows the terms version the
// remote settings ask the player to accept and the sign-in flow's state. The
// consent client over the cloud's consent and erasure services plugs in here;
// until it does, the manager is ready at once and no erasure is ever requested.
class GDPRManager : public Engine::AppComponent {
    KELVANE_CLASS(GDPRManager, AppComponent)

public:
    static constexpr int32_t kStateStarting = -1;
    static constexpr int32_t kStateReady = 0;

    // The running application's manager, or null.
    static GDPRManager* Find();

    // Starting until the consent state is known, then ready.
    void Update() override;
    int32_t GetState() const { return m_state; }

    // "refreshGDPRTerms" of the settings' "GDPR" section: 0 when missing or not
    // an unsigned number.
    void ReadSettings(const Json::Value& _settings);
    // The terms version to accept: 1 until the remote settings arrive.
    uint32_t GetTermsVersion() const { return m_termsVersion; }
    // The profile accepted an older version than the one asked for.
    bool NeedsTermsAcknowledgement() const;
    // The consent state has arrived (always, without a consent client).
    bool IsReady() const { return true; }

    // The sign-in flow's latest state.
    void OnSignInStateChanged(int32_t _state) { m_signInState = _state; }
    int32_t GetSignInState() const { return m_signInState; }

private:
    int32_t m_state = kStateStarting;
    uint32_t m_termsVersion = 1;
    int32_t m_signInState = -1; // none yet
};

} // namespace Kelvane::Fizzgrove
