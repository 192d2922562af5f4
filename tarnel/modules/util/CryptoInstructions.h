#pragma once
#include <cstddef>
#include <cstdint>

namespace util::cryptoInstructions {

// AES-CBC and the SHA-1 block function on the processor's AES and SHA extensions, for
// Rijndael and sha1Digest to take where the processor has them. Each gives the same bytes
// as the table code; the availability checks ask the processor once.

bool hasAes();
bool hasSha1();

// _roundKeys: the schedule of Rijndael (encryption, or the equivalent inverse cipher for
// decryption) as _rounds + 1 keys of 16 bytes in order. CBC from a zero chaining value;
// input and output may be the same buffer.
void aesEncryptCbc(const uint8_t* _roundKeys, int _rounds, const uint8_t* _input, uint8_t* _output,
                   std::size_t _blocks);
void aesDecryptCbc(const uint8_t* _roundKeys, int _rounds, const uint8_t* _input, uint8_t* _output,
                   std::size_t _blocks);

// Runs the SHA-1 compression over _blocks blocks of 64 bytes.
void sha1Compress(uint32_t _state[5], const uint8_t* _blocks, std::size_t _count);

} // namespace util::cryptoInstructions
