/*
 * Runs AES-CBC and the SHA-1 compression on x86-64 processor instructions. hasAes and hasSha1 must
 * be asked before the matching functions are used, because those execute instructions that a
 * processor may lack. The CBC functions load the round keys into registers once and then carry a
 * chaining block from one data block to the next; sha1Compress does the same with its five state
 * words, keeping the last sixteen message words in a ring of four registers. On other platforms
 * the checks answer false and the working functions are empty.
 */
#include "tarnel/modules/util/CryptoInstructions.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace util::cryptoInstructions {

#if defined(__x86_64__)

namespace {

// The functions below are compiled for these extensions only; nothing calls them unless
// the processor reports them.
#define KELVANE_AES_TARGET __attribute__((target("aes,sse2")))
#define KELVANE_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))

// True when the processor reports every requested bit of CPUID leaf 1 (ecx) and leaf 7 (ebx). A
// leaf the processor does not support counts as a missing feature.
bool processorHas(unsigned _leaf1Ecx, unsigned _leaf7Ebx)
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & _leaf1Ecx) != _leaf1Ecx)
        return false;
    // Zero means nothing is wanted from leaf 7, so a processor without that leaf can still
    // qualify.
    if (_leaf7Ebx == 0)
        return true;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & _leaf7Ebx) == _leaf7Ebx;
}

KELVANE_AES_TARGET void loadKeys(const uint8_t* _roundKeys, int _rounds, __m128i* _keys)
{
    // The bound is inclusive because there is one more key than rounds: the first is mixed in
    // before round one. The loads accept unaligned addresses.
    for (int i = 0; i <= _rounds; ++i)
        _keys[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_roundKeys + 16 * i));
}

// One block through the inverse cipher, from the first round key to the last.
KELVANE_AES_TARGET inline __m128i decryptBlock(__m128i _block, const __m128i* _keys, int _rounds)
{
    _block = _mm_xor_si128(_block, _keys[0]);
    for (int i = 1; i < _rounds; ++i)
        _block = _mm_aesdec_si128(_block, _keys[i]);
    // The final AES round leaves out the column mixing, so it has an instruction of its own and
    // stays outside the loop.
    return _mm_aesdeclast_si128(_block, _keys[_rounds]);
}

// Four rounds of one of the four round functions, with the next four message words.
template <int Function>
KELVANE_SHA_TARGET inline void fourRounds(__m128i& _abcd, __m128i& _e, __m128i& _previous, const __m128i& _message,
                                          bool _first)
{
    // The first group adds the words to the e it was given. Later groups derive e from the state
    // before the preceding group, whose a, rotated by 30 bits, has become e four rounds on.
    _e = _first ? _mm_add_epi32(_e, _message) : _mm_sha1nexte_epu32(_previous, _message);
    // Must be saved before the next line overwrites the state, as the following group takes its e
    // from it.
    _previous = _abcd;
    _abcd = _mm_sha1rnds4_epu32(_abcd, _e, Function);
}

// The message words of a group from the four groups before it, in the slot of the oldest.
KELVANE_SHA_TARGET inline const __m128i& nextWords(__m128i* _words, int _group)
{
    // Group 4, for example, computes words 16 to 19 into slot 0, which holds words 0 to 3. The
    // other three slots still hold words 4 to 15, so groups have to be requested in ascending
    // order without gaps.
    __m128i& slot = _words[_group % 4];
    const __m128i mixed = _mm_xor_si128(_mm_sha1msg1_epu32(slot, _words[(_group + 1) % 4]), _words[(_group + 2) % 4]);
    slot = _mm_sha1msg2_epu32(mixed, _words[(_group + 3) % 4]);
    return slot;
}

} // namespace

bool hasAes()
{
    static const bool s_has = processorHas(bit_AES, 0);
    return s_has;
}

bool hasSha1()
{
    // SSSE3 supplies the byte shuffle and SSE4.1 the lane extraction that sha1Compress uses
    // besides the SHA instructions.
    static const bool s_has = processorHas(bit_SSSE3 | bit_SSE4_1, bit_SHA);
    return s_has;
}

KELVANE_AES_TARGET void aesEncryptCbc(const uint8_t* _roundKeys, int _rounds, const uint8_t* _input,
                                      uint8_t* _output, std::size_t _blocks)
{
    // Fifteen keys cover the longest AES schedule, 14 rounds for a 256-bit key; _rounds must not
    // exceed 14.
    __m128i keys[15];
    loadKeys(_roundKeys, _rounds, keys);
    __m128i chain = _mm_setzero_si128();
    for (std::size_t i = 0; i < _blocks; ++i) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_input + 16 * i));
        // Merges the CBC step, plaintext with previous ciphertext, and the initial key addition
        // before the rounds.
        block = _mm_xor_si128(_mm_xor_si128(block, chain), keys[0]);
        for (int round = 1; round < _rounds; ++round)
            block = _mm_aesenc_si128(block, keys[round]);
        // The ciphertext just made is the chaining value of the next block, so encryption cannot
        // run blocks side by side.
        chain = _mm_aesenclast_si128(block, keys[_rounds]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(_output + 16 * i), chain);
    }
}

KELVANE_AES_TARGET void aesDecryptCbc(const uint8_t* _roundKeys, int _rounds, const uint8_t* _input,
                                      uint8_t* _output, std::size_t _blocks)
{
    __m128i keys[15];
    loadKeys(_roundKeys, _rounds, keys);
    __m128i chain = _mm_setzero_si128();
    std::size_t i = 0;
    // Unlike encryption, the blocks decrypt independently: four at a time keep the unit busy.
    for (; i + 4 <= _blocks; i += 4) {
        const auto* in = reinterpret_cast<const __m128i*>(_input + 16 * i);
        // All four ciphertext blocks are in registers before the first store, which lets output
        // overwrite input; c0 to c2 are needed again below as chaining values.
        const __m128i c0 = _mm_loadu_si128(in), c1 = _mm_loadu_si128(in + 1);
        const __m128i c2 = _mm_loadu_si128(in + 2), c3 = _mm_loadu_si128(in + 3);
        __m128i p0 = _mm_xor_si128(c0, keys[0]), p1 = _mm_xor_si128(c1, keys[0]);
        __m128i p2 = _mm_xor_si128(c2, keys[0]), p3 = _mm_xor_si128(c3, keys[0]);
        for (int round = 1; round < _rounds; ++round) {
            p0 = _mm_aesdec_si128(p0, keys[round]);
            p1 = _mm_aesdec_si128(p1, keys[round]);
            p2 = _mm_aesdec_si128(p2, keys[round]);
            p3 = _mm_aesdec_si128(p3, keys[round]);
        }
        auto* out = reinterpret_cast<__m128i*>(_output + 16 * i);
        _mm_storeu_si128(out, _mm_xor_si128(_mm_aesdeclast_si128(p0, keys[_rounds]), chain));
        _mm_storeu_si128(out + 1, _mm_xor_si128(_mm_aesdeclast_si128(p1, keys[_rounds]), c0));
        _mm_storeu_si128(out + 2, _mm_xor_si128(_mm_aesdeclast_si128(p2, keys[_rounds]), c1));
        _mm_storeu_si128(out + 3, _mm_xor_si128(_mm_aesdeclast_si128(p3, keys[_rounds]), c2));
        // The last ciphertext of this batch chains into the next batch or into the single-block
        // loop.
        chain = c3;
    }
    // The remaining zero to three blocks: of six blocks, the loop above takes four and this one
    // two.
    for (; i < _blocks; ++i) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_input + 16 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(_output + 16 * i),
                         _mm_xor_si128(decryptBlock(block, keys, _rounds), chain));
        chain = block;
    }
}

KELVANE_SHA_TARGET void sha1Compress(uint32_t _state[5], const uint8_t* _blocks, std::size_t _count)
{
    // The instructions keep a in the highest lane and take message words highest lane first.
    const __m128i bigEndian = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    // 0x1B reverses the order of the four words, putting a in the highest lane; the same shuffle
    // undoes it at the end.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(_state)), 0x1B);
    __m128i e = _mm_set_epi32(int(_state[4]), 0, 0, 0);
    for (std::size_t block = 0; block < _count; ++block, _blocks += 64) {
        const __m128i abcdBefore = abcd;
        const __m128i eBefore = e;
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(_blocks + 16 * i)), bigEndian);
        __m128i previous = abcd;
        // Twenty groups of four rounds, five of each round function.
        fourRounds<0>(abcd, e, previous, w[0], true);
        for (int group = 1; group < 4; ++group)
            fourRounds<0>(abcd, e, previous, w[group], false);
        // Group 4 is rounds 16 to 19: still the first round function, but the first group whose
        // words come from the schedule and not straight from the block.
        fourRounds<0>(abcd, e, previous, nextWords(w, 4), false);
        for (int group = 5; group < 10; ++group)
            fourRounds<1>(abcd, e, previous, nextWords(w, group), false);
        for (int group = 10; group < 15; ++group)
            fourRounds<2>(abcd, e, previous, nextWords(w, group), false);
        for (int group = 15; group < 20; ++group)
            fourRounds<3>(abcd, e, previous, nextWords(w, group), false);
        // Derives the last e from the state before the final group and adds the e from before the
        // block, matching the addition for the other four words on the next line.
        e = _mm_sha1nexte_epu32(previous, eBefore);
        abcd = _mm_add_epi32(abcd, abcdBefore);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(_state), _mm_shuffle_epi32(abcd, 0x1B));
    _state[4] = uint32_t(_mm_extract_epi32(e, 3));
}

#undef KELVANE_AES_TARGET
#undef KELVANE_SHA_TARGET

#else

bool hasAes()
{
    return false;
}

bool hasSha1()
{
    return false;
}

// These exist so that callers link on other platforms. They write neither output nor state, which
// is why the checks above answer false.
void aesEncryptCbc(const uint8_t*, int, const uint8_t*, uint8_t*, std::size_t) {}
void aesDecryptCbc(const uint8_t*, int, const uint8_t*, uint8_t*, std::size_t) {}
void sha1Compress(uint32_t[5], const uint8_t*, std::size_t) {}

#endif

} // namespace util::cryptoInstructions
