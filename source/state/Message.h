#pragma once
#include "engine/Core/Object.h"

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {

// A message between friends as it travels through the mailbox: a JSON object with
// "type", "from" and "messageId", and per type "hearts", "gateId" and "fbRequestId".
// Bodies come from other players through the backend, so Parse checks every key.
// "from" and "messageId" go out empty: the receiver fills them from the mailbox's envelope.
class Message : public Engine::Object {
public:
    enum eType : int32_t { eType_Gift = 1, eType_Gate = 2, eType_GateAccept = 3, eType_LifeRequest = 4 };

    // The typed message of a body; null, with a log line naming what is wrong, for a
    // body that is no JSON object, a key of the wrong type, a missing "type", or a type
    // outside 1-4. A null or absent key reads as empty (0 for "hearts").
    static Message* Parse(const std::string& _body);

    virtual int32_t GetType() const = 0;
    // The JSON text sent by mailbox: every key of the type, compact.
    std::string ToJson() const;

    std::string from;
    std::string messageId;
    // The social network's request the message answers or came with; may be empty.
    std::string fbRequestId;

protected:
    // Each type's own keys, read (false for a key of the wrong type) and written.
    virtual bool ReadOwn(const Json::Value& /*_json*/) { return true; }
    virtual void WriteOwn(Json::Value& /*_json*/) const {}
};

// Lives given; a gift is worth at most one life whatever "hearts" claims (see GetHearts).
class GiftMessage : public Message {
public:
    int32_t GetType() const override { return eType_Gift; }
    // The lives the gift brings: "hearts" up to 1, as every client sends; a larger
    // claim is logged and counts as 1.
    int32_t GetHearts() const;

    uint32_t hearts = 0;

protected:
    bool ReadOwn(const Json::Value& _json) override;
    void WriteOwn(Json::Value& _json) const override;
};

class LifeRequest : public Message {
public:
    int32_t GetType() const override { return eType_LifeRequest; }
};

class GateMessage : public Message {
public:
    int32_t GetType() const override { return eType_Gate; }

    std::string gateId;

protected:
    bool ReadOwn(const Json::Value& _json) override;
    void WriteOwn(Json::Value& _json) const override;
};

class GateAcceptMessage : public GateMessage {
public:
    int32_t GetType() const override { return eType_GateAccept; }
};

} // namespace Kelvane::Fizzgrove
