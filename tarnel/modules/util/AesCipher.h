#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace util {

// AES in CBC mode with an all-zero initialisation vector over whole byte vectors,
// with PKCS #7, ISO 10126 (random filler, count byte last) or no padding. One object
// must not be used by two threads at once.
class AesCipher {
public:
    enum KeyLengthBits : int32_t {
        KEY_LENGTH_BITS_FROM_KEY = 0,
        KEY_LENGTH_BITS_128 = 1,
        KEY_LENGTH_BITS_192 = 2,
        KEY_LENGTH_BITS_256 = 3,
    };
    enum PadMode : int32_t {
        PAD_MODE_PKCS7 = 0,
        PAD_MODE_ISO10126 = 1,
        PAD_MODE_NOPAD = 2,
    };
    static constexpr std::size_t BLOCK_SIZE = 16;

    static std::unique_ptr<AesCipher> create(const std::vector<uint8_t>& _key, KeyLengthBits _keyLength,
                                             PadMode _padMode);

    // Throws lang::Exception for a key of the wrong size.
    AesCipher(const std::vector<uint8_t>& _key, KeyLengthBits _keyLength, PadMode _padMode);
    // Overwrites the key copy before its memory goes.
    ~AesCipher();
    AesCipher(const AesCipher&) = delete;
    AesCipher& operator=(const AesCipher&) = delete;

    // Replaces the output with the ciphertext; empty input leaves it as it was.
    // Throws lang::Exception for unpadded input that is not whole blocks.
    void encrypt(const std::vector<uint8_t>& _input, std::vector<uint8_t>& _output);
    // False when the input is not whole blocks or its padding count is over 16.
    bool decrypt(const std::vector<uint8_t>& _input, std::vector<uint8_t>& _output);

private:
    static int keyBits(std::size_t _keySize, KeyLengthBits _keyLength);

    std::vector<uint8_t> m_key;
    PadMode m_padMode;
    int m_keyBits;
};

} // namespace util
