#pragma once
#include <cstdint>
#include <memory>

namespace zcs {

// SHA-1 of FIPS 180-1, fed in pieces; the request signing hashes a value over and
// over with one reset, update, final and getHash per round. Never allocates.
class SHA1 {
public:
    SHA1();

    void reset();
    void update(const uint8_t* _data, uint64_t _length);
    // Pads and keeps the digest, then wipes the working state: reset before the
    // next message.
    void final();
    // Copies the 20 digest bytes out.
    void getHash(uint8_t* _output) const;

private:
    void compressBuffer();

    uint32_t m_state[5];
    // Bits fed so far, low word first.
    uint32_t m_count[2];
    uint8_t m_buffer[64];
    uint8_t m_digest[20] = {};
    // The block being compressed as sixteen big-endian words.
    uint32_t m_workspace[16];
};

// HMAC of RFC 2104 over SHA-1, with its work buffers allocated once per object;
// the request signing makes one object per signature.
class HMAC_SHA1 : public SHA1 {
public:
    // The longest text compute takes: the inner message buffer less the pad block.
    static constexpr int kMaxTextLength = 4096 - 64;

    HMAC_SHA1();
    ~HMAC_SHA1();
    HMAC_SHA1(const HMAC_SHA1&) = delete;
    HMAC_SHA1& operator=(const HMAC_SHA1&) = delete;

    // Writes the 20-byte HMAC of the text under the key. A text longer than
    // kMaxTextLength (or a negative length) is a programming error and stops the
    // process.
    void compute(const uint8_t* _text, int32_t _textLength, const uint8_t* _key, int32_t _keyLength,
                 uint8_t* _output);

private:
    static constexpr std::size_t kBufferSize = 4096;

    uint8_t m_innerPad[64];
    uint8_t m_outerPad[64];
    std::unique_ptr<uint8_t[]> m_key;
    std::unique_ptr<uint8_t[]> m_innerDigest;
    std::unique_ptr<uint8_t[]> m_innerMessage;
    std::unique_ptr<uint8_t[]> m_outerMessage;
};

} // namespace zcs
