/*
 * Builds a message from a text to send, which must not be empty, or from a listed message's
 * fields, which are stored unchecked, so a listed message may have empty content.
 */
#include "zcs/messaging/Message.h"

#include "zcs/core/Exception.h"

namespace zcs {

Message::Message(const std::string& _content) : m_content(_content)
{
    if (_content.empty())
        throw Exception("Message::Message: Invalid 'content' argument.");
}

Message::Message(const std::string& _class, const std::string& _id, const std::string& _cursor,
                 const std::string& _sender, const std::string& _from, const std::string& _content,
                 uint64_t _timestamp, const std::map<std::string, std::string>& _attributes)
    : m_class(_class), m_id(_id), m_cursor(_cursor), m_sender(_sender), m_from(_from), m_content(_content),
      m_timestamp(_timestamp), m_attributes(_attributes)
{
}

} // namespace zcs
