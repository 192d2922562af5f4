/*
 * Checks the conversion between bytes and code points, first one character at a time through
 * UTFConverter, then for whole strings through utf8ToUtf16 and utf16ToUtf8. The single-character
 * tests run over tables in which each row holds an encoding, an input and the expected outcome,
 * and the row's name is printed when a check fails. Rejected input matters as much as good input:
 * the byte count reported on failure tells a caller how far to move on, and the string tests show
 * the result of skipping that way.
 */
#include "tarnel/modules/lang/UTFConverter.h"

#include <gtest/gtest.h>

#include <string>

using lang::UTFConverter;

namespace {

// One decode call and its outcome. consumed is checked for failures too, while codePoint counts
// only when ok is true.
struct DecodeCase {
    const char* name;
    int32_t encoding;
    std::string bytes;
    bool ok;
    std::size_t consumed;
    char32_t codePoint;
};

// One encode call and its outcome. room is the number of output bytes offered; on failure bytes is
// empty, which means that nothing may be reported as written.
struct EncodeCase {
    const char* name;
    int32_t encoding;
    char32_t codePoint;
    std::size_t room;
    bool ok;
    std::string bytes;
};

// Builds a string from byte values, zeros included. A literal such as "\x41\x00" turned into a
// std::string would end at its first zero byte, which UTF-16 and UTF-32 text often contains.
std::string bytes(std::initializer_list<int> _values)
{
    std::string text;
    for (const int value : _values)
        text.push_back(static_cast<char>(value));
    return text;
}

} // namespace

TEST(LangUTFConverter, DecodesATableOfCases)
{
    // Failures follow a pattern. Malformed or cut UTF-8 uses up one byte, a lone UTF-16 surrogate
    // its 2-byte unit and a bad UTF-32 value its 4 bytes, while input too short for one unit,
    // empty input or an unknown encoding uses up none. The overlong C0 AF would otherwise give
    // 0x2F, a slash. For the pair D83D DE00, 0x3D shifted left by 10 is 0xF400; adding 0x200 and
    // 0x10000 gives 0x1F600.
    const DecodeCase cases[] = {
        {"utf8 ascii", UTFConverter::Utf8, "A", true, 1, U'A'},
        {"utf8 two bytes", UTFConverter::Utf8, "\xC3\xA9", true, 2, 0xE9},
        {"utf8 three bytes", UTFConverter::Utf8, "\xE2\x82\xAC", true, 3, 0x20AC},
        {"utf8 four bytes", UTFConverter::Utf8, "\xF0\x9F\x98\x80", true, 4, 0x1F600},
        {"utf8 empty", UTFConverter::Utf8, "", false, 0, 0},
        {"utf8 lone continuation", UTFConverter::Utf8, "\x80", false, 1, 0},
        {"utf8 five leading ones", UTFConverter::Utf8, "\xF8\x88\x80\x80\x80", false, 1, 0},
        {"utf8 truncated", UTFConverter::Utf8, "\xE2\x82", false, 1, 0},
        {"utf8 next byte is not a continuation", UTFConverter::Utf8, "\xC3" "A", false, 1, 0},
        {"utf8 overlong slash", UTFConverter::Utf8, "\xC0\xAF", false, 1, 0},
        {"utf8 overlong three bytes", UTFConverter::Utf8, "\xE0\x80\xAF", false, 1, 0},
        {"utf8 encoded surrogate", UTFConverter::Utf8, "\xED\xA0\x80", false, 1, 0},
        {"utf8 above the last code point", UTFConverter::Utf8, "\xF4\x90\x80\x80", false, 1, 0},
        {"single byte", UTFConverter::SingleByte, "\xE9", true, 1, 0xE9},
        {"single byte empty", UTFConverter::SingleByte, "", false, 0, 0},
        {"utf16le unit", UTFConverter::Utf16LittleEndian, bytes({0xAC, 0x20}), true, 2, 0x20AC},
        {"utf16be unit", UTFConverter::Utf16BigEndian, bytes({0x20, 0xAC}), true, 2, 0x20AC},
        {"utf16 native", UTFConverter::Utf16, bytes({0x41, 0x00}), true, 2, U'A'},
        {"utf16be pair", UTFConverter::Utf16BigEndian, bytes({0xD8, 0x3D, 0xDE, 0x00}), true, 4, 0x1F600},
        {"utf16le pair", UTFConverter::Utf16LittleEndian, bytes({0x3D, 0xD8, 0x00, 0xDE}), true, 4, 0x1F600},
        {"utf16 one byte", UTFConverter::Utf16LittleEndian, "A", false, 0, 0},
        {"utf16 high surrogate cut short", UTFConverter::Utf16BigEndian, bytes({0xD8, 0x3D, 0xDE}), false, 2, 0},
        {"utf16 high surrogate before a letter", UTFConverter::Utf16BigEndian, bytes({0xD8, 0x3D, 0x00, 0x41}), false, 2,
         0},
        {"utf16 lone low surrogate", UTFConverter::Utf16BigEndian, bytes({0xDE, 0x00, 0x00, 0x41}), false, 2, 0},
        {"utf32be", UTFConverter::Utf32BigEndian, bytes({0x00, 0x01, 0xF6, 0x00}), true, 4, 0x1F600},
        {"utf32le", UTFConverter::Utf32LittleEndian, bytes({0x00, 0xF6, 0x01, 0x00}), true, 4, 0x1F600},
        {"utf32 short", UTFConverter::Utf32LittleEndian, bytes({0x00, 0xF6, 0x01}), false, 0, 0},
        {"utf32 surrogate", UTFConverter::Utf32BigEndian, bytes({0x00, 0x00, 0xD8, 0x00}), false, 4, 0},
        {"unknown encoding", 9, "A", false, 0, 0},
    };
    for (const DecodeCase& c : cases) {
        const UTFConverter converter(c.encoding);
        // A value that no row expects, so a decode that fails without setting consumed is noticed.
        std::size_t consumed = 99;
        char32_t codePoint = 0;
        const char* first = c.bytes.data();
        // The end comes from the string's size, not from a zero byte, so rows with embedded zeros
        // are passed whole.
        EXPECT_EQ(converter.decode(first, first + c.bytes.size(), consumed, codePoint), c.ok) << c.name;
        EXPECT_EQ(consumed, c.consumed) << c.name;
        if (c.ok) {
            EXPECT_EQ(codePoint, c.codePoint) << c.name;
        }
    }
}

TEST(LangUTFConverter, EncodesATableOfCases)
{
    // Too little room fails as a whole instead of writing a part: 0x20AC needs three UTF-8 bytes,
    // so room for 2 yields nothing. SingleByte is not symmetric, since decoding accepts 0xE9 but
    // encoding refuses it. For 0x10FFFF, taking off 0x10000 leaves 0xFFFFF, whose two halves of
    // ten bits are both 0x3FF, which gives DBFF DFFF.
    const EncodeCase cases[] = {
        {"utf8 ascii", UTFConverter::Utf8, U'A', 4, true, "A"},
        {"utf8 two bytes", UTFConverter::Utf8, 0xE9, 4, true, "\xC3\xA9"},
        {"utf8 three bytes", UTFConverter::Utf8, 0x20AC, 4, true, "\xE2\x82\xAC"},
        {"utf8 four bytes", UTFConverter::Utf8, 0x1F600, 4, true, "\xF0\x9F\x98\x80"},
        {"utf8 no room", UTFConverter::Utf8, 0x20AC, 2, false, ""},
        {"utf8 surrogate", UTFConverter::Utf8, 0xD800, 4, false, ""},
        {"utf8 above the last code point", UTFConverter::Utf8, 0x110000, 4, false, ""},
        {"single byte ascii", UTFConverter::SingleByte, U'z', 1, true, "z"},
        {"single byte not ascii", UTFConverter::SingleByte, 0xE9, 1, false, ""},
        {"utf16be unit", UTFConverter::Utf16BigEndian, 0x20AC, 2, true, bytes({0x20, 0xAC})},
        {"utf16le pair", UTFConverter::Utf16LittleEndian, 0x1F600, 4, true, bytes({0x3D, 0xD8, 0x00, 0xDE})},
        {"utf16be pair", UTFConverter::Utf16BigEndian, 0x10FFFF, 4, true, bytes({0xDB, 0xFF, 0xDF, 0xFF})},
        {"utf16 pair without room", UTFConverter::Utf16BigEndian, 0x1F600, 3, false, ""},
        {"utf16 lone surrogate", UTFConverter::Utf16BigEndian, 0xDC00, 2, false, ""},
        {"utf32be", UTFConverter::Utf32BigEndian, 0x1F600, 4, true, bytes({0x00, 0x01, 0xF6, 0x00})},
        {"utf32le", UTFConverter::Utf32LittleEndian, 0x1F600, 4, true, bytes({0x00, 0xF6, 0x01, 0x00})},
        {"utf32 no room", UTFConverter::Utf32LittleEndian, U'A', 3, false, ""},
        {"unknown encoding", 0, U'A', 4, false, ""},
    };
    for (const EncodeCase& c : cases) {
        const UTFConverter converter(c.encoding);
        // Larger than the room of any row, so the limit under test is the end pointer passed to
        // encode and not the end of the array.
        char buffer[8] = {};
        std::size_t written = 99;
        EXPECT_EQ(converter.encode(buffer, buffer + c.room, written, c.codePoint), c.ok) << c.name;
        // encode has to set written even when it fails, because the string is built from that many
        // bytes.
        EXPECT_EQ(std::string(buffer, written), c.bytes) << c.name;
    }
}

TEST(LangUTFConverter, NativeByteOrderMapsToTheExplicitOne)
{
    // The native names are resolved when the converter is built, so getEncoding reports an
    // explicit byte order. The expected values are those of a little-endian machine.
    EXPECT_EQ(UTFConverter(UTFConverter::Utf16).getEncoding(), UTFConverter::Utf16LittleEndian);
    EXPECT_EQ(UTFConverter(UTFConverter::Utf32).getEncoding(), UTFConverter::Utf32LittleEndian);
    // Encodings are plain integers, and the number 4 has to go on meaning big-endian UTF-16.
    EXPECT_EQ(UTFConverter(4).getEncoding(), UTFConverter::Utf16BigEndian);
}

TEST(LangUTFConverter, Utf8ToUtf16DropsInvalidBytesOneAtATime)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string units;
    };
    // Each failed decode drops one byte and tries again at the next. In E2 82 41 the E2 goes as a
    // cut sequence, then 82 as a lone continuation, and the letter A survives. Literals are split,
    // as in "\x80" "b", because a hex escape would swallow a following letter that is also a hex
    // digit.
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "Hi", u"Hi"},
        {"accent and euro", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"astral becomes a pair", "\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}},
        {"lone continuation dropped", "a\x80" "b", u"ab"},
        {"cut sequence keeps the next letter", "\xE2\x82" "A", u"A"},
        {"overlong dropped", "<\xC0\xAF>", u"<>"},
        {"encoded surrogate dropped", "x\xED\xA0\x80y", u"xy"},
        {"truncated at the end", "ok\xF0\x9F", u"ok"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lang::utf8ToUtf16(c.utf8), c.units) << c.name;
}

TEST(Utf16ToUtf8, PairsJoinAndLoneSurrogatesDrop)
{
    EXPECT_EQ(lang::utf16ToUtf8(u"Hi \u00E9\u20AC"), "Hi \xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(lang::utf16ToUtf8(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    // The high surrogate is followed by b, not by a low one, so only that unit is dropped and b is
    // still read; the low surrogate at the end has no partner and goes too.
    EXPECT_EQ(lang::utf16ToUtf8(std::u16string{u'a', 0xD83D, u'b', 0xDE00}), "ab");
    EXPECT_EQ(lang::utf16ToUtf8(u""), "");
}
