/*
 * AES in CBC mode over whole 16-byte blocks. The constructor sets the round count and has the
 * shared lookup tables built; one of the two expand methods then fills m_roundKeys, and
 * encryptCbc() or decryptCbc() reads it. Both directions use that one array, so the last expansion
 * must match the call that follows. The CBC calls go to processor instructions when these are
 * requested and present, otherwise to the table code at the end.
 */
#include "tarnel/modules/util/Rijndael.h"

#include "tarnel/modules/util/CryptoInstructions.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string.h>

namespace util {

namespace {

// Round tables computed once from the field arithmetic of the standard.
struct Tables {
    uint8_t sbox[256];
    uint8_t inverseSbox[256];
    uint32_t encrypt[4][256];
    uint32_t decrypt[4][256];
    uint32_t roundConstants[10];
};

Tables g_tables;
std::once_flag g_tablesBuilt;

// Multiplies by 2 in the byte field of AES: a bit shifted out at the top is folded back as 0x1B,
// so 0x80 gives 0x1B.
uint8_t times2(uint8_t _x)
{
    return static_cast<uint8_t>((_x << 1) ^ ((_x & 0x80) != 0 ? 0x1B : 0));
}

// Shift-and-XOR multiplication, as addition in this field is XOR: 0x57 times 3 is 0x57 ^ 0xAE =
// 0xF9.
uint8_t multiply(uint8_t _a, uint8_t _b)
{
    uint8_t product = 0;
    for (; _b != 0; _b >>= 1, _a = times2(_a)) {
        if ((_b & 1) != 0)
            product ^= _a;
    }
    return product;
}

uint8_t rotateLeft8(uint8_t _x, int _count)
{
    return static_cast<uint8_t>((_x << _count) | (_x >> (8 - _count)));
}

uint32_t rotateRight32(uint32_t _x, int _count)
{
    // Count 0 occurs for the first table of each set, and shifting a 32-bit value by 32 would be
    // undefined.
    return _count == 0 ? _x : (_x >> _count) | (_x << (32 - _count));
}

void buildTables()
{
    // Powers and logarithms of the generator 3 give every multiplicative inverse.
    uint8_t powers[255];
    uint8_t logs[256] = {};
    uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        powers[i] = x;
        logs[x] = static_cast<uint8_t>(i);
        // This is 3 * x. The powers of 3 pass through all 255 nonzero bytes before repeating, so
        // each of them gets a logarithm.
        x = static_cast<uint8_t>(x ^ times2(x));
    }
    for (int i = 0; i < 256; ++i) {
        // The inverse of 3^n is 3^(255 - n). The remainder is for byte 1, whose logarithm 0 would
        // otherwise index powers[255], past the end. Zero has no inverse and stands for itself.
        uint8_t inverse = i == 0 ? 0 : powers[(255 - logs[i]) % 255];
        uint8_t s = static_cast<uint8_t>(inverse ^ rotateLeft8(inverse, 1) ^ rotateLeft8(inverse, 2) ^
                                         rotateLeft8(inverse, 3) ^ rotateLeft8(inverse, 4) ^ 0x63);
        g_tables.sbox[i] = s;
        g_tables.inverseSbox[s] = static_cast<uint8_t>(i);
    }
    // A separate loop, because the one above fills inverseSbox in scattered order and completes it
    // only at its end.
    for (int i = 0; i < 256; ++i) {
        uint8_t s = g_tables.sbox[i];
        // Substitution and column mixing in one word: for i = 0, s is 0x63 and the word is
        // 0xC66363A5, which table 1 holds rotated as 0xA5C66363.
        uint32_t column = (uint32_t(multiply(s, 2)) << 24) | (uint32_t(s) << 16) | (uint32_t(s) << 8) | multiply(s, 3);
        uint8_t v = g_tables.inverseSbox[i];
        uint32_t inverseColumn = (uint32_t(multiply(v, 14)) << 24) | (uint32_t(multiply(v, 9)) << 16) |
                                 (uint32_t(multiply(v, 13)) << 8) | multiply(v, 11);
        for (int r = 0; r < 4; ++r) {
            g_tables.encrypt[r][i] = rotateRight32(column, 8 * r);
            g_tables.decrypt[r][i] = rotateRight32(inverseColumn, 8 * r);
        }
    }
    uint8_t constant = 1;
    for (uint32_t& roundConstant : g_tables.roundConstants) {
        roundConstant = uint32_t(constant) << 24;
        constant = times2(constant);
    }
}

uint32_t load(const uint8_t* _bytes)
{
    return (uint32_t(_bytes[0]) << 24) | (uint32_t(_bytes[1]) << 16) | (uint32_t(_bytes[2]) << 8) | _bytes[3];
}

void store(uint8_t* _bytes, uint32_t _word)
{
    _bytes[0] = static_cast<uint8_t>(_word >> 24);
    _bytes[1] = static_cast<uint8_t>(_word >> 16);
    _bytes[2] = static_cast<uint8_t>(_word >> 8);
    _bytes[3] = static_cast<uint8_t>(_word);
}

uint32_t subWord(uint32_t _word)
{
    const uint8_t* s = g_tables.sbox;
    return (uint32_t(s[_word >> 24]) << 24) | (uint32_t(s[(_word >> 16) & 0xFF]) << 16) |
           (uint32_t(s[(_word >> 8) & 0xFF]) << 8) | s[_word & 0xFF];
}

} // namespace

// Keys of 128, 192 and 256 bits give 10, 12 and 14 rounds. Members are initialised in declaration
// order, so m_nk and m_nb must be declared before m_nr.
Rijndael::Rijndael(int _keyBits, bool _processorInstructions)
    : m_nk(_keyBits / 32), m_nr(std::max(m_nk, m_nb) + 6),
      m_instructions(_processorInstructions && cryptoInstructions::hasAes())
{
    // Needed even when processor instructions do the rounds, since key expansion reads the tables.
    std::call_once(g_tablesBuilt, buildTables);
}

Rijndael::~Rijndael()
{
    // A plain memset() could be dropped by the compiler here, as a write to memory that is never
    // read again.
    explicit_bzero(m_roundKeys, sizeof(m_roundKeys));
}

void Rijndael::expandEncryptionKey(const uint8_t* _key)
{
    int total = m_nb * (m_nr + 1);
    for (int i = 0; i < m_nk; ++i)
        m_roundKeys[i] = load(_key + 4 * i);
    // A 128-bit key grows from 4 words to 44, and i = 40 takes the last of the ten round
    // constants. A 256-bit key gets one more substitution halfway through each group of eight
    // words.
    for (int i = m_nk; i < total; ++i) {
        uint32_t word = m_roundKeys[i - 1];
        if (i % m_nk == 0)
            word = subWord((word << 8) | (word >> 24)) ^ g_tables.roundConstants[i / m_nk - 1];
        else if (m_nk > 6 && i % m_nk == 4)
            word = subWord(word);
        m_roundKeys[i] = m_roundKeys[i - m_nk] ^ word;
    }
}

// Arranges the schedule so that decryption can use the same round structure as encryption: round
// keys in reverse order, the inner ones passed through the inverse column mixing.
void Rijndael::expandDecryptionKey(const uint8_t* _key)
{
    expandEncryptionKey(_key);
    for (int i = 0, j = 4 * m_nr; i < j; i += 4, j -= 4) {
        for (int k = 0; k < 4; ++k)
            std::swap(m_roundKeys[i + k], m_roundKeys[j + k]);
    }
    // The decrypt tables include the inverse substitution, so going through sbox first cancels it
    // and leaves just the column mixing. The first and last round keys are left out, because they
    // are applied outside the mixing rounds.
    const uint8_t* s = g_tables.sbox;
    for (int i = 4; i < 4 * m_nr; ++i) {
        uint32_t w = m_roundKeys[i];
        m_roundKeys[i] = g_tables.decrypt[0][s[w >> 24]] ^ g_tables.decrypt[1][s[(w >> 16) & 0xFF]] ^
                         g_tables.decrypt[2][s[(w >> 8) & 0xFF]] ^ g_tables.decrypt[3][s[w & 0xFF]];
    }
}

void Rijndael::roundKeyBytes(uint8_t* _bytes) const
{
    for (int i = 0; i < m_nb * (m_nr + 1); ++i)
        store(_bytes + 4 * i, m_roundKeys[i]);
}

void Rijndael::encryptCbc(const uint8_t* _input, uint8_t* _output, std::size_t _blocks) const
{
    if (m_instructions) {
        uint8_t keys[sizeof(m_roundKeys)];
        // The instruction code takes the schedule as bytes; this copy of the key material is wiped
        // right after use.
        roundKeyBytes(keys);
        cryptoInstructions::aesEncryptCbc(keys, m_nr, _input, _output, _blocks);
        explicit_bzero(keys, sizeof(keys));
        return;
    }
    // As a template argument the round count is a constant, which lets the round loop be unrolled.
    switch (m_nr) {
    case 10:
        return encryptBlocks<10>(_input, _output, _blocks);
    case 12:
        return encryptBlocks<12>(_input, _output, _blocks);
    default:
        return encryptBlocks<14>(_input, _output, _blocks);
    }
}

void Rijndael::decryptCbc(const uint8_t* _input, uint8_t* _output, std::size_t _blocks) const
{
    if (m_instructions) {
        uint8_t keys[sizeof(m_roundKeys)];
        roundKeyBytes(keys);
        cryptoInstructions::aesDecryptCbc(keys, m_nr, _input, _output, _blocks);
        explicit_bzero(keys, sizeof(keys));
        return;
    }
    switch (m_nr) {
    case 10:
        return decryptBlocks<10>(_input, _output, _blocks);
    case 12:
        return decryptBlocks<12>(_input, _output, _blocks);
    default:
        return decryptBlocks<14>(_input, _output, _blocks);
    }
}

template <int Rounds>
void Rijndael::encryptBlocks(const uint8_t* _input, uint8_t* _output, std::size_t _blocks) const
{
    const auto& T = g_tables.encrypt;
    const uint8_t* S = g_tables.sbox;
    // The chain starts from zero on each call, so a message split over two calls comes out
    // different from one passed whole.
    uint32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    for (std::size_t block = 0; block < _blocks; ++block, _input += 16, _output += 16) {
        const uint32_t* rk = m_roundKeys;
        uint32_t s0 = load(_input) ^ c0 ^ rk[0];
        uint32_t s1 = load(_input + 4) ^ c1 ^ rk[1];
        uint32_t s2 = load(_input + 8) ^ c2 ^ rk[2];
        uint32_t s3 = load(_input + 12) ^ c3 ^ rk[3];
#pragma GCC unroll 14
        for (int round = 1; round < Rounds; ++round) {
            rk += 4;
            // Reading each column's bytes from four successive columns does the row shift. All
            // four results must be formed before s0 to s3 change.
            uint32_t t0 = T[0][s0 >> 24] ^ T[1][(s1 >> 16) & 0xFF] ^ T[2][(s2 >> 8) & 0xFF] ^ T[3][s3 & 0xFF] ^ rk[0];
            uint32_t t1 = T[0][s1 >> 24] ^ T[1][(s2 >> 16) & 0xFF] ^ T[2][(s3 >> 8) & 0xFF] ^ T[3][s0 & 0xFF] ^ rk[1];
            uint32_t t2 = T[0][s2 >> 24] ^ T[1][(s3 >> 16) & 0xFF] ^ T[2][(s0 >> 8) & 0xFF] ^ T[3][s1 & 0xFF] ^ rk[2];
            uint32_t t3 = T[0][s3 >> 24] ^ T[1][(s0 >> 16) & 0xFF] ^ T[2][(s1 >> 8) & 0xFF] ^ T[3][s2 & 0xFF] ^ rk[3];
            s0 = t0;
            s1 = t1;
            s2 = t2;
            s3 = t3;
        }
        rk += 4;
        // The last round has no column mixing, hence the plain sbox. c0 to c3 are both the output
        // and the chain for the next block.
        c0 = (uint32_t(S[s0 >> 24]) << 24 | uint32_t(S[(s1 >> 16) & 0xFF]) << 16 | uint32_t(S[(s2 >> 8) & 0xFF]) << 8 |
              S[s3 & 0xFF]) ^ rk[0];
        c1 = (uint32_t(S[s1 >> 24]) << 24 | uint32_t(S[(s2 >> 16) & 0xFF]) << 16 | uint32_t(S[(s3 >> 8) & 0xFF]) << 8 |
              S[s0 & 0xFF]) ^ rk[1];
        c2 = (uint32_t(S[s2 >> 24]) << 24 | uint32_t(S[(s3 >> 16) & 0xFF]) << 16 | uint32_t(S[(s0 >> 8) & 0xFF]) << 8 |
              S[s1 & 0xFF]) ^ rk[2];
        c3 = (uint32_t(S[s3 >> 24]) << 24 | uint32_t(S[(s0 >> 16) & 0xFF]) << 16 | uint32_t(S[(s1 >> 8) & 0xFF]) << 8 |
              S[s2 & 0xFF]) ^ rk[3];
        store(_output, c0);
        store(_output + 4, c1);
        store(_output + 8, c2);
        store(_output + 12, c3);
    }
}

template <int Rounds>
void Rijndael::decryptBlocks(const uint8_t* _input, uint8_t* _output, std::size_t _blocks) const
{
    const auto& T = g_tables.decrypt;
    const uint8_t* S = g_tables.inverseSbox;
    uint32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    for (std::size_t block = 0; block < _blocks; ++block, _input += 16, _output += 16) {
        // Read before writing: input and output may be the same buffer.
        uint32_t in0 = load(_input), in1 = load(_input + 4), in2 = load(_input + 8), in3 = load(_input + 12);
        const uint32_t* rk = m_roundKeys;
        uint32_t s0 = in0 ^ rk[0], s1 = in1 ^ rk[1], s2 = in2 ^ rk[2], s3 = in3 ^ rk[3];
#pragma GCC unroll 14
        for (int round = 1; round < Rounds; ++round) {
            rk += 4;
            // The row shift runs the other way from encryption: column 0 reads s0, s3, s2, s1.
            uint32_t t0 = T[0][s0 >> 24] ^ T[1][(s3 >> 16) & 0xFF] ^ T[2][(s2 >> 8) & 0xFF] ^ T[3][s1 & 0xFF] ^ rk[0];
            uint32_t t1 = T[0][s1 >> 24] ^ T[1][(s0 >> 16) & 0xFF] ^ T[2][(s3 >> 8) & 0xFF] ^ T[3][s2 & 0xFF] ^ rk[1];
            uint32_t t2 = T[0][s2 >> 24] ^ T[1][(s1 >> 16) & 0xFF] ^ T[2][(s0 >> 8) & 0xFF] ^ T[3][s3 & 0xFF] ^ rk[2];
            uint32_t t3 = T[0][s3 >> 24] ^ T[1][(s2 >> 16) & 0xFF] ^ T[2][(s1 >> 8) & 0xFF] ^ T[3][s0 & 0xFF] ^ rk[3];
            s0 = t0;
            s1 = t1;
            s2 = t2;
            s3 = t3;
        }
        rk += 4;
        uint32_t p0 = (uint32_t(S[s0 >> 24]) << 24 | uint32_t(S[(s3 >> 16) & 0xFF]) << 16 |
                       uint32_t(S[(s2 >> 8) & 0xFF]) << 8 | S[s1 & 0xFF]) ^ rk[0];
        uint32_t p1 = (uint32_t(S[s1 >> 24]) << 24 | uint32_t(S[(s0 >> 16) & 0xFF]) << 16 |
                       uint32_t(S[(s3 >> 8) & 0xFF]) << 8 | S[s2 & 0xFF]) ^ rk[1];
        uint32_t p2 = (uint32_t(S[s2 >> 24]) << 24 | uint32_t(S[(s1 >> 16) & 0xFF]) << 16 |
                       uint32_t(S[(s0 >> 8) & 0xFF]) << 8 | S[s3 & 0xFF]) ^ rk[2];
        uint32_t p3 = (uint32_t(S[s3 >> 24]) << 24 | uint32_t(S[(s2 >> 16) & 0xFF]) << 16 |
                       uint32_t(S[(s1 >> 8) & 0xFF]) << 8 | S[s0 & 0xFF]) ^ rk[3];
        store(_output, p0 ^ c0);
        store(_output + 4, p1 ^ c1);
        store(_output + 8, p2 ^ c2);
        store(_output + 12, p3 ^ c3);
        // The chain continues from the saved ciphertext; with a shared buffer, _input already
        // holds plaintext by now.
        c0 = in0;
        c1 = in1;
        c2 = in2;
        c3 = in3;
    }
}

} // namespace util
