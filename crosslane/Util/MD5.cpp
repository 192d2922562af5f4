#include "crosslane/Util/MD5.h"

#include "engine/Core/Assert.h"

#include <cstdio>
#include <cstring>

namespace Kelvane::Crosslane_Legacy::md5 {

namespace {

constexpr const char* kSource = "crosslane/Util/MD5";

const unsigned char kPadding[64] = {0x80};

inline uint32_t RotateLeft(uint32_t _x, int _n) { return (_x << _n) | (_x >> (32 - _n)); }
inline uint32_t F(uint32_t _x, uint32_t _y, uint32_t _z) { return (_x & _y) | (~_x & _z); }
inline uint32_t G(uint32_t _x, uint32_t _y, uint32_t _z) { return (_x & _z) | (_y & ~_z); }
inline uint32_t H(uint32_t _x, uint32_t _y, uint32_t _z) { return _x ^ _y ^ _z; }
inline uint32_t I(uint32_t _x, uint32_t _y, uint32_t _z) { return _y ^ (_x | ~_z); }

// The four rounds of RFC 1321: shift amounts and the table T[i] = floor(2^32 |sin(i + 1)|).
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

} // namespace

void MD5Init(MD5Context& _context)
{
    _context.count[0] = _context.count[1] = 0;
    _context.state[0] = 0x67452301;
    _context.state[1] = 0xefcdab89;
    _context.state[2] = 0x98badcfe;
    _context.state[3] = 0x10325476;
}

void MD5Update(MD5Context& _context, const unsigned char* _input, size_t _length)
{
    size_t index = (_context.count[0] >> 3) & 0x3F;
    const uint64_t bits = (uint64_t(_context.count[1]) << 32 | _context.count[0]) + uint64_t(_length) * 8;
    _context.count[0] = uint32_t(bits);
    _context.count[1] = uint32_t(bits >> 32);

    const size_t partLength = 64 - index;
    size_t i = 0;
    if (_length >= partLength) {
        std::memcpy(&_context.buffer[index], _input, partLength);
        MD5Transform(_context.state, _context.buffer);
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
    Encode(bits, _context.count, 8);
    const size_t index = (_context.count[0] >> 3) & 0x3F;
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    MD5Update(_context, kPadding, padLength);
    MD5Update(_context, bits, 8);
    Encode(_digest, _context.state, 16);
    std::memset(&_context, 0, sizeof(_context));
}

void MD5Transform(uint32_t _state[4], const unsigned char _block[64])
{
    uint32_t x[16];
    Decode(x, _block, 64);
    uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t mixed;
        int word;
        switch (round) {
        case 0: mixed = F(b, c, d); word = i; break;
        case 1: mixed = G(b, c, d); word = (5 * i + 1) % 16; break;
        case 2: mixed = H(b, c, d); word = (3 * i + 5) % 16; break;
        default: mixed = I(b, c, d); word = (7 * i) % 16; break;
        }
        const uint32_t rotated = b + RotateLeft(a + mixed + x[word] + kSines[i], kShifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    _state[0] += a;
    _state[1] += b;
    _state[2] += c;
    _state[3] += d;
}

void Encode(unsigned char* _output, const uint32_t* _input, size_t _length)
{
    KELVANE_ASSERT(_length % 4 == 0, kSource);
    for (size_t i = 0, j = 0; j < _length; ++i, j += 4)
        for (int k = 0; k < 4; ++k)
            _output[j + k] = (unsigned char)((_input[i] >> (8 * k)) & 0xFF);
}

void Decode(uint32_t* _output, const unsigned char* _input, size_t _length)
{
    KELVANE_ASSERT(_length % 4 == 0, kSource);
    for (size_t i = 0, j = 0; j < _length; ++i, j += 4)
        _output[i] = uint32_t(_input[j]) | uint32_t(_input[j + 1]) << 8 | uint32_t(_input[j + 2]) << 16
            | uint32_t(_input[j + 3]) << 24;
}

char* HexOfDigest(const unsigned char _digest[16])
{
    char* text = new char[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", _digest[i]);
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
