/*
 * Turns the backend's JSON answers into Message values and message ids. parseMessageList parses
 * the body once and passes each array element to readMessage, which checks the required members
 * and sorts the rest into fields or attributes. JSON reader errors are rethrown as zcs::Exception
 * here, so callers handle a single exception type.
 */
#include "zcs/messaging/MessagingJsonParser.h"

#include "tarnel/modules/util/JSON.h"
#include "zcs/core/Exception.h"

namespace zcs::messaging {

namespace {

const int32_t kJsonFailure = -2;

// A required member's text; an empty one is malformed.
const std::string& requiredText(const util::JSON& _message, const char* _name)
{
    // The returned reference points into the parsed tree, so it must not outlive the root held by
    // parseMessageList.
    const std::string& text = _message[_name].asString();
    if (text.empty())
        throw Exception("MessagingJsonParser: Malformed JSON response.");
    return text;
}

Message readMessage(const util::JSON& _element)
{
    // The cursor sits beside the message, not in it, and unlike the three required texts it may be
    // empty.
    const std::string& cursor = _element["cursor"].asString();
    const util::JSON& message = _element["message"];
    message.checkType(util::JSON::Object);
    const std::string& messageClass = requiredText(message, "class");
    const std::string& id = requiredText(message, "id");
    const std::string& from = requiredText(message, "from");
    std::string sender;
    std::string content;
    uint64_t timestamp = 0;
    std::map<std::string, std::string> attributes;
    for (const auto& [name, value] : message.asObject()) {
        if (name == "class" || name == "id" || name == "from")
            continue;
        if (name == "sender" || name == "content") {
            // A sender or content of another type is dropped: the field stays empty and no
            // attribute is made of it.
            if (value.getType() == util::JSON::String)
                (name == "sender" ? sender : content) = value.asString();
        } else if (name == "timestamp") {
            // Integer division drops the remainder, so 1999 becomes 1.
            timestamp = static_cast<uint64_t>(value.asNumber().i / 1000);
        } else {
            attributes[name] = value.getType() == util::JSON::String ? value.asString() : value.toString();
        }
    }
    return Message(messageClass, id, cursor, sender, from, content, timestamp, attributes);
}

} // namespace

std::vector<Message> parseMessageList(const std::string& _body)
{
    try {
        const util::JSON root = util::JSON::parse(_body);
        std::vector<Message> messages;
        // One malformed element throws out of the loop, so the caller gets no partial list.
        for (const util::JSON& element : root["messages"].asArray())
            messages.push_back(readMessage(element));
        return messages;
    } catch (const util::JSON::JSONException& error) {
        throw Exception(error.what(), kJsonFailure);
    }
}

std::string parseSentMessageId(const std::string& _body)
{
    try {
        const util::JSON root = util::JSON::parse(_body);
        return root["id"].asString();
    } catch (const util::JSON::JSONException& error) {
        throw Exception(error.what(), kJsonFailure);
    }
}

} // namespace zcs::messaging
