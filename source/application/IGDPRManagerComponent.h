#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The privacy component the GDPR manager drives every frame: it learns whether
// the player accepted the terms of service, records the player's answer and
// watches a data-erasure request. Main thread only.
class IGDPRManagerComponent {
public:
    virtual ~IGDPRManagerComponent() = default;

    // Accepts or declines the terms; only while ready and when the answer changes.
    virtual void SetConsent(bool _accept) = 0;
    // A sign-in flow state; 11 and 16 restart the consent check.
    virtual void OnSessionEvent(int32_t _code) = 0;
    // Opens the privacy page; false when there is no backend session to open it with.
    virtual bool OpenPrivacyPage() = 0;
    // Starts the check once a backend session with a player exists.
    virtual void Start() = 0;
    virtual void QueryEraseState() = 0;
    virtual void CancelErase() = 0;
    // Seconds since the epoch at which the pending erasure runs.
    virtual int64_t GetScheduledErasureTime() const = 0;
    // The consent state has arrived.
    virtual bool IsReady() const = 0;
    // An erasure is scheduled, running, done or failed.
    virtual bool IsErasureKnown() const = 0;
    // The terms are accepted and no answer is on its way.
    virtual bool HasAcceptedTerms() const = 0;
    // Sends a failed request again once its pause is over; called every frame.
    virtual void RetryDue() = 0;
};

} // namespace Kelvane::Fizzgrove
