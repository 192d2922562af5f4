#pragma once
#include "crosslane/Hivelet/Mailbox.h"

#include <memory>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The mailbox service over the cloud client's mailbox, made with the platform
// service's identity. Every exception of the cloud client stops at this class.
class MailboxCpp : public Mailbox {
    KELVANE_SERVICE(MailboxCpp, Mailbox)

public:
    MailboxCpp();
    ~MailboxCpp() override;

    // Does nothing when the cloud mailbox exists or there is no identity; does not
    // start monitoring.
    void Initialise() override;
    // Drops the cloud mailbox with its timer and the answers still due.
    void Destroy() override;
    int32_t GetState() override;
    void SendMessage(const std::string& _userId, const std::string& _content) override;
    bool GetMessages(MessageList* _result) override;
    bool GetMessagesById(MessagesById& _messages) override;
    void DeleteMessage(const std::string& _messageId) override;
    void Sync() override;
    void StartMonitoring() override;
    void StopMonitoring() override;

private:
    void OnStateChanged(zcs::Mailbox::StateType _state);
    void OnMessagesReceived(const std::vector<zcs::Message>& _messages);
    void OnSendSuccess();
    void OnSendError(zcs::Mailbox::ErrorCode _code);
    void OnDeleteSuccess();
    void OnDeleteError(zcs::Mailbox::ErrorCode _code);
    // The kit's record of a cloud message.
    std::shared_ptr<Message> MakeRecord(const zcs::Message& _message);

    std::unique_ptr<zcs::Mailbox> m_mailbox;
    bool m_timestampCutLogged = false;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
