/*
 * Computes MD5 digests, adding buffering, bit counting and padding around a shared compression
 * function. A context goes through MD5Init, any number of MD5Update calls, then MD5Final, which
 * zeroes it, so it needs MD5Init before another use. The hex functions return a new array that the
 * caller releases with delete[].
 */
#include "crosslane/Util/MD5.h"

#include "engine/Core/Assert.h"
#include "tarnel/modules/util/Md5.h"

#include <cstring>

namespace Kelvane::Crosslane_Legacy::md5 {

namespace {

constexpr const char* kMD5Source = "crosslane/Util/MD5";

// One set bit, then zeros. MD5Final takes between 1 and 64 bytes of it.
const unsigned char kPadding[64] = {0x80};

} // namespace

void MD5Init(MD5Context& _context)
{
    _context.count[0] = _context.count[1] = 0;
    std::memcpy(_context.state, util::md5InitialState, sizeof(_context.state));
}

void MD5Update(MD5Context& _context, const unsigned char* _input, size_t _length)
{
    // The count is in bits: after 70 bytes it is 560, and 560 >> 3 is 70, whose low six bits give
    // buffer position 6.
    size_t index = (_context.count[0] >> 3) & 0x3F;
    const uint64_t bits = (uint64_t(_context.count[1]) << 32 | _context.count[0]) + uint64_t(_length) * 8;
    _context.count[0] = uint32_t(bits);
    _context.count[1] = uint32_t(bits >> 32);

    const size_t partLength = 64 - index;
    size_t i = 0;
    if (_length >= partLength) {
        std::memcpy(&_context.buffer[index], _input, partLength);
        MD5Transform(_context.state, _context.buffer);
        // With index 60 and 100 new bytes, 4 fill the buffer, one block of 64 is hashed straight
        // from the input, and 32 are left for the buffer.
        for (i = partLength; i + 63 < _length; i += 64)
            MD5Transform(_context.state, &_input[i]);
        index = 0;
    }
    if (_length > i)
        std::memcpy(&_context.buffer[index], &_input[i], _length - i);
}

void MD5Final(unsigned char _digest[16], MD5Context& _context)
{
    unsigned char bits[8];
    // Encoded before padding, because the padding also passes through MD5Update and raises the
    // count.
    Encode(bits, _context.count, 8);
    const size_t index = (_context.count[0] >> 3) & 0x3F;
    // Pads to 56 modulo 64, leaving 8 bytes for the length: index 3 takes 53, while index 60 takes
    // 60 and spills into another block.
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    MD5Update(_context, kPadding, padLength);
    MD5Update(_context, bits, 8);
    Encode(_digest, _context.state, 16);
    std::memset(&_context, 0, sizeof(_context));
}

void MD5Transform(uint32_t _state[4], const unsigned char _block[64])
{
    util::md5Compress(_state, _block);
}

void Encode(unsigned char* _output, const uint32_t* _input, size_t _length)
{
    KELVANE_ASSERT(_length % 4 == 0, kMD5Source);
    for (size_t i = 0, j = 0; j < _length; ++i, j += 4)
        for (int k = 0; k < 4; ++k)
            _output[j + k] = (unsigned char)((_input[i] >> (8 * k)) & 0xFF);
}

void Decode(uint32_t* _output, const unsigned char* _input, size_t _length)
{
    KELVANE_ASSERT(_length % 4 == 0, kMD5Source);
    for (size_t i = 0, j = 0; j < _length; ++i, j += 4)
        _output[i] = uint32_t(_input[j]) | uint32_t(_input[j + 1]) << 8 | uint32_t(_input[j + 2]) << 16
            | uint32_t(_input[j + 3]) << 24;
}

char* HexOfDigest(const unsigned char _digest[16])
{
    static const char kHex[] = "0123456789abcdef";
    // Two digits for each of 16 bytes, high half first, plus the terminator.
    char* text = new char[33];
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = kHex[_digest[i] >> 4];
        text[2 * i + 1] = kHex[_digest[i] & 15];
    }
    text[32] = '\0';
    return text;
}

char* HexDigestOfText(const char* _text)
{
    MD5Context context;
    MD5Init(context);
    MD5Update(context, reinterpret_cast<const unsigned char*>(_text), std::strlen(_text));
    unsigned char digest[16];
    MD5Final(digest, context);
    return HexOfDigest(digest);
}

} // namespace Kelvane::Crosslane_Legacy::md5
