#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"
#include "zcs/messaging/Mailbox.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The kit's mailbox service: the player's mailbox for the game, reporting through
// signals instead of callbacks per call. The cloud mailbox behind it exists from
// Initialise (once there is a cloud identity) to Destroy; without it every
// operation does nothing.
class Mailbox : public Service {
    KELVANE_SERVICE(Mailbox, Service)

public:
    // The kit's copy of one cloud message.
    struct Message {
        // Seconds since 1970, cut to the low 32 bits.
        uint32_t timestamp = 0;
        std::string content;
        std::string sender;
        std::string cursor;
        std::string id;
        std::string from;
        std::string messageClass;
    };
    using MessageList = std::vector<std::shared_ptr<Message>>;
    using MessagesById = std::map<std::string, std::shared_ptr<Message>>;

    Signal0 onMessageSent;
    Signal0 onMessageSendFailed;
    Signal0 onMessageDeleted;
    Signal0 onMessageDeleteFailed;
    // The cloud mailbox's new state: 0 idle, 1 syncing, 2 synced.
    Signal1<zcs::Mailbox::StateType> onStateChanged;
    // A sync brought new messages; GetMessagesById reads them.
    Signal0 onMessagesReceived;

    virtual void Initialise() = 0;
    virtual void Destroy() = 0;
    // The cloud mailbox's state; 0 without one.
    virtual int32_t GetState() = 0;
    // onMessageSent or onMessageSendFailed follows, unless nothing could be sent.
    virtual void SendMessage(const std::string& _userId, const std::string& _content) = 0;
    // Fills nothing: false.
    virtual bool GetMessages(MessageList* _result) = 0;
    // Adds each held message under its id unless the map has that id already;
    // false without a cloud mailbox.
    virtual bool GetMessagesById(MessagesById& _messages) = 0;
    // onMessageDeleted or onMessageDeleteFailed follows.
    virtual void DeleteMessage(const std::string& _messageId) = 0;
    virtual void Sync() = 0;
    virtual void StartMonitoring() = 0;
    virtual void StopMonitoring() = 0;

    // For the sign-in flow: the cloud mailbox of a newly signed-in player, and
    // none after a log-out.
    void InitialiseIfNeeded();
    void DestroyIfInitialised();

protected:
    bool m_isInitialised = false;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
