/*
 * Mixes one 64-byte block into four 32-bit chaining values, in four rounds of 16 steps. A message
 * starts from a copy of md5InitialState and its blocks go in order, since each result is the input
 * for the next block.
 */
#include "tarnel/modules/util/Md5.h"

#include <bit>

namespace util {

namespace {

// Shift amounts per round and the table T[i] = floor(2^32 |sin(i + 1)|).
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

const uint32_t md5InitialState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

void md5Compress(uint32_t _state[4], const uint8_t _block[64])
{
    uint32_t x[16];
    // Words are read low byte first, whatever the byte order of the machine: 01 02 03 04 becomes
    // 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(_block[4 * i]) | (uint32_t(_block[4 * i + 1]) << 8) | (uint32_t(_block[4 * i + 2]) << 16) |
               (uint32_t(_block[4 * i + 3]) << 24);
    uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int word;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            word = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            // Each later round takes all 16 words once, in another order: here 1, 6, 11, 0 and so
            // on.
            word = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            word = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            word = (7 * i) % 16;
            break;
        }
        // The sums must wrap modulo 2^32, which unsigned arithmetic guarantees. A round's four
        // shifts repeat every four steps.
        const uint32_t next = b + std::rotl(a + f + kSines[i] + x[word], kShifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The result is added to the old state instead of replacing it; otherwise the steps could be
    // run backwards from the output.
    _state[0] += a;
    _state[1] += b;
    _state[2] += c;
    _state[3] += d;
}

} // namespace util
