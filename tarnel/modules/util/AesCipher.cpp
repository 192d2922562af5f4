/*
 * Encrypts and decrypts byte vectors with AES in CBC mode, padding the last block as the pad mode
 * asks. The constructor checks the key size and keeps a copy of the key, which is wiped on
 * destruction. Each call to encrypt or decrypt expands the key schedule anew in a local Rijndael,
 * so no cipher state passes from one call to the next. Bad arguments throw, while input that
 * cannot be decrypted returns false.
 */
#include "tarnel/modules/util/AesCipher.h"

#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/util/Rijndael.h"

#include <random>
#include <string.h>

namespace util {

namespace {

// The filler bytes of ISO 10126 padding, 0 to 254. Not the C library's rand: a seeded level
// draws its rules from that stream, and a save made mid-level would move its board.
uint8_t PaddingByte()
{
    // One generator per thread, seeded on the thread's first use, so calls need no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    // The distribution draws an int because the standard does not allow it to be made for byte
    // types.
    return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 254)(generator));
}

} // namespace

std::unique_ptr<AesCipher> AesCipher::create(const std::vector<uint8_t>& _key, KeyLengthBits _keyLength,
                                             PadMode _padMode)
{
    return std::make_unique<AesCipher>(_key, _keyLength, _padMode);
}

int AesCipher::keyBits(std::size_t _keySize, KeyLengthBits _keyLength)
{
    int bits = 0;
    switch (_keyLength) {
    case KEY_LENGTH_BITS_FROM_KEY:
        // A key of 16 bytes gives 128 bits; one of 20 gives 160 and is refused.
        bits = static_cast<int>(_keySize * 8);
        if (bits != 128 && bits != 192 && bits != 256)
            throw lang::Exception("Key length ({0}) is not either 16, 24 or 32 octets", _keySize);
        break;
    case KEY_LENGTH_BITS_128:
        bits = 128;
        break;
    case KEY_LENGTH_BITS_192:
        bits = 192;
        break;
    case KEY_LENGTH_BITS_256:
        bits = 256;
        break;
    default:
        throw lang::Exception("Unexpected KeyLengthBits value");
    }
    if (_keySize != static_cast<std::size_t>(bits / 8))
        throw lang::Exception("Invalid key length for decrypter: {0}, expected: {1}", _keySize, bits / 8);
    return bits;
}

AesCipher::AesCipher(const std::vector<uint8_t>& _key, KeyLengthBits _keyLength, PadMode _padMode)
    : m_key(_key), m_padMode(_padMode)
{
    try {
        m_keyBits = keyBits(_key.size(), _keyLength);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the key copy is
        // wiped here too.
        explicit_bzero(m_key.data(), m_key.size());
        throw;
    }
}

AesCipher::~AesCipher()
{
    explicit_bzero(m_key.data(), m_key.size());
}

void AesCipher::encrypt(const std::vector<uint8_t>& _input, std::vector<uint8_t>& _output)
{
    std::size_t size = _input.size();
    // Empty input gets no padding block and leaves _output as it was.
    if (size == 0)
        return;
    std::size_t padding = 0;
    switch (m_padMode) {
    case PAD_MODE_NOPAD:
        if (size % BLOCK_SIZE != 0)
            throw lang::Exception(
                "Encryption with PadMode = PAD_MODE_NOPAD requires input size to be multiple of BLOCK_SIZE");
        break;
    case PAD_MODE_PKCS7:
    case PAD_MODE_ISO10126:
        // With 16-byte blocks, 20 bytes get 12 more and 32 bytes get a whole block of 16. Padding
        // is never zero here, so the last byte always holds a count for decrypt to read.
        padding = BLOCK_SIZE - size % BLOCK_SIZE;
        break;
    default:
        throw lang::Exception("Unexpected PadMode value {0}", static_cast<int>(m_padMode));
    }
    // Encrypted in place in the output, which may be the input itself; its storage is
    // reused, so that a caller encrypting again and again does not fault in fresh pages.
    if (&_output != &_input)
        _output.assign(_input.begin(), _input.end());
    // Grows the storage at most once. The size was read before the output changed, which matters
    // when both are the same vector.
    _output.reserve(size + padding);
    // Adds padding - 1 filler bytes; the count itself goes last in both modes.
    for (std::size_t i = 1; i < padding; ++i)
        _output.push_back(m_padMode == PAD_MODE_PKCS7 ? static_cast<uint8_t>(padding) : PaddingByte());
    if (padding > 0)
        _output.push_back(static_cast<uint8_t>(padding));

    Rijndael core(m_keyBits);
    core.expandEncryptionKey(m_key.data());
    core.encryptCbc(_output.data(), _output.data(), _output.size() / BLOCK_SIZE);
}

bool AesCipher::decrypt(const std::vector<uint8_t>& _input, std::vector<uint8_t>& _output)
{
    std::size_t size = _input.size();
    if (size == 0)
        return true;
    if (size % BLOCK_SIZE != 0)
        return false;
    _output.resize(size);
    Rijndael core(m_keyBits);
    core.expandDecryptionKey(m_key.data());
    core.decryptCbc(_input.data(), _output.data(), size / BLOCK_SIZE);
    if (m_padMode == PAD_MODE_NOPAD)
        return true;
    // Both padding modes end with the count, so one path serves both: 32 decrypted bytes ending in
    // 12 leave 20. If the count is refused, _output already holds the decrypted blocks.
    uint8_t count = _output.back();
    if (count > BLOCK_SIZE)
        return false;
    _output.resize(size - count);
    return true;
}

} // namespace util
