/*
 * Turns protobuf messages into gzip streams and back, telling damaged data from data that merely
 * lacks required fields.
 */
#include "zcs/analytics/EventLogCodec.h"

#include "zcs/analytics/GzipCodec.h"

#include <google/protobuf/message_lite.h>

namespace zcs::analytics {

std::string serializeGzipped(const google::protobuf::MessageLite& _message)
{
    // The partial form skips the required-field check, so logs loaded as Incomplete can be written
    // back.
    return gzipCompress(_message.SerializePartialAsString(), 9);
}

ParseResult parseGzipped(const std::string& _bytes, google::protobuf::MessageLite& _message, std::string& _error)
{
    _message.Clear();
    std::string inflated;
    if (!inflateStream(_bytes, kMaxInputBytes, inflated, _error))
        return ParseResult::Unreadable;
    return parseMessage(inflated, _message, _error);
}

ParseResult parseMessage(const std::string& _bytes, google::protobuf::MessageLite& _message, std::string& _error)
{
    // Parsing partially makes only malformed bytes fail here; missing required fields are left to
    // IsInitialized.
    if (!_message.ParsePartialFromString(_bytes)) {
        _message.Clear();
        _error = "the content is not a valid message";
        return ParseResult::Unreadable;
    }
    return _message.IsInitialized() ? ParseResult::Complete : ParseResult::Incomplete;
}

} // namespace zcs::analytics
