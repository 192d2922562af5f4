#pragma once
#include <string>

namespace google::protobuf {
class MessageLite;
}

namespace zcs::analytics {

// The message's bytes in one gzip stream at level 9: the form of the log file and
// of an upload body.
std::string serializeGzipped(const google::protobuf::MessageLite& _message);

enum class ParseResult {
    Complete,
    Incomplete, // required fields are missing; what was read is in the message
    Unreadable, // not a gzip or zlib stream of the message; the message is cleared
};

// Reads one message from its bytes as they stand. Unreadable leaves the reason in _error.
ParseResult parseMessage(const std::string& _bytes, google::protobuf::MessageLite& _message, std::string& _error);

// Reads one message from a gzip or zlib stream; both the compressed and the
// inflated size are capped at kMaxInputBytes. Unreadable leaves the reason in _error.
ParseResult parseGzipped(const std::string& _bytes, google::protobuf::MessageLite& _message, std::string& _error);

} // namespace zcs::analytics
