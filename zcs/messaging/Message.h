#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace zcs {

// One message of an actor's mailbox: what the backend listed, or a text about to
// be sent. A value; copies are independent.
class Message {
public:
    // A message to send; throws zcs::Exception "Message::Message: Invalid 'content'
    // argument." for an empty content.
    explicit Message(const std::string& _content);
    Message(const std::string& _class, const std::string& _id, const std::string& _cursor, const std::string& _sender,
            const std::string& _from, const std::string& _content, uint64_t _timestamp,
            const std::map<std::string, std::string>& _attributes);

    const std::string& getClass() const { return m_class; }
    // For a sent message, the id the backend gave it.
    const std::string& getId() const { return m_id; }
    void setId(const std::string& _id) { m_id = _id; }
    // Where the listing stood at this message; empty for one being sent.
    const std::string& getCursor() const { return m_cursor; }
    const std::string& getSender() const { return m_sender; }
    const std::string& getFrom() const { return m_from; }
    const std::string& getContent() const { return m_content; }
    // Seconds since 1970.
    uint64_t getTimestamp() const { return m_timestamp; }
    // The listed message's other members: texts as they are, anything else as compact JSON.
    const std::map<std::string, std::string>& getAttributes() const { return m_attributes; }

private:
    std::string m_class;
    std::string m_id;
    std::string m_cursor;
    std::string m_sender;
    std::string m_from;
    std::string m_content;
    uint64_t m_timestamp = 0;
    std::map<std::string, std::string> m_attributes;
};

} // namespace zcs
