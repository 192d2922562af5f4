/*
 * Runs a small state machine on top of Messaging. A sync enters SYNCING and starts the fetch that
 * m_phase picks; the answer moves the phase on, updates m_messages and ends in SYNCED, or in IDLE
 * on failure. A successful first phase goes straight into the second, so one sync normally does
 * both. A callback may destroy the mailbox, so a step that goes on after a report first checks
 * that it is still alive. The public methods only forward to Impl.
 */
#include "zcs/messaging/Mailbox.h"

#include "zcs/core/Timer.h"
#include "zcs/messaging/Messaging.h"

namespace zcs {

namespace {

const char* const kServiceName = "messaging";
const char* const kUnreadNode = "unread";
const int32_t kMonitoringSeconds = 60;

// Network failures and unexpected statuses both end as FAILED, through the default case.
Mailbox::ErrorCode mailboxError(Messaging::ErrorCode _code)
{
    switch (_code) {
    case Messaging::RESET_CONTENT:
    case Messaging::INVALID_REQUEST:
        return Mailbox::INVALID_REQUEST;
    case Messaging::FORBIDDEN:
        return Mailbox::FORBIDDEN;
    default:
        return Mailbox::FAILED;
    }
}

} // namespace

class Mailbox::Impl {
public:
    explicit Impl(const std::shared_ptr<IdentitySessionBase>& _identity)
        : m_messaging(std::make_unique<Messaging>(_identity, kServiceName))
    {
        // The next tick is armed before the sync, because a callback run by the sync may stop
        // monitoring or destroy the mailbox. A tick that finds a step still running syncs nothing,
        // but the ticks go on.
        m_timer.setCallback([this] {
            m_timer.start(kMonitoringSeconds);
            sync();
        });
    }

    ~Impl()
    {
        m_messaging.reset(); // answers still due go with it
        m_timer.stop();
    }

    void sync()
    {
        // A call made while a step runs is dropped, not queued.
        if (m_state == SYNCING)
            return;
        if (!setState(SYNCING))
            return;
        // A failed step leaves m_phase alone. If phase 2 fails, the next sync starts at phase 2
        // and does not report the unread messages again.
        if (m_phase == 0)
            doFullSyncPhase1();
        else if (m_phase == 1)
            doFullSyncPhase2();
        else
            doUnreadSync();
    }

    void startMonitoring()
    {
        if (m_monitoring)
            return;
        m_monitoring = true;
        // Armed first: a callback of this sync may stop monitoring again.
        m_timer.start(kMonitoringSeconds);
        sync();
    }

    void stopMonitoring()
    {
        if (!m_monitoring)
            return;
        m_monitoring = false;
        // A step already running is not cancelled; its answer still updates the list and the
        // state.
        m_timer.stop();
    }

    void send(const std::string& _userId, const std::string& _content, SuccessCallback _onSuccess,
              ErrorCallback _onError)
    {
        // Owned by the callbacks, so it lives while the request may still use it.
        auto message = std::make_shared<Message>(_content);
        // The local list is not changed by sending.
        m_messaging->tell(
            Messaging::ActorHandle("u", _userId), message.get(),
            [message, _onSuccess](Message&) {
                if (_onSuccess)
                    _onSuccess();
            },
            [message, _onError](Messaging::ErrorCode _code) {
                if (_onError)
                    _onError(mailboxError(_code));
            });
    }

    void erase(const std::string& _messageId, SuccessCallback _onSuccess, ErrorCallback _onError)
    {
        if (_messageId.empty()) {
            if (_onError)
                _onError(INVALID_REQUEST);
            return;
        }
        m_messaging->deleteMessage(
            m_ownActor, _messageId,
            [this, _messageId, _onSuccess] {
                // Searched from the back, so of several copies the last goes: with ids a, b, a,
                // erasing a leaves a, b.
                for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it) {
                    if (it->getId() == _messageId) {
                        // The base of a reverse iterator lies one past its element, hence the
                        // std::next. For a match at index 2 of 3, it.base() is the end and
                        // std::next(it).base() is index 2. The erase invalidates the iterator, so
                        // the loop must stop here.
                        m_messages.erase(std::next(it).base());
                        break;
                    }
                }
                if (_onSuccess)
                    _onSuccess();
            },
            [_onError](Messaging::ErrorCode _code) {
                if (_onError)
                    _onError(mailboxError(_code));
            });
    }

    StateType m_state = IDLE;
    StateChangedCallback m_stateChanged;
    MessagesReceivedCallback m_messagesReceived;
    std::vector<Message> m_messages;

private:
    // Moves to the state and reports it; false when the callback destroyed the mailbox.
    bool setState(StateType _state)
    {
        // Set before the report, so that the callback reads the new state and a sync called from
        // it during SYNCING returns at once.
        m_state = _state;
        return !m_stateChanged || notify([&] { m_stateChanged(_state); });
    }

    // Runs a callback; false when it destroyed the mailbox, which then must not be touched.
    template <class Call>
    bool notify(Call _call)
    {
        // Taken as a local copy beforehand, since m_alive itself is gone if the call destroys the
        // mailbox.
        const std::weak_ptr<char> alive = m_alive;
        _call();
        return !alive.expired();
    }

    void failStep()
    {
        if (m_state != IDLE)
            setState(IDLE);
    }

    // Succeeded steps end SYNCED.
    void endStep()
    {
        if (m_state != SYNCED)
            setState(SYNCED);
    }

    // Appends newly arrived messages and reports them; false when the callback
    // destroyed the mailbox.
    bool receive(const std::vector<Message>& _messages)
    {
        if (_messages.empty())
            return true;
        // Appended before the report, so getMessages already holds the batch inside the callback.
        // Afterwards the mailbox may no longer exist.
        m_messages.insert(m_messages.end(), _messages.begin(), _messages.end());
        return !m_messagesReceived || notify([&] { m_messagesReceived(_messages); });
    }

    void doFullSyncPhase1()
    {
        m_messaging->fetch(
            m_ownActor, kUnreadNode, Messaging::FORWARD, 0,
            [this](const std::vector<Message>& _messages) {
                // Phase and cursor are stored before receive, whose callback may destroy the
                // mailbox.
                m_phase = 1;
                // With unread cursors c7, c8, c9 this keeps c7, and phase 2 reads backwards from
                // there. With nothing unread it stays empty, and phase 2 fetches without a node.
                m_cursor = _messages.empty() ? std::string() : _messages.front().getCursor();
                if (receive(_messages))
                    doFullSyncPhase2();
            },
            [this](Messaging::ErrorCode) { failStep(); });
    }

    void doFullSyncPhase2()
    {
        m_messaging->fetch(
            m_ownActor, m_cursor, Messaging::BACKWARDS, 0,
            [this](const std::vector<Message>& _messages) {
                m_phase = 2;
                // Put in front, so these stand before the unread ones phase 1 appended.
                m_messages.insert(m_messages.begin(), _messages.begin(), _messages.end());
                endStep();
            },
            [this](Messaging::ErrorCode) { failStep(); });
    }

    void doUnreadSync()
    {
        m_messaging->fetch(
            m_ownActor, kUnreadNode, Messaging::FORWARD, 0,
            [this](const std::vector<Message>& _messages) {
                if (receive(_messages))
                    endStep();
            },
            [this](Messaging::ErrorCode) { failStep(); });
    }

    const Messaging::ActorHandle m_ownActor{"u"};
    bool m_monitoring = false;
    // The step the next sync runs: 0 and 1 the full sync's phases, 2 the unread sync.
    int m_phase = 0;
    // Where phase 2 reads backwards from: the first unread message phase 1 found.
    std::string m_cursor;
    Timer m_timer;
    // Holds no data. It is the only owner, so the weak copies notify takes expire together with
    // this object.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    std::unique_ptr<Messaging> m_messaging;
};

Mailbox::Mailbox(const std::shared_ptr<IdentitySessionBase>& _identity) : m_impl(std::make_unique<Impl>(_identity)) {}

// Defined here because deleting the unique_ptr's Impl needs the complete type.
Mailbox::~Mailbox() = default;

Mailbox::StateType Mailbox::getState() const
{
    return m_impl->m_state;
}

void Mailbox::setStateChangedCallback(StateChangedCallback _callback)
{
    m_impl->m_stateChanged = std::move(_callback);
}

void Mailbox::setMessagesReceivedCallback(MessagesReceivedCallback _callback)
{
    m_impl->m_messagesReceived = std::move(_callback);
}

const std::vector<Message>& Mailbox::getMessages() const
{
    // This is the live list: a later sync or erase changes it and can invalidate iterators into
    // it.
    return m_impl->m_messages;
}

void Mailbox::send(const std::string& _userId, const std::string& _content, SuccessCallback _onSuccess,
                   ErrorCallback _onError)
{
    m_impl->send(_userId, _content, std::move(_onSuccess), std::move(_onError));
}

void Mailbox::erase(const std::string& _messageId, SuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->erase(_messageId, std::move(_onSuccess), std::move(_onError));
}

void Mailbox::sync()
{
    m_impl->sync();
}

void Mailbox::startMonitoring()
{
    m_impl->startMonitoring();
}

void Mailbox::stopMonitoring()
{
    m_impl->stopMonitoring();
}

} // namespace zcs
