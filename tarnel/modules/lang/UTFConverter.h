#pragma once
#include "tarnel/modules/lang/Object.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lang {

// Turns bytes into code points and back, one character at a time. Converters
// never throw: they report failure by their result.
class Converter : public Object {
public:
    // Reads one character from the start of [_first, _end). _consumed is always set;
    // a failure with _consumed 0 means the range was too short to tell.
    virtual bool decode(const char* _first, const char* _end, std::size_t& _consumed,
                        char32_t& _codePoint) const = 0;
    // Writes one character at the start of [_first, _end); a failure writes nothing
    // and sets _written to 0.
    virtual bool encode(char* _first, char* _end, std::size_t& _written, char32_t _codePoint) const = 0;
};

// UTF-8, UTF-16 and UTF-32 in either byte order, and one byte per character.
// Only Unicode scalar values pass: overlong and malformed UTF-8, unpaired
// surrogates and code points above U+10FFFF fail in both directions.
class UTFConverter : public Converter {
public:
    enum Encoding : int32_t {
        SingleByte = 1,
        Utf8 = 2,
        Utf16 = 3, // the platform's byte order
        Utf16BigEndian = 4,
        Utf16LittleEndian = 5,
        Utf32 = 6, // the platform's byte order
        Utf32BigEndian = 7,
        Utf32LittleEndian = 8,
    };

    // Any other number makes a converter whose operations always fail.
    explicit UTFConverter(int32_t _encoding);

    bool decode(const char* _first, const char* _end, std::size_t& _consumed,
                char32_t& _codePoint) const override;
    bool encode(char* _first, char* _end, std::size_t& _written, char32_t _codePoint) const override;

    int32_t getEncoding() const { return m_encoding; }

private:
    int32_t m_encoding;
};

// UTF-16 code units in the platform's byte order; invalid input bytes are dropped
// one at a time.
std::u16string utf8ToUtf16(std::string_view _text);
// UTF-8 of UTF-16 code units; unpaired surrogates are dropped.
std::string utf16ToUtf8(std::u16string_view _units);

} // namespace lang
