#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace util {

// Bytes as text over a fixed alphabet: BaseN<1,2> is upper-case hexadecimal,
// BaseN<3,4> is base64url with "=" padding. Decoding skips spaces and line breaks,
// takes "=" as the end of a chunk and throws lang::Exception on any other
// character outside the alphabet.
template <int InputBytes, int OutputChars>
class BaseN {
public:
    // Bits per character.
    static constexpr int sm_encodedBlockSize = InputBytes * 8 / OutputChars;

    static std::string encode(const void* _bytes, std::size_t _length);
    static std::string encode(const std::string& _bytes);
    static std::string decode(const std::string& _text);

private:
    // Appends the bytes of one chunk and returns where the next one starts.
    static std::size_t decodeChunk(const std::string& _text, std::size_t _position, std::string& _output);
};

using Hex = BaseN<1, 2>;
using Base64Url = BaseN<3, 4>;

} // namespace util
