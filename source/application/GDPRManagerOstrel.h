#pragma once
#include "source/application/IGDPRManagerComponent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zcs {
class Consents;
class Eraser;
} // namespace zcs

namespace Kelvane::Fizzgrove {

// The game's client of the backend's consent and erasure services, over the
// current cloud session. It walks 0 (idle) -> 1 (asking for the erasure state)
// -> 2 -> 3 (asking for the consents) -> 4 (ready); the player's answer passes
// through 5 (accept) or 6 (decline) back to 4. A failed request is sent again
// at once, so the client waits in 1, 3, 5 or 6 until the backend answers. Answers
// arrive on the main thread; none reaches a destroyed client.
class GDPRManagerOstrel : public IGDPRManagerComponent {
public:
    enum eStates : int32_t {
        kLeft = -1, // left so that a state can be entered again
        kIdle = 0,
        kQueryErasure = 1,
        kCreateConsents = 2,
        kQueryConsents = 3,
        kReady = 4,
        kAccepting = 5,
        kDeclining = 6,
    };
    // Called on reaching the ready state after the erasure finished: the local
    // player data must go.
    using WipeRequest = std::function<void()>;

    explicit GDPRManagerOstrel(WipeRequest _onWipe);
    ~GDPRManagerOstrel() override;

    void SetConsent(bool _accept) override;
    void OnSessionEvent(int32_t _code) override;
    void OpenPrivacyPage() override;
    void Start() override;
    void QueryEraseState() override;
    void CancelErase() override;
    int64_t GetScheduledErasureTime() const override { return m_scheduledErasureTime; }
    bool IsReady() const override { return m_state == kReady; }
    bool IsErasureKnown() const override { return m_erasureState >= 1 && m_erasureState <= 4; }
    bool HasAcceptedTerms() const override { return m_accepted && m_state != kAccepting && m_state != kDeclining; }

    eStates GetState() const { return m_state; }
    const std::string& GetTosVersion() const { return m_tosVersion; }
    int32_t GetErasureState() const { return m_erasureState; }

private:
    void ChangeState(eStates _state);
    // Leaves the state and enters it again: the failed request goes out anew.
    void Repeat(eStates _state);
    void SendAnswer(bool _accept);

    bool m_accepted = false;
    eStates m_state = kIdle;
    int64_t m_scheduledErasureTime = 0;
    std::string m_tosVersion;
    int32_t m_erasureState = 0;
    std::shared_ptr<zcs::Eraser> m_eraser;
    std::shared_ptr<zcs::Consents> m_consents;
    WipeRequest m_onWipe;
    // Answers hold it weakly: an answer after the client's end is dropped.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace Kelvane::Fizzgrove
