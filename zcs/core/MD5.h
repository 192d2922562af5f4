#pragma once
#include <cstdint>
#include <string>

namespace zcs {

// MD5 of RFC 1321, fed in pieces: the asset checksums read a file in chunks and
// compare the hexadecimal digest with the server's. Never allocates while hashing.
class MD5 {
public:
    MD5();

    // Feeds the bytes; longer inputs go in several calls.
    void update(const unsigned char* _input, uint32_t _length);
    // Pads, compresses and keeps the digest; the object hashes nothing after that.
    void finalize();
    // 32 lower-case hexadecimal digits, or the empty text before finalize.
    std::string hexdigest() const;

private:
    uint8_t m_digest[16] = {};
    uint32_t m_state[4];
    // Bytes fed so far, low word first.
    uint32_t m_count[2] = {0, 0};
    uint8_t m_buffer[64] = {};
    bool m_finalized = false;
};

} // namespace zcs
