#pragma once
#include <cstdint>
#include <string>

// Texts kept off the plain page, with a check that tells whether they came back
// unchanged. Neither form holds a secret: they catch damaged or edited files.
namespace Kelvane::Crosslane_Legacy {

// The text as groups of ten characters: each a 32-bit word of four of its bytes
// (the first byte lowest) in decimal, right-aligned and filled on the left with
// "-". The text is first padded with 1 to 4 blanks to whole words; the last group
// is the XOR of all the others. "" becomes "-538976288-538976288".
std::string EncryptStringToU32NumbersAndCRCText(const std::string& _text);

// The bytes of the words, padding blanks included, into _text when the length is
// a whole number of groups (at least one) and the last group is the XOR of the
// others; false otherwise, with _text unchanged. A group without a number reads as 0.
bool DecryptStringFromU32NumbersAndCRCText(const std::string& _numberText, std::string& _text);

// XORs byte i with key byte i mod key length and sets _check to the XOR of the
// encoded bytes, each widened as a signed 8-bit value. Always true.
bool EncryptStringWithXORAndGetCRC(char* _data, int32_t _length, int32_t& _check, const char* _key,
                                   int32_t _keyLength);

// Decodes the buffer in place (in any case) and answers whether the check of the
// encoded bytes, computed as above, equals _expectedCheck.
bool DenryptStringWithXORAndCheckCRC(char* _data, int32_t _length, int32_t _expectedCheck, const char* _key,
                                     int32_t _keyLength);

} // namespace Kelvane::Crosslane_Legacy
