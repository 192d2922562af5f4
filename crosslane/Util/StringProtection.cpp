/*
 * Two reversible encodings, each with an XOR check. The number form packs a padded string into
 * 32-bit words, writes each through AppendGroup and ends with the XOR of the words; its decoder
 * reads the groups back with ReadGroup and hands out the bytes only when that XOR agrees. The
 * buffer form XORs the caller's bytes in place with a repeating key and takes its check over the
 * encoded bytes, so the two directions run the same two steps in opposite order.
 */
#include "crosslane/Util/StringProtection.h"

#include "engine/Core/Assert.h"

#include <cstdio>

namespace Kelvane::Crosslane_Legacy {

namespace {

constexpr const char* kStringProtectionSource = "crosslane/Util/StringProtection";
// The largest 32-bit value, 4294967295, has ten digits, so every word fits its group.
constexpr size_t kGroupLength = 10;

void AppendGroup(std::string& _text, uint32_t _word)
{
    // The extra character holds the terminating zero that snprintf writes; it is not appended.
    char group[kGroupLength + 1];
    std::snprintf(group, sizeof(group), "%10u", _word);
    // The word 1 prints as nine blanks and "1" and becomes "---------1". Even 0 prints a digit, so
    // the loop stops before the end of the group.
    for (size_t i = 0; i < kGroupLength && group[i] == ' '; ++i)
        group[i] = '-';
    _text.append(group, kGroupLength);
}

// Leading blanks (the "-" fill), then decimal digits up to the group's end or the
// first other character, kept modulo 2^32; no digits read as 0.
uint32_t ReadGroup(const char* _group)
{
    size_t i = 0;
    while (i < kGroupLength && (_group[i] == '-' || _group[i] == ' '))
        ++i;
    uint32_t value = 0;
    for (; i < kGroupLength && _group[i] >= '0' && _group[i] <= '9'; ++i)
        value = value * 10 + uint32_t(_group[i] - '0');
    return value;
}

int32_t CheckOf(const char* _data, int32_t _length)
{
    // 0x80 widens to -128, so the result stays between -128 and 127. XOR ignores order: swapped
    // bytes give the same check.
    int32_t check = 0;
    for (int32_t i = 0; i < _length; ++i)
        check ^= int32_t(int8_t(_data[i]));
    return check;
}

// Byte i XOR key byte i mod key length, without a division per byte.
void XorWithKey(char* _data, int32_t _length, const char* _key, int32_t _keyLength)
{
    // With a key of three bytes k runs 0, 1, 2, 0. The wrap needs a key length of at least 1,
    // which both callers assert.
    for (int32_t i = 0, k = 0; i < _length; ++i) {
        _data[i] = char(_data[i] ^ _key[k]);
        k = k + 1 == _keyLength ? 0 : k + 1;
    }
}

} // namespace

std::string EncryptStringToU32NumbersAndCRCText(const std::string& _text)
{
    std::string padded = _text;
    // Size 5 gives 5 - 1 + 4 = 8, and size 4 also gives 8: a text of whole words still gains a
    // full word of blanks.
    const size_t finalLength = _text.size() - _text.size() % 4 + 4;
    padded.resize(finalLength, ' ');
    KELVANE_ASSERT(padded.size() == finalLength, kStringProtectionSource);

    const size_t words = finalLength / 4;
    std::string result;
    result.reserve(words * kGroupLength + kGroupLength);
    uint32_t check = 0;
    for (size_t w = 0; w < words; ++w) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(padded.data() + w * 4);
        // Shifting unsigned bytes keeps the word the same on any host byte order and keeps bytes
        // from 0x80 from spreading their sign.
        const uint32_t word = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16
            | uint32_t(bytes[3]) << 24;
        AppendGroup(result, word);
        check ^= word;
    }
    AppendGroup(result, check);
    KELVANE_ASSERT(result.size() == words * kGroupLength + kGroupLength, kStringProtectionSource);
    return result;
}

bool DecryptStringFromU32NumbersAndCRCText(const std::string& _numberText, std::string& _text)
{
    // At least one group must be there, or the subtraction below would wrap around.
    if (_numberText.size() < kGroupLength || _numberText.size() % kGroupLength != 0)
        return false;
    const size_t words = _numberText.size() / kGroupLength - 1;
    std::string bytes;
    bytes.reserve(words * 4);
    uint32_t check = 0;
    for (size_t w = 0; w < words; ++w) {
        const uint32_t word = ReadGroup(_numberText.data() + w * kGroupLength);
        check ^= word;
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(char((word >> shift) & 0xFF));
    }
    if (check != ReadGroup(_numberText.data() + words * kGroupLength))
        return false;
    // Reached only after the check agrees, which is what leaves _text alone on failure.
    _text = std::move(bytes);
    return true;
}

bool EncryptStringWithXORAndGetCRC(char* _data, int32_t _length, int32_t& _check, const char* _key,
                                   int32_t _keyLength)
{
    KELVANE_ASSERT(_data != nullptr, kStringProtectionSource);
    KELVANE_ASSERT(_key != nullptr, kStringProtectionSource);
    KELVANE_ASSERT(_length > 0, kStringProtectionSource);
    KELVANE_ASSERT(_keyLength > 0, kStringProtectionSource);
    XorWithKey(_data, _length, _key, _keyLength);
    // Taken after the XOR, so that the decoder can compute it from the bytes it receives.
    _check = CheckOf(_data, _length);
    return true;
}

bool DenryptStringWithXORAndCheckCRC(char* _data, int32_t _length, int32_t _expectedCheck, const char* _key,
                                     int32_t _keyLength)
{
    KELVANE_ASSERT(_data != nullptr, kStringProtectionSource);
    KELVANE_ASSERT(_key != nullptr, kStringProtectionSource);
    KELVANE_ASSERT(_length > 0, kStringProtectionSource);
    KELVANE_ASSERT(_keyLength > 0, kStringProtectionSource);
    // Must come before XorWithKey, which overwrites the encoded bytes the check covers.
    const int32_t check = CheckOf(_data, _length);
    XorWithKey(_data, _length, _key, _keyLength);
    return check == _expectedCheck;
}

} // namespace Kelvane::Crosslane_Legacy
