#pragma once
#include "source/application/IGDPRManagerComponent.h"

#include <chrono>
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
// after a pause that doubles from one second up to a minute (an answer sets it
// back), so the client waits in 1, 3, 5 or 6 until the backend answers without
// flooding a failing backend. Answers arrive on the main thread; none reaches a
// destroyed client.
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
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kFirstRetryPause = std::chrono::seconds(1);
    static constexpr Clock::duration kLongestRetryPause = std::chrono::seconds(60);

    explicit GDPRManagerOstrel(WipeRequest _onWipe);
    ~GDPRManagerOstrel() override;

    void SetConsent(bool _accept) override;
    void OnSessionEvent(int32_t _code) override;
    bool OpenPrivacyPage() override;
    void Start() override;
    void QueryEraseState() override;
    void CancelErase() override;
    int64_t GetScheduledErasureTime() const override { return m_scheduledErasureTime; }
    bool IsReady() const override { return m_state == kReady; }
    bool IsErasureKnown() const override { return m_erasureState >= 1 && m_erasureState <= 4; }
    bool HasAcceptedTerms() const override { return m_accepted && m_state != kAccepting && m_state != kDeclining; }
    void RetryDue() override;

    // The first pause between repeated requests (tests shorten it); it doubles up to the longest.
    void SetFirstRetryPause(Clock::duration _pause) { m_firstRetryPause = m_retryPause = _pause; }

    eStates GetState() const { return m_state; }
    const std::string& GetTosVersion() const { return m_tosVersion; }
    int32_t GetErasureState() const { return m_erasureState; }

private:
    void ChangeState(eStates _state);
    // After the pause, leaves the state and enters it again: the failed request goes out anew.
    void Repeat(eStates _state);
    // After the pause, asks for the erasure state again.
    void RepeatErasureQuery();
    void ScheduleRetry(std::function<void()> _retry);
    // An answer came: the next failure waits the first pause again.
    void ResetRetryPause() { m_retryPause = m_firstRetryPause; }
    void SendAnswer(bool _accept);

    bool m_accepted = false;
    eStates m_state = kIdle;
    int64_t m_scheduledErasureTime = 0;
    std::string m_tosVersion;
    int32_t m_erasureState = 0;
    std::shared_ptr<zcs::Eraser> m_eraser;
    std::shared_ptr<zcs::Consents> m_consents;
    WipeRequest m_onWipe;
    Clock::duration m_firstRetryPause = kFirstRetryPause;
    Clock::duration m_retryPause = kFirstRetryPause;
    Clock::time_point m_retryAt;
    std::function<void()> m_retry;
    // Answers hold it weakly: an answer after the client's end is dropped.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace Kelvane::Fizzgrove
