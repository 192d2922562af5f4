/*
 * Runs the player's mailbox on a cloud mailbox and reports its callbacks as signals. Initialise
 * makes the cloud object from the platform's identity and hooks up the state and message
 * callbacks; send and delete bring their own callbacks with each call. Messages are pulled, not
 * pushed: onMessagesReceived only announces them, and GetMessagesById copies them into records.
 */
#include "crosslane/Hivelet/MailboxCpp.h"

#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "zcs/session/Session.h"

#include <exception>

namespace Kelvane::Crosslane_Legacy::Hivelet {

namespace {

void LogFailure(const char* _operation, const std::exception& _error)
{
    Engine::LogError((std::string("Mailbox: ") + _operation + " failed: " + _error.what()).c_str());
}

} // namespace

MailboxCpp::MailboxCpp() = default;

MailboxCpp::~MailboxCpp() = default;

void MailboxCpp::Initialise()
{
    // A repeated call keeps the existing mailbox and its identity, so changing players takes a
    // Destroy first.
    if (m_mailbox)
        return;
    const std::shared_ptr<zcs::Session> identity = HiveletPlatformCpp::GetIdentity();
    // m_isInitialised stays false here and after a failed creation, so InitialiseIfNeeded can try
    // again later.
    if (!identity)
        return;
    try {
        m_mailbox = std::make_unique<zcs::Mailbox>(identity);
    } catch (const std::exception& error) {
        LogFailure("creating the cloud mailbox", error);
        return;
    }
    // Both callbacks hold a bare this, so the service has to outlive the cloud mailbox's use of
    // them.
    m_mailbox->setStateChangedCallback([this](zcs::Mailbox::StateType _state) { OnStateChanged(_state); });
    m_mailbox->setMessagesReceivedCallback(
        [this](const std::vector<zcs::Message>& _messages) { OnMessagesReceived(_messages); });
    m_isInitialised = true;
}

void MailboxCpp::Destroy()
{
    if (!m_mailbox)
        return;
    m_mailbox.reset();
    m_isInitialised = false;
}

int32_t MailboxCpp::GetState()
{
    // 0 is also the idle state, so it does not tell a caller whether a mailbox exists.
    return m_mailbox ? static_cast<int32_t>(m_mailbox->getState()) : 0;
}

void MailboxCpp::SendMessage(const std::string& _userId, const std::string& _content)
{
    if (!m_mailbox)
        return;
    try {
        m_mailbox->send(
            _userId, _content, [this] { OnSendSuccess(); },
            [this](zcs::Mailbox::ErrorCode _code) { OnSendError(_code); });
    } catch (const std::exception& error) {
        // An exception is only logged: onMessageSendFailed comes from the cloud's error callback,
        // not from here.
        LogFailure("sending a message", error);
    }
}

bool MailboxCpp::GetMessages(MessageList* _result)
{
    KELVANE_ASSERT(_result != nullptr, "Crosslane/Hivelet/MailboxCpp");
    return false;
}

bool MailboxCpp::GetMessagesById(MessagesById& _messages)
{
    if (!m_mailbox)
        return false;
    try {
        const std::vector<zcs::Message> held = m_mailbox->getMessages();
        for (const zcs::Message& message : held) {
            // An id already in the map keeps its record, so pointers handed out earlier stay the
            // current ones and no second copy is built. If a later message throws, the records
            // added so far remain although the result is false.
            if (_messages.find(message.getId()) == _messages.end())
                _messages.emplace(message.getId(), MakeRecord(message));
        }
    } catch (const std::exception& error) {
        LogFailure("reading the messages", error);
        return false;
    }
    return true;
}

void MailboxCpp::DeleteMessage(const std::string& _messageId)
{
    if (!m_mailbox)
        return;
    try {
        m_mailbox->erase(
            _messageId, [this] { OnDeleteSuccess(); },
            [this](zcs::Mailbox::ErrorCode _code) { OnDeleteError(_code); });
    } catch (const std::exception& error) {
        LogFailure("deleting a message", error);
    }
}

void MailboxCpp::Sync()
{
    if (m_mailbox)
        m_mailbox->sync();
}

void MailboxCpp::StartMonitoring()
{
    if (m_mailbox)
        m_mailbox->startMonitoring();
}

void MailboxCpp::StopMonitoring()
{
    if (m_mailbox)
        m_mailbox->stopMonitoring();
}

void MailboxCpp::OnStateChanged(zcs::Mailbox::StateType _state)
{
    onStateChanged.Emit(_state);
}

void MailboxCpp::OnMessagesReceived(const std::vector<zcs::Message>&)
{
    // The list is not forwarded; listeners fetch the messages themselves.
    onMessagesReceived.Emit();
}

void MailboxCpp::OnSendSuccess()
{
    onMessageSent.Emit();
}

void MailboxCpp::OnSendError(zcs::Mailbox::ErrorCode)
{
    onMessageSendFailed.Emit();
}

void MailboxCpp::OnDeleteSuccess()
{
    onMessageDeleted.Emit();
}

void MailboxCpp::OnDeleteError(zcs::Mailbox::ErrorCode)
{
    onMessageDeleteFailed.Emit();
}

std::shared_ptr<Mailbox::Message> MailboxCpp::MakeRecord(const zcs::Message& _message)
{
    auto record = std::make_shared<Message>();
    const uint64_t seconds = _message.getTimestamp();
    record->timestamp = static_cast<uint32_t>(seconds);
    // The cast keeps the value modulo 2^32: 4294967301 s becomes 5, while 4294967295 still fits.
    // The flag limits the log to the first such message, as repeated reads into fresh maps would
    // report it again and again.
    if (seconds > UINT32_MAX && !m_timestampCutLogged) {
        m_timestampCutLogged = true;
        Engine::LogError(("Mailbox: message " + _message.getId() + " has a timestamp past 32 bits (" +
                          std::to_string(seconds) + " s); its record keeps the low 32 bits")
                             .c_str());
    }
    record->content = _message.getContent();
    record->sender = _message.getSender();
    record->cursor = _message.getCursor();
    record->id = _message.getId();
    record->from = _message.getFrom();
    record->messageClass = _message.getClass();
    return record;
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
