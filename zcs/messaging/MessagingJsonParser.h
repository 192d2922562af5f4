#pragma once
#include "zcs/messaging/Message.h"

#include <string>
#include <vector>

namespace zcs::messaging {

// The message list of a fetch answer:
//   {"messages": [{"cursor": "c7", "message": {"class": "text", "id": "m7", "from": "42",
//                  "sender": "u-42", "content": "hi", "timestamp": 1999, "title": "x"}}]}
// "class", "id" and "from" are required texts; "sender" and "content" count only as
// texts; "timestamp" is milliseconds and becomes whole seconds; every other member
// is kept as an attribute (texts as they are, other values as compact JSON). Throws
// zcs::Exception: code -2 with the JSON reader's message for a body that is not
// JSON or a member missing or of another type, code -1 "MessagingJsonParser:
// Malformed JSON response." for an empty "class", "id" or "from".
std::vector<Message> parseMessageList(const std::string& _body);

// The "id" text of the answer to a sent message; throws zcs::Exception code -2
// when the body is not JSON or has no text "id".
std::string parseSentMessageId(const std::string& _body);

} // namespace zcs::messaging
