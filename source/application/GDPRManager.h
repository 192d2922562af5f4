#pragma once
#include "engine/Application/AppComponent.h"
#include "source/application/IGDPRManagerComponent.h"

#include <cstdint>
#include <memory>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// The application component of the privacy flow: follows the terms version the
// remote settings ask the player to accept and the sign-in flow's state, and
// drives its privacy component (the consent client over the cloud's consent and
// erasure services) every frame. Once the backend reports the player's data
// erased, it wipes the local player data at its next update. Main thread only.
class GDPRManager : public Engine::AppComponent {
    KELVANE_CLASS(GDPRManager, AppComponent)

public:
    static constexpr int32_t kStateStarting = -1;
    static constexpr int32_t kStateReady = 0;
    static constexpr int32_t kNoSignInState = -1;

    GDPRManager();
    ~GDPRManager() override;

    // The running application's manager, or null.
    static GDPRManager* Find();

    // Wipes when asked; starts the component until its consent state is known,
    // then keeps its terms answer in step with the profile's acknowledged version,
    // and brings the landing screen back when an erasure is pending or the terms
    // are not accepted.
    void Update() override;
    int32_t GetState() const { return m_state; }

    // "refreshGDPRTerms" of the settings' "GDPR" section: 0 when missing or not
    // an unsigned number.
    void ReadSettings(const Json::Value& _settings);
    // The terms version to accept: 1 until the remote settings arrive.
    uint32_t GetTermsVersion() const { return m_termsVersion; }
    // The profile accepted an older version than the one asked for.
    bool NeedsTermsAcknowledgement() const;
    // The privacy component has the consent state.
    bool IsReady() const;
    // With a sign-in state: the backend holds an erasure request of the player.
    bool IsErasureRequested() const;
    // With a sign-in state: cancels the pending erasure.
    void CancelErasure();
    // Seconds since the epoch at which the pending erasure runs; 0 when unknown.
    int64_t GetErasureTime() const;
    // Opens the backend's privacy page once the manager has its state; before that (offline)
    // the no-connection popup tells the player why it does not open, over what is shown.
    void OpenPrivacyPage();
    // The terms are accepted on the backend.
    bool HasAcceptedTerms() const;

    // The sign-in flow's latest state, passed on to the privacy component.
    void OnSignInStateChanged(int32_t _state);
    int32_t GetSignInState() const { return m_signInState; }

    IGDPRManagerComponent* GetComponent() const { return m_component.get(); }
    // Asks for the wipe of the local player data at the next update.
    void RequestWipe() { m_wipeRequested = true; }

private:
    // Over any screen but those of the privacy flow, once no transition runs.
    void ShowLandingWhenDue();
    // Deletes the profile's save file and its backup, forgets the social sign-in
    // and starts a new profile.
    void Wipe();
    // The profile's acknowledged terms version; none before the profile is loaded.
    bool GetAcknowledgedTerms(uint32_t& _version) const;

    std::unique_ptr<IGDPRManagerComponent> m_component;
    int32_t m_state = kStateStarting;
    uint32_t m_termsVersion = 1;
    int32_t m_signInState = kNoSignInState;
    bool m_wipeRequested = false;
};

} // namespace Kelvane::Fizzgrove
