/*
 * Computes SHA-1 over a whole buffer in one call. digestWith is handed a block function, runs it
 * over the complete 64-byte blocks straight from the caller's memory, then over a padded tail
 * built on the stack, and writes the five state words out big-endian. sha1Digest and
 * sha1DigestPortable differ only in the block function they pass, so both must leave the same
 * state for the same blocks.
 */
#include "tarnel/modules/util/Sha1.h"

#include "tarnel/modules/util/BaseN.h"
#include "tarnel/modules/util/CryptoInstructions.h"

#include <bit>
#include <cstring>

namespace util {

namespace {

void compress(uint32_t _state[5], const uint8_t* _block)
{
    uint32_t words[16];
    sha1LoadBlock(words, _block);
    sha1Compress(_state, words);
}

} // namespace

const uint32_t sha1InitialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

void sha1LoadBlock(uint32_t _words[16], const uint8_t _block[64])
{
    for (int i = 0; i < 16; ++i)
        _words[i] = (uint32_t(_block[4 * i]) << 24) | (uint32_t(_block[4 * i + 1]) << 16) |
                    (uint32_t(_block[4 * i + 2]) << 8) | _block[4 * i + 3];
}

void sha1Compress(uint32_t _state[5], const uint32_t _words[16])
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = _words[i];
    // Each further word depends on four earlier ones, so the loop must run upward: w[16] is built
    // from w[13], w[8], w[2] and w[0].
    for (int i = 16; i < 80; ++i)
        w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3], e = _state[4];
    // The order of assignments matters: t needs the old a and e, and each variable is handed on
    // before it is overwritten, e taking d before d takes c.
    auto step = [&](int _i, uint32_t _f, uint32_t _k) {
        uint32_t t = std::rotl(a, 5) + _f + e + _k + w[_i];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = t;
    };
    for (int i = 0; i < 20; ++i)
        step(i, (b & c) | (~b & d), 0x5A827999);
    for (int i = 20; i < 40; ++i)
        step(i, b ^ c ^ d, 0x6ED9EBA1);
    for (int i = 40; i < 60; ++i)
        step(i, (b & c) | (b & d) | (c & d), 0x8F1BBCDC);
    for (int i = 60; i < 80; ++i)
        step(i, b ^ c ^ d, 0xCA62C1D6);
    _state[0] += a;
    _state[1] += b;
    _state[2] += c;
    _state[3] += d;
    _state[4] += e;
}

namespace {

// A count of zero leaves the state alone, which digestWith relies on for inputs shorter than 64
// bytes.
void compressPortable(uint32_t _state[5], const uint8_t* _blocks, std::size_t _count)
{
    for (std::size_t i = 0; i < _count; ++i)
        compress(_state, _blocks + 64 * i);
}

using CompressBlocks = void (*)(uint32_t[5], const uint8_t*, std::size_t);

Sha1Digest digestWith(CompressBlocks _compress, const void* _bytes, std::size_t _length)
{
    uint32_t state[5];
    std::memcpy(state, sha1InitialState, sizeof(state));
    const auto* bytes = static_cast<const uint8_t*>(_bytes);
    std::size_t whole = _length / 64 * 64;
    _compress(state, bytes, whole / 64);

    // The tail, the 0x80 marker, zeros and the bit length fill one or two blocks.
    uint8_t tail[128] = {};
    std::size_t rest = _length - whole;
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (rest > 0)
        std::memcpy(tail, bytes + whole, rest);
    tail[rest] = 0x80;
    // The marker and the 8-byte length need nine bytes after the rest: 55 + 9 = 64 still fits one
    // block, while 56 + 9 = 65 needs a second.
    std::size_t tailLength = rest < 56 ? 64 : 128;
    uint64_t bits = static_cast<uint64_t>(_length) * 8;
    // Written from the last byte backwards, which makes the count big-endian: 3 input bytes are 24
    // bits, so tail[63] becomes 0x18.
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    _compress(state, tail, tailLength / 64);

    Sha1Digest digest;
    for (int i = 0; i < 5; ++i) {
        digest[4 * i] = static_cast<uint8_t>(state[i] >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(state[i] >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(state[i] >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(state[i]);
    }
    return digest;
}

} // namespace

Sha1Digest sha1Digest(const void* _bytes, std::size_t _length)
{
    // The choice is made on the first call and kept; initialisation of a local static is
    // thread-safe.
    static const CompressBlocks s_compress =
        cryptoInstructions::hasSha1() ? cryptoInstructions::sha1Compress : compressPortable;
    return digestWith(s_compress, _bytes, _length);
}

Sha1Digest sha1DigestPortable(const void* _bytes, std::size_t _length)
{
    return digestWith(compressPortable, _bytes, _length);
}

std::string sha1Hex(const std::string& _bytes)
{
    Sha1Digest digest = sha1Digest(_bytes.data(), _bytes.size());
    return Hex::encode(digest.data(), digest.size());
}

std::string sha1Hex(const std::vector<uint8_t>& _bytes)
{
    Sha1Digest digest = sha1Digest(_bytes.data(), _bytes.size());
    return Hex::encode(digest.data(), digest.size());
}

} // namespace util
