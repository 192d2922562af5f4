/*
 * Runs a state machine in which entering a state sends that state's request, and the callback of a
 * successful answer enters the next state. Start leaves idle once there is a session with a player
 * id; OnSessionEvent drops both service objects and goes back to idle. A failed query or answer
 * only stores a retry, which goes out from RetryDue, so the owner has to keep calling both Start
 * and RetryDue. The callbacks change the same members as these methods without locks, so
 * everything has to run on one thread.
 */
#include "source/application/GDPRManagerOstrel.h"

#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "crosslane/Hivelet/SessionService.h"
#include "source/application/FGApplication.h"
#include "zcs/consents/Consents.h"
#include "zcs/core/Eraser.h"
#include "zcs/core/PrivacyWeb.h"
#include "zcs/session/Session.h"

#include <algorithm>
#include <utility>

namespace Kelvane::Fizzgrove {

namespace {

using Crosslane_Legacy::Hivelet::HiveletPlatformCpp;
using Crosslane_Legacy::Hivelet::SessionService;

const char* const kTermsConsent = "tos";
constexpr int32_t kSignedOut = 11;
constexpr int32_t kProfileReady = 16;

// _action with the answer's arguments, unless the client is gone by then.
template <typename F>
auto IfAlive(const std::shared_ptr<int>& _alive, F _action)
{
    // The actions capture a raw this, so the token is checked before the call; a weak pointer lets
    // it expire together with the client.
    return [alive = std::weak_ptr<int>(_alive), _action](auto&&... _arguments) {
        if (!alive.expired())
            _action(std::forward<decltype(_arguments)>(_arguments)...);
    };
}

} // namespace

GDPRManagerOstrel::GDPRManagerOstrel(WipeRequest _onWipe)
    : m_onWipe(std::move(_onWipe))
{
}

GDPRManagerOstrel::~GDPRManagerOstrel() = default;

void GDPRManagerOstrel::SetConsent(bool _accept)
{
    // Makes a call every frame harmless: while an answer is on its way the state is not ready, and
    // once it is confirmed the values are equal.
    if (m_state != kReady || _accept == m_accepted)
        return;
    ChangeState(_accept ? kAccepting : kDeclining);
}

void GDPRManagerOstrel::OnSessionEvent(int32_t _code)
{
    if (_code != kSignedOut && _code != kProfileReady)
        return;
    m_eraser.reset();
    m_consents.reset();
    m_accepted = false;
    m_tosVersion.clear();
    // A retry planned for the previous session must not enter a state in the new one.
    m_retry = nullptr;
    ResetRetryPause();
    ChangeState(kLeft);
    ChangeState(kIdle);
}

bool GDPRManagerOstrel::OpenPrivacyPage()
{
    std::shared_ptr<zcs::Session> identity = HiveletPlatformCpp::GetIdentity();
    if (!identity)
        return false;
    zcs::openPrivacyWeb(identity, "");
    return true;
}

void GDPRManagerOstrel::Start()
{
    // Asked every frame: the application is looked up only once there is something to start.
    if (m_state != kIdle || !HiveletPlatformCpp::GetIdentity())
        return;
    FGApplication* application = FGApplication::GetInstance();
    if (application == nullptr)
        return;
    const std::shared_ptr<SessionService>& session = application->GetSession();
    if (!session)
        return;
    // Both outcomes of the token request are ignored because the state stays idle: the next Start
    // looks at the player id again.
    if (!session->GetCurrentPlayer().GetId().empty())
        ChangeState(kQueryErasure);
    else
        session->UpdateAccessToken([](const auto&) {}, [](SessionService::ErrorCode) {});
}

void GDPRManagerOstrel::QueryEraseState()
{
    if (!m_eraser)
        return;
    m_eraser->getErasureState(IfAlive(m_alive,
                                      [this](const zcs::Eraser::Erasure& _erasure) {
                                          ResetRetryPause();
                                          m_scheduledErasureTime = _erasure.scheduledErasure;
                                          m_erasureState = _erasure.state;
                                          // Only the start-up query moves on; a query made in
                                          // another state just refreshes the erasure state and
                                          // time.
                                          if (m_state == kQueryErasure)
                                              ChangeState(kCreateConsents);
                                      }),
                              IfAlive(m_alive, [this](zcs::Eraser::ErrorCode, const std::string&) { RepeatErasureQuery(); }));
}

void GDPRManagerOstrel::CancelErase()
{
    if (!m_eraser)
        return;
    // A failure is not repeated and leaves the erasure state as it was.
    m_eraser->cancelErasure(IfAlive(m_alive, [this] { m_erasureState = zcs::Eraser::NONE; }),
                            [](zcs::Eraser::ErrorCode, const std::string&) {});
}

void GDPRManagerOstrel::ChangeState(eStates _state)
{
    if (_state == m_state)
        return;
    // Stored before the work, which may change the state again: entering 2 goes on to 3 inside
    // this call, and a later store would put 2 back.
    m_state = _state;
    switch (_state) {
    case kQueryErasure:
        m_eraser = std::make_shared<zcs::Eraser>(HiveletPlatformCpp::GetIdentity());
        QueryEraseState();
        break;
    case kCreateConsents:
        m_consents = std::make_shared<zcs::Consents>(HiveletPlatformCpp::GetIdentity());
        ChangeState(kQueryConsents);
        break;
    case kQueryConsents:
        // A late failure after a session event finds no consents object: start over.
        if (!m_consents) {
            ChangeState(kIdle);
            break;
        }
        m_consents->getConsents(
            "",
            IfAlive(m_alive,
                    [this](const std::vector<zcs::Consents::Consent>& _consents) {
                        ResetRetryPause();
                        for (const zcs::Consents::Consent& consent : _consents) {
                            if (consent.consentId != kTermsConsent)
                                continue;
                            // Kept because SendAnswer has to name the version it answers.
                            m_tosVersion = consent.version;
                            m_accepted = consent.answer == zcs::Consents::YES;
                            ChangeState(kReady);
                            return;
                        }
                    }),
            IfAlive(m_alive, [this](zcs::Consents::ErrorCode, const std::string&) { Repeat(kQueryConsents); }));
        break;
    case kReady:
        // Also checked after each confirmed answer, as that enters ready too. GDPRManager's
        // callback only sets a flag, so the wipe runs in its next Update and not inside this
        // transition.
        if (m_erasureState == zcs::Eraser::SUCCEEDED && m_onWipe)
            m_onWipe();
        break;
    case kAccepting:
    case kDeclining:
        if (!m_consents) {
            ChangeState(kIdle);
            break;
        }
        SendAnswer(_state == kAccepting);
        break;
    case kLeft:
    case kIdle:
        break;
    }
}

void GDPRManagerOstrel::Repeat(eStates _state)
{
    // Until the pause ends the state stays at the failed request, so SetConsent is ignored
    // meanwhile.
    ScheduleRetry([this, _state] {
        ChangeState(kLeft);
        ChangeState(_state);
    });
}

void GDPRManagerOstrel::RepeatErasureQuery()
{
    // Calls the query directly, so the eraser is reused and a failed refresh does not leave the
    // ready state.
    ScheduleRetry([this] { QueryEraseState(); });
}

void GDPRManagerOstrel::ScheduleRetry(std::function<void()> _retry)
{
    // There is one slot: a newer failure replaces the waiting retry.
    m_retry = std::move(_retry);
    m_retryAt = Clock::now() + m_retryPause;
    // With the default first pause the waits are 1, 2, 4, 8, 16 and 32 seconds, then 60, as 64 is
    // cut to the longest.
    m_retryPause = std::min(m_retryPause * 2, kLongestRetryPause);
}

void GDPRManagerOstrel::RetryDue()
{
    if (!m_retry || Clock::now() < m_retryAt)
        return;
    // Emptied before the call, since the retry may schedule another one, which clearing afterwards
    // would lose.
    const std::function<void()> retry = std::move(m_retry);
    m_retry = nullptr;
    retry();
}

void GDPRManagerOstrel::SendAnswer(bool _accept)
{
    const eStates state = _accept ? kAccepting : kDeclining;
    m_consents->updateAnswer(kTermsConsent, m_tosVersion, _accept ? zcs::Consents::YES : zcs::Consents::NO,
                             IfAlive(m_alive,
                                     [this, _accept] {
                                         ResetRetryPause();
                                         // Changes only once the backend has confirmed, so a
                                         // failed request leaves the last confirmed answer in
                                         // place.
                                         m_accepted = _accept;
                                         ChangeState(kReady);
                                     }),
                             IfAlive(m_alive, [this, state](zcs::Consents::ErrorCode, const std::string&) { Repeat(state); }));
}

} // namespace Kelvane::Fizzgrove
