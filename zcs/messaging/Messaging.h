#pragma once
#include "zcs/messaging/Message.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

class IdentitySessionBase;

// The backend's actor messaging: posts a text to an actor's mailbox, lists an
// actor's messages from a named position ("node") forwards or backwards, deletes
// one message. The backend may move an actor to another node and answer 410 with
// it; the service then keeps the node in the player's node cache and asks again a
// second later, at most nine times. Every request names the actor's node in a
// "Node-Key" header. Answers are read on the service's worker thread; callbacks
// run on the host thread, and destroying the service drops the ones still due.
class Messaging {
public:
    // A mailbox on the backend: a kind ("u" for a player) and an id, empty for the
    // caller's own.
    class ActorHandle {
    public:
        explicit ActorHandle(const std::string& _type, const std::string& _id = "") : m_type(_type), m_id(_id) {}

        const std::string& getType() const { return m_type; }
        const std::string& getId() const { return m_id; }
        // "actor/u" for one's own, "actor/u-1234" for player 1234.
        std::string actorPath() const { return "actor/" + m_type + (m_id.empty() ? "" : "-" + m_id); }
        std::string messagePath() const { return actorPath() + "/message"; }
        // The actor's name in the node cache: "u", "u1234".
        std::string nodeKey() const { return m_type + m_id; }

    private:
        std::string m_type;
        std::string m_id;
    };

    enum FetchDirection : int32_t { FORWARD = 0, BACKWARDS = 1 };

    enum ErrorCode : int32_t {
        RESET_CONTENT = 0,   // a fetch answered 205
        INVALID_REQUEST = 1, // a bad argument, a 400, a move without a usable node
        FORBIDDEN = 2,       // a 403
        OTHER_ERROR = 3,     // any other status, a move too many, an answer that does not read
        NETWORK_ERROR = 4,   // no answer at all
    };

    using TellCallback = std::function<void(Message& _message)>;
    using FetchCallback = std::function<void(const std::vector<Message>& _messages)>;
    using SuccessCallback = std::function<void()>;
    using ErrorCallback = std::function<void(ErrorCode _code)>;

    // Throws zcs::Exception for an empty identity or service name. The service name
    // is the first segment of every request path.
    Messaging(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _serviceName);
    virtual ~Messaging();
    Messaging(const Messaging&) = delete;
    Messaging& operator=(const Messaging&) = delete;

    // Posts the message's content to the actor. The message stays the caller's and
    // must live until a callback has run; onSuccess gets it with the backend's id set.
    void tell(const ActorHandle& _actor, Message* _message, TellCallback _onSuccess, ErrorCallback _onError);
    // Lists the actor's messages from the node (none: from the start, or the end
    // going backwards); a count of 0 leaves the amount to the backend.
    void fetch(const ActorHandle& _actor, const std::string& _node, FetchDirection _direction, uint32_t _count,
               FetchCallback _onSuccess, ErrorCallback _onError);
    void deleteMessage(const ActorHandle& _actor, const std::string& _messageId, SuccessCallback _onSuccess,
                       ErrorCallback _onError);

    class Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace zcs
