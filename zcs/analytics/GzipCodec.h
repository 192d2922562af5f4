#pragma once
#include <cstddef>
#include <string>

namespace zcs::analytics {

// Largest input taken in, compressed or inflated: the protobuf library's classic
// total-bytes limit. The log file stays near 5 MB, so only damage reaches it.
constexpr std::size_t kMaxInputBytes = 64u << 20;

// One gzip stream (RFC 1952) of the bytes, deflated at the level (0-9).
std::string gzipCompress(const std::string& _bytes, int _level = 9);

// Inflates one gzip or zlib stream, told apart by its header. False, with the
// reason in _error, for anything else, a stream cut short or damaged, or one that
// would inflate past _limit bytes; _output then holds nothing usable.
bool inflateStream(const std::string& _input, std::size_t _limit, std::string& _output, std::string& _error);

} // namespace zcs::analytics
