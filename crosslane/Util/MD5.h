#pragma once
#include <cstddef>
#include <cstdint>

// The MD5 message digest of RFC 1321, for naming cached downloads and hashing
// texts; not for anything that needs a secure hash.
namespace Kelvane::Crosslane_Legacy::md5 {

struct MD5Context {
    uint32_t state[4];
    // Bits processed, modulo 2^64, low word first.
    uint32_t count[2];
    unsigned char buffer[64];
};

void MD5Init(MD5Context& _context);
void MD5Update(MD5Context& _context, const unsigned char* _input, size_t _length);
// Writes the digest and clears the context.
void MD5Final(unsigned char _digest[16], MD5Context& _context);
// One 64-byte block into the state.
void MD5Transform(uint32_t _state[4], const unsigned char _block[64]);

// Words to bytes and back, least significant byte first; the byte length must be
// a multiple of 4.
void Encode(unsigned char* _output, const uint32_t* _input, size_t _length);
void Decode(uint32_t* _output, const unsigned char* _input, size_t _length);

// 32 lowercase hex digits in a new[] C string the caller deletes with delete[].
char* HexOfDigest(const unsigned char _digest[16]);
// The digest of the string's bytes (without its terminating zero), as HexOfDigest.
char* HexDigestOfText(const char* _text);

} // namespace Kelvane::Crosslane_Legacy::md5
