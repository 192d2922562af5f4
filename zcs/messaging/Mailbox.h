#pragma once
#include "zcs/messaging/Message.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

class IdentitySessionBase;

// The player's own mailbox on the backend's actor messaging, kept in step with a
// local list in memory: a full sync in two phases (the unread messages, then the
// older ones before the first of them), then unread syncs for new arrivals, on
// demand or every 60 seconds while monitoring. One sync step runs at a time; a
// failed step is retried by the next sync. Also sends a text to another player's
// mailbox and deletes messages. Host thread only; every callback runs there.
class Mailbox {
public:
    enum StateType : int32_t { IDLE = 0, SYNCING = 1, SYNCED = 2 };
    // What send and erase report; 0 is not used.
    enum ErrorCode : int32_t { INVALID_REQUEST = 1, FORBIDDEN = 2, FAILED = 3 };

    using StateChangedCallback = std::function<void(StateType _state)>;
    using MessagesReceivedCallback = std::function<void(const std::vector<Message>& _messages)>;
    using SuccessCallback = std::function<void()>;
    using ErrorCallback = std::function<void(ErrorCode _code)>;

    // Throws zcs::Exception for an empty identity.
    explicit Mailbox(const std::shared_ptr<IdentitySessionBase>& _identity);
    // Stops monitoring; answers still due are dropped.
    virtual ~Mailbox();
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    StateType getState() const;
    // Called on every change of state, and only then.
    void setStateChangedCallback(StateChangedCallback _callback);
    // Called with each batch of newly arrived messages, not with the older ones the
    // full sync reads.
    void setMessagesReceivedCallback(MessagesReceivedCallback _callback);
    // Oldest first, as received; a message that arrived twice is held twice.
    const std::vector<Message>& getMessages() const;

    // Posts the content to the user's mailbox (an empty id: one's own). Throws
    // zcs::Exception for an empty content, and nothing is sent.
    void send(const std::string& _userId, const std::string& _content, SuccessCallback _onSuccess,
              ErrorCallback _onError);
    // Deletes the message on the backend, then the latest local one with the id. An
    // empty id is INVALID_REQUEST before erase returns.
    void erase(const std::string& _messageId, SuccessCallback _onSuccess, ErrorCallback _onError);
    // Runs the next sync step, unless one runs.
    void sync();
    // Syncs now and then every 60 seconds.
    void startMonitoring();
    void stopMonitoring();

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
