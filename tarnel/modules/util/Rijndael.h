#pragma once
#include <cstddef>
#include <cstdint>

namespace util {

// Rijndael with 128-bit blocks (AES) in CBC mode from a zero chaining value; every call
// starts afresh. Expand the key for the direction before use. The blocks go through the
// processor's AES instructions where it has them, else through the table code.
class Rijndael {
public:
    static constexpr std::size_t kBlockSize = 16;

    // _keyBits is 128, 192 or 256. _processorInstructions false keeps to the table code.
    explicit Rijndael(int _keyBits, bool _processorInstructions = true);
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

    // The schedule as the instructions read it: each round key's 16 bytes in order.
    void roundKeyBytes(uint8_t* _bytes) const;

    int m_nb = 4;
    int m_nk;
    int m_nr;
    bool m_instructions;
    uint32_t m_roundKeys[120];
};

} // namespace util
