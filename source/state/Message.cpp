/*
 * Turns mailbox JSON into typed message objects and back again. Parse picks the class from "type",
 * fills the shared text keys, then lets the new object read its own keys through ReadOwn; ToJson
 * goes the other way and ends with WriteOwn. One refused key drops the message, so a caller gets a
 * whole message or null.
 */
#include "source/state/Message.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"

#include <json/writer.h>

namespace Kelvane::Fizzgrove {

namespace {

void LogBadBody(const std::string& _why)
{
    Engine::LogError(("Mailbox message skipped: " + _why).c_str());
}

// Reads a text key: absent or null leaves it empty; another type is an error.
bool ReadText(const Json::Value& _json, const char* _key, std::string& _out)
{
    // Indexing a const value adds no key: an absent one comes back as JSON null, the same as a
    // written null.
    const Json::Value& value = _json[_key];
    if (value.isNull())
        return true;
    if (!value.isString()) {
        LogBadBody(std::string("\"") + _key + "\" is no text");
        return false;
    }
    _out = value.asString();
    return true;
}

// Null for a number outside the enum, which Parse turns into its own log line.
Message* MakeOfType(int32_t _type)
{
    switch (_type) {
    case Message::eType_Gift:
        return new GiftMessage();
    case Message::eType_Gate:
        return new GateMessage();
    case Message::eType_GateAccept:
        return new GateAcceptMessage();
    case Message::eType_LifeRequest:
        return new LifeRequest();
    default:
        return nullptr;
    }
}

} // namespace

Message* Message::Parse(const std::string& _body)
{
    Json::Value json;
    std::string error;
    // The object test comes before the first key lookup, because jsoncpp allows lookups by name
    // only on objects or null.
    if (!Engine::FileUtils::ParseJson(_body.data(), _body.size(), false, json, error) || !json.isObject()) {
        LogBadBody("the body is no JSON object");
        return nullptr;
    }
    const Json::Value& type = json["type"];
    if (!type.isInt()) {
        LogBadBody("\"type\" is missing or no whole number");
        return nullptr;
    }
    // Held here so that each early return below frees the half-filled message; release() passes it
    // to the caller.
    std::unique_ptr<Message> message(MakeOfType(type.asInt()));
    if (!message) {
        LogBadBody("unknown type " + std::to_string(type.asInt()));
        return nullptr;
    }
    if (!ReadText(json, "from", message->from) || !ReadText(json, "messageId", message->messageId)
        || !ReadText(json, "fbRequestId", message->fbRequestId) || !message->ReadOwn(json))
        return nullptr;
    return message.release();
}

std::string Message::ToJson() const
{
    Json::Value json(Json::objectValue);
    json["type"] = GetType();
    json["from"] = from;
    json["messageId"] = messageId;
    json["fbRequestId"] = fbRequestId;
    WriteOwn(json);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, json);
}

int32_t GiftMessage::GetHearts() const
{
    // 0 gives 0 and 1 gives 1, while 5 is logged and gives 1. The field itself keeps the 5, so
    // ToJson would still write it.
    if (hearts <= 1)
        return int32_t(hearts);
    Engine::LogInfo(
        ("Mailbox gift from " + from + " claims " + std::to_string(hearts) + " lives; it counts as 1").c_str());
    return 1;
}

bool GiftMessage::ReadOwn(const Json::Value& _json)
{
    const Json::Value& value = _json["hearts"];
    if (value.isNull())
        return true;
    // Refuses -1, 1.5 and "3" alike, so asUInt below never has to convert a value that does not
    // fit.
    if (!value.isUInt()) {
        LogBadBody("\"hearts\" is no whole number of at least 0");
        return false;
    }
    hearts = value.asUInt();
    return true;
}

void GiftMessage::WriteOwn(Json::Value& _json) const
{
    _json["hearts"] = Json::UInt(hearts);
}

bool GateMessage::ReadOwn(const Json::Value& _json)
{
    return ReadText(_json, "gateId", gateId);
}

void GateMessage::WriteOwn(Json::Value& _json) const
{
    _json["gateId"] = gateId;
}

} // namespace Kelvane::Fizzgrove
