#pragma once
#include <cstddef>
#include <cstdint>

namespace util {

// Table-driven Rijndael with 128-bit blocks (AES) in CBC mode from a zero chaining
// value; every call starts afresh. Expand the key for the direction before use.
class Rijndael {
public:
    static constexpr std::size_t kBlockSize = 16;

    // _keyBits is 128, 192 or 256.
    explicit Rijndael(int _keyBits);
    ~Rijndael();
    Rijndael(const Rijndael&) = delete;
    Rijndael& operator=(const Rijndael&) = delete;

    void expandEncryptionKey(const uint8_t* _key);
    // The schedule of the equivalent inverse cipher.
    void expandDecryptionKey(const uint8_t* _key);

    void encryptCbc(const uint8_t* _input, uint8_t* _output, std::size_t _blocks) const;
    void decryptCbc(const uint8_t* _input, uint8_t* _output, std::size_t _blocks) const;

private:
    template <int Rounds>
    void encryptBlocks(const uint8_t* _input, uint8_t* _output, std::size_t _blocks) const;
    template <int Rounds>
    void decryptBlocks(const uint8_t* _input, uint8_t* _output, std::size_t _blocks) const;

    int m_nb = 4;
    int m_nk;
    int m_nr;
    uint32_t m_roundKeys[120];
};

} // namespace util
