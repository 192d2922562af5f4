/*
 * Converts bytes to text and back for two alphabets through one template pair. Each instantiation
 * has a static Alphabet that encode uses to turn a bit value into a character and decodeChunk uses
 * for the reverse. Encoding packs a group of input bytes into one integer and cuts it into
 * characters from the top; decoding collects characters into an integer and cuts it into bytes.
 * decode calls decodeChunk until the text is used up, handing the returned position to the next
 * call.
 */
#include "tarnel/modules/util/BaseN.h"

#include "tarnel/modules/lang/Exception.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace util {

namespace {

struct Alphabet {
    explicit Alphabet(std::string_view _characters) : characters(_characters)
    {
        // -1 marks bytes outside the alphabet, so decodeChunk needs one look-up and a sign test
        // per character.
        table.fill(-1);
        for (std::size_t i = 0; i < _characters.size(); ++i)
            table[static_cast<uint8_t>(_characters[i])] = static_cast<int>(i);
    }

    // A view, not a copy: the text passed in must outlive the object, as the string literals below
    // do.
    std::string_view characters;
    std::array<int, 256> table;
};

template <int InputBytes, int OutputChars>
const Alphabet& alphabet();

template <>
const Alphabet& alphabet<1, 2>()
{
    static const Alphabet instance("0123456789ABCDEF");
    return instance;
}

template <>
const Alphabet& alphabet<3, 4>()
{
    static const Alphabet instance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    return instance;
}

// Built during static initialisation, before any caller can ask.
[[maybe_unused]] const Alphabet& g_hexAlphabet = alphabet<1, 2>();
[[maybe_unused]] const Alphabet& g_base64Alphabet = alphabet<3, 4>();

} // namespace

template <int InputBytes, int OutputChars>
std::string BaseN<InputBytes, OutputChars>::encode(const void* _bytes, std::size_t _length)
{
    const int bitsPerChar = sm_encodedBlockSize;
    const std::string_view characters = alphabet<InputBytes, OutputChars>().characters;
    const auto* bytes = static_cast<const uint8_t*>(_bytes);
    std::string text;
    text.reserve((_length + InputBytes - 1) / InputBytes * OutputChars);
    for (std::size_t start = 0; start < _length; start += InputBytes) {
        std::size_t count = std::min<std::size_t>(InputBytes, _length - start);
        uint32_t group = 0;
        // A short last group is filled up with zero bytes, so its characters are cut from the same
        // bit positions as in a full group.
        for (std::size_t i = 0; i < static_cast<std::size_t>(InputBytes); ++i)
            group = (group << 8) | (i < count ? bytes[start + i] : 0);
        int bits = static_cast<int>(count) * 8;
        // Rounds up so that leftover bits get a character: the single byte 0x4D in base64 has 8
        // bits, gives two characters (values 19 and 16) and then two "=", so "TQ==".
        int chars = (bits + bitsPerChar - 1) / bitsPerChar;
        int totalBits = InputBytes * 8;
        for (int i = 0; i < chars; ++i)
            text += characters[(group >> (totalBits - bitsPerChar * (i + 1))) & ((1u << bitsPerChar) - 1)];
        for (int i = chars; i < OutputChars; ++i)
            text += '=';
    }
    return text;
}

template <int InputBytes, int OutputChars>
std::string BaseN<InputBytes, OutputChars>::encode(const std::string& _bytes)
{
    return encode(_bytes.data(), _bytes.size());
}

template <int InputBytes, int OutputChars>
std::size_t BaseN<InputBytes, OutputChars>::decodeChunk(const std::string& _text, std::size_t _position,
                                                      std::string& _output)
{
    const Alphabet& letters = alphabet<InputBytes, OutputChars>();
    uint32_t accumulator = 0;
    int bits = 0;
    int counted = 0;
    while (_position < _text.size() && counted < OutputChars) {
        uint8_t c = static_cast<uint8_t>(_text[_position++]);
        if (c == ' ' || c == '\n' || c == '\r')
            continue;
        // The "=" is already consumed, so the next chunk starts after it. In "TQ==" the second "="
        // forms a chunk of its own that adds no bytes.
        if (c == '=')
            break;
        int value = letters.table[c];
        if (value < 0)
            throw lang::Exception("BaseN::decode: Bad character in input: {0}", static_cast<int>(c));
        accumulator = (accumulator << sm_encodedBlockSize) | static_cast<uint32_t>(value);
        bits += sm_encodedBlockSize;
        ++counted;
    }
    // Drops the filler bits of a short chunk: "TQ" collects 12 bits, 1232, and shifting out 4
    // leaves 77, which is 0x4D.
    accumulator >>= bits % 8;
    for (int byte = bits / 8 - 1; byte >= 0; --byte)
        _output += static_cast<char>((accumulator >> (8 * byte)) & 0xFF);
    return _position;
}

template <int InputBytes, int OutputChars>
std::string BaseN<InputBytes, OutputChars>::decode(const std::string& _text)
{
    std::string bytes;
    bytes.reserve(_text.size() * InputBytes / OutputChars + InputBytes);
    // Ends because decodeChunk consumes at least one character per call while text is left.
    for (std::size_t position = 0; position < _text.size();)
        position = decodeChunk(_text, position, bytes);
    return bytes;
}

// The member bodies live in this source file, so a further block size needs its own instantiation
// here to link.
template class BaseN<1, 2>;
template class BaseN<3, 4>;

} // namespace util
