/*
 * Converts text between code points and UTF-8, UTF-16, UTF-32 or single bytes. decode and encode
 * handle one code point per call, switch on the encoding and leave most of the byte work to the
 * helpers; both report the bytes used through an output argument and failure through the result.
 * After a failed decode the caller chooses how far to skip. utf8ToUtf16 and utf16ToUtf8 chain two
 * converters, passing each code point from one to the other and dropping input that does not
 * decode.
 */
#include "tarnel/modules/lang/UTFConverter.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstring>

namespace lang {

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Surrogates, 0xD800 to 0xDFFF, exist only as halves of UTF-16 pairs and are no characters of
// their own.
bool isScalarValue(char32_t _codePoint)
{
    return _codePoint < 0xD800 || (_codePoint > 0xDFFF && _codePoint <= 0x10FFFF);
}

uint8_t byteAt(const char* _at) { return static_cast<uint8_t>(*_at); }

// The bytes 0x12 0x34 read as 0x1234 in big-endian order and as 0x3412 otherwise. Going byte by
// byte also works at unaligned addresses.
uint32_t readUnit(const char* _at, int _bytes, bool _bigEndian)
{
    uint32_t unit = 0;
    for (int i = 0; i < _bytes; ++i) {
        const int shift = 8 * (_bigEndian ? _bytes - 1 - i : i);
        unit |= static_cast<uint32_t>(byteAt(_at + i)) << shift;
    }
    return unit;
}

void writeUnit(char* _at, uint32_t _unit, int _bytes, bool _bigEndian)
{
    for (int i = 0; i < _bytes; ++i) {
        const int shift = 8 * (_bigEndian ? _bytes - 1 - i : i);
        _at[i] = static_cast<char>((_unit >> shift) & 0xFF);
    }
}

// On failure _consumed is 0 without input and 1 otherwise, and _codePoint is left as it was.
bool decodeUtf8(const char* _first, std::size_t _available, std::size_t& _consumed, char32_t& _codePoint)
{
    _consumed = 0;
    if (_available == 0)
        return false;
    _consumed = 1;
    const uint8_t lead = byteAt(_first);
    if (lead < 0x80) {
        _codePoint = lead;
        return true;
    }
    // Sequence length, payload bits of the lead byte and the smallest code point
    // that needs this length (anything below is an overlong form).
    struct Form {
        uint8_t mask;
        uint8_t bits;
        std::size_t length;
        char32_t smallest;
    };
    static constexpr Form forms[] = {{0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
    const Form* form = std::find_if(std::begin(forms), std::end(forms),
                                    [lead](const Form& _form) { return (lead & _form.mask) == _form.bits; });
    if (form == std::end(forms))
        return false; // a continuation byte or five or more leading ones
    const std::size_t length = form->length;
    // Clearing the length marks leaves the payload. For E2 82 AC that is 2; the next bytes make it
    // 0x82 and then 0x20AC.
    char32_t codePoint = lead & static_cast<uint8_t>(~form->mask);
    if (_available < length)
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        const uint8_t next = byteAt(_first + i);
        // A byte that does not continue the sequence is read again on its own.
        if ((next & 0xC0) != 0x80)
            return false;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // C0 80 would give 0, below the 0x80 its length requires; ED A0 80 would give the surrogate
    // 0xD800.
    if (codePoint < form->smallest || !isScalarValue(codePoint))
        return false;
    _codePoint = codePoint;
    _consumed = length;
    return true;
}

// Assembles the bytes locally first, so a buffer that is too small is left untouched. Four bytes
// are enough because encode has already refused anything above 0x10FFFF.
bool encodeUtf8(char* _first, std::size_t _room, std::size_t& _written, char32_t _codePoint)
{
    uint8_t bytes[4];
    std::size_t length = 0;
    if (_codePoint < 0x80) {
        bytes[length++] = static_cast<uint8_t>(_codePoint);
    } else if (_codePoint < 0x800) {
        bytes[length++] = static_cast<uint8_t>(0xC0 | (_codePoint >> 6));
        bytes[length++] = static_cast<uint8_t>(0x80 | (_codePoint & 0x3F));
    } else if (_codePoint < 0x10000) {
        bytes[length++] = static_cast<uint8_t>(0xE0 | (_codePoint >> 12));
        bytes[length++] = static_cast<uint8_t>(0x80 | ((_codePoint >> 6) & 0x3F));
        bytes[length++] = static_cast<uint8_t>(0x80 | (_codePoint & 0x3F));
    } else {
        bytes[length++] = static_cast<uint8_t>(0xF0 | (_codePoint >> 18));
        bytes[length++] = static_cast<uint8_t>(0x80 | ((_codePoint >> 12) & 0x3F));
        bytes[length++] = static_cast<uint8_t>(0x80 | ((_codePoint >> 6) & 0x3F));
        bytes[length++] = static_cast<uint8_t>(0x80 | (_codePoint & 0x3F));
    }
    if (length > _room)
        return false;
    std::memcpy(_first, bytes, length);
    _written = length;
    return true;
}

bool decodeUtf16(const char* _first, std::size_t _available, bool _bigEndian, std::size_t& _consumed,
                 char32_t& _codePoint)
{
    // A lone last byte is no unit, so nothing is consumed.
    if (_available < 2) {
        _consumed = 0;
        return false;
    }
    _consumed = 2;
    const uint32_t unit = readUnit(_first, 2, _bigEndian);
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return false; // a low surrogate without its high one
    if (unit < 0xD800 || unit > 0xDBFF) {
        _codePoint = unit;
        return true;
    }
    if (_available < 4)
        return false;
    const uint32_t low = readUnit(_first + 2, 2, _bigEndian);
    if (low < 0xDC00 || low > 0xDFFF)
        return false; // the high surrogate is dropped, the next unit read on its own
    // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    _codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    _consumed = 4;
    return true;
}

bool encodeUtf16(char* _first, std::size_t _room, bool _bigEndian, std::size_t& _written, char32_t _codePoint)
{
    if (_codePoint < 0x10000) {
        if (_room < 2)
            return false;
        writeUnit(_first, _codePoint, 2, _bigEndian);
        _written = 2;
        return true;
    }
    if (_room < 4)
        return false;
    // 0xD7C0 is 0xD800 less 0x40, which takes the 0x10000 off after the shift: 0x1F600 gives 0x7D
    // + 0xD7C0 = 0xD83D, and 0xDE00 as the low half.
    writeUnit(_first, (_codePoint >> 10) + 0xD7C0, 2, _bigEndian);
    writeUnit(_first + 2, 0xDC00 + (_codePoint & 0x3FF), 2, _bigEndian);
    _written = 4;
    return true;
}

} // namespace

// The two encodings without a byte order become the machine's own, so decode and encode need only
// the explicit ones. An unknown value is kept and makes both fail.
UTFConverter::UTFConverter(int32_t _encoding) : m_encoding(_encoding)
{
    if (m_encoding == Utf16)
        m_encoding = kLittleEndian ? Utf16LittleEndian : Utf16BigEndian;
    else if (m_encoding == Utf32)
        m_encoding = kLittleEndian ? Utf32LittleEndian : Utf32BigEndian;
}

bool UTFConverter::decode(const char* _first, const char* _end, std::size_t& _consumed, char32_t& _codePoint) const
{
    // An end at or before the start counts as no bytes, rather than wrapping to a huge size.
    const std::size_t available = _end > _first ? static_cast<std::size_t>(_end - _first) : 0;
    _consumed = 0;
    switch (m_encoding) {
    case SingleByte:
        if (available == 0)
            return false;
        _consumed = 1;
        _codePoint = byteAt(_first);
        return true;
    case Utf8:
        return decodeUtf8(_first, available, _consumed, _codePoint);
    case Utf16BigEndian:
    case Utf16LittleEndian:
        return decodeUtf16(_first, available, m_encoding == Utf16BigEndian, _consumed, _codePoint);
    case Utf32BigEndian:
    case Utf32LittleEndian: {
        if (available < 4)
            return false;
        // Set before the check, so a caller can step over a whole invalid unit.
        _consumed = 4;
        const char32_t codePoint = readUnit(_first, 4, m_encoding == Utf32BigEndian);
        if (!isScalarValue(codePoint))
            return false;
        _codePoint = codePoint;
        return true;
    }
    default:
        return false;
    }
}

bool UTFConverter::encode(char* _first, char* _end, std::size_t& _written, char32_t _codePoint) const
{
    const std::size_t room = _end > _first ? static_cast<std::size_t>(_end - _first) : 0;
    _written = 0;
    // Refused here for all encodings, so the helpers never see a surrogate or a value past
    // 0x10FFFF.
    if (!isScalarValue(_codePoint))
        return false;
    switch (m_encoding) {
    case SingleByte:
        // Only ASCII is written, although decode maps each byte to the code point of the same
        // number.
        if (_codePoint >= 0x80 || room < 1)
            return false;
        *_first = static_cast<char>(_codePoint);
        _written = 1;
        return true;
    case Utf8:
        return encodeUtf8(_first, room, _written, _codePoint);
    case Utf16BigEndian:
    case Utf16LittleEndian:
        return encodeUtf16(_first, room, m_encoding == Utf16BigEndian, _written, _codePoint);
    case Utf32BigEndian:
    case Utf32LittleEndian:
        if (room < 4)
            return false;
        writeUnit(_first, _codePoint, 4, m_encoding == Utf32BigEndian);
        _written = 4;
        return true;
    default:
        return false;
    }
}

std::u16string utf8ToUtf16(std::string_view _text)
{
    const UTFConverter decoder(UTFConverter::Utf8);
    const UTFConverter encoder(UTFConverter::Utf16);
    std::u16string units;
    // Enough for the whole result: one to three UTF-8 bytes give one unit, four give two.
    units.reserve(_text.size());
    const char* at = _text.data();
    const char* end = at + _text.size();
    while (at < end) {
        std::size_t consumed = 0;
        char32_t codePoint = 0;
        if (!decoder.decode(at, end, consumed, codePoint)) {
            // Only one byte is skipped, so a valid sequence right after a broken one is still
            // found.
            ++at;
            continue;
        }
        char encoded[4];
        std::size_t written = 0;
        if (encoder.encode(encoded, encoded + sizeof encoded, written, codePoint)) {
            for (std::size_t i = 0; i < written; i += 2) {
                char16_t unit;
                // The encoder wrote in the machine's byte order, so the two bytes can be copied
                // straight into a unit.
                std::memcpy(&unit, encoded + i, sizeof unit);
                units.push_back(unit);
            }
        }
        at += consumed;
    }
    return units;
}

std::string utf16ToUtf8(std::u16string_view _units)
{
    const UTFConverter decoder(UTFConverter::Utf16);
    const UTFConverter encoder(UTFConverter::Utf8);
    std::string text;
    // A first guess, not a limit: one unit can need three bytes, and the text grows then.
    text.reserve(_units.size());
    const char* at = reinterpret_cast<const char*>(_units.data());
    const char* end = at + _units.size() * sizeof(char16_t);
    while (at < end) {
        std::size_t consumed = 0;
        char32_t codePoint = 0;
        if (!decoder.decode(at, end, consumed, codePoint)) {
            // Drops one unpaired surrogate; moving by a whole unit keeps the reads in step with
            // the units.
            at += sizeof(char16_t);
            continue;
        }
        char encoded[4];
        std::size_t written = 0;
        if (encoder.encode(encoded, encoded + sizeof encoded, written, codePoint))
            text.append(encoded, written);
        at += consumed;
    }
    return text;
}

} // namespace lang
