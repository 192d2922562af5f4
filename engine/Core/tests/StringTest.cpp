/*
 * Checks String: where its text is stored, how it counts and decodes UTF-8, and how it edits,
 * searches, compares and splits. Lengths come in two units, bytes from NumBytes and code points
 * from NumChars, and indexes and ranges are in code points. Bytes and IsInside look at the raw
 * text and its address, while SplitAt and Lines turn split results into standard vectors so that
 * they can be compared in one step.
 */
#include "engine/Collections/Array.h"
#include "engine/Collections/ObjectArray.h"
#include "engine/Core/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kelvane::Engine;

namespace {
// Tells inline storage from heap storage by checking whether the text's address falls within the
// bytes of the String object itself.
bool IsInside(const String& _string)
{
    const auto* object = reinterpret_cast<const char*>(&_string);
    return _string.CStr() >= object && _string.CStr() < object + sizeof(String);
}

// Takes the length from NumBytes, so a wrong stored length shows up as well as wrong bytes.
std::string Bytes(const String& _string) { return std::string(_string.CStr(), _string.NumBytes()); }
} // namespace

TEST(StringConstruction, EmptyFormsPointAtAnEmptyText)
{
    const String a;
    const String b(nullptr);
    for (const String* s : {&a, &b, &String::Empty}) {
        EXPECT_EQ(s->NumBytes(), 0u);
        EXPECT_EQ(s->NumChars(), 0);
        ASSERT_NE(s->CStr(), nullptr);
        EXPECT_STREQ(s->CStr(), "");
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_TRUE(IsInside(*s));
    }
}

TEST(StringStorage, InlineUpTo43BytesThenHeapWithExactGrowth)
{
    const std::string text43(43, 'a');
    String inlineText(text43.c_str());
    EXPECT_TRUE(IsInside(inlineText));
    // 43 bytes and the terminator fill the 44 inline bytes exactly.
    EXPECT_EQ(inlineText.GetCapacity(), 44u);
    String copy43(inlineText);
    EXPECT_TRUE(IsInside(copy43));

    String fromText((text43 + "b").c_str());
    const String copy44(fromText);
    EXPECT_FALSE(IsInside(copy44));
    // Capacity depends on the path taken: copying this 44-byte text gives 60, whereas growing to
    // the same length with += gives 45 below.
    EXPECT_EQ(copy44.GetCapacity(), 60u);
    EXPECT_EQ(Bytes(copy44), text43 + "b");

    String grown(text43.c_str());
    grown += "x";
    EXPECT_FALSE(IsInside(grown));
    // 44 bytes plus the terminator. The next append needs 46 and doubles 45 to 90; the one after
    // needs 45 + 50 + 1 = 96 and doubles 90 to 180.
    EXPECT_EQ(grown.GetCapacity(), 45u);
    grown += "y";
    EXPECT_EQ(grown.GetCapacity(), 90u);
    grown += std::string(50, 'z').c_str();
    EXPECT_EQ(grown.GetCapacity(), 180u);
    EXPECT_EQ(grown.NumBytes(), 95u);

    String appended(text43.c_str());
    appended.AppendChar('x');
    // 50 equals the 43 bytes, six for the longest encoding of a character and one for the
    // terminator, although x takes a single byte.
    EXPECT_EQ(appended.GetCapacity(), 50u);

    // Once on the heap, assigning a short text keeps the heap block.
    grown = "short";
    EXPECT_FALSE(IsInside(grown));
    EXPECT_EQ(grown, "short");
}

TEST(StringAssignment, CopiesBytesLengthAndCount)
{
    String a("h\xC3\xA9llo");
    EXPECT_EQ(a.NumChars(), 5);
    String b;
    b = a;
    EXPECT_EQ(b, a);
    EXPECT_EQ(b.NumChars(), 5);
    const String& itself = b; // self-assignment as code meets it, through a reference
    b = itself;
    EXPECT_EQ(Bytes(b), "h\xC3\xA9llo");
    // Offset 3 skips h and the two bytes of é. Source and destination overlap, so the assignment
    // must not clear or overwrite the text before it has been read.
    b = b.CStr() + 3; // a text inside the string itself
    EXPECT_EQ(Bytes(b), "llo");
    b = static_cast<const char*>(nullptr);
    EXPECT_TRUE(b.IsEmpty());
}

TEST(StringCodePoints, CountsAndIndexesMultiByteText)
{
    // a, é (2 bytes), € (3 bytes), 𝄞 U+1D11E (4 bytes), z
    const String text("a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9Ez");
    EXPECT_EQ(text.NumBytes(), 11u);
    EXPECT_EQ(text.NumChars(), 5);
    const uint32_t expected[] = {'a', 0xE9, 0x20AC, 0x1D11E, 'z'};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(text.CharAt(i), expected[i]) << i;
    EXPECT_EQ(text.IndexOf(0x1D11E), 3);
    EXPECT_EQ(text.IndexOf('z'), 4);
    EXPECT_EQ(text.IndexOf('q'), -1);
    EXPECT_EQ(text.IndexOf("z"), 4);
    // The result counts code points: the match is at byte 3 but is character 2.
    EXPECT_EQ(text.IndexOf("\xE2\x82\xAC"), 2);
    EXPECT_EQ(Bytes(text.Substring(3)), "\xF0\x9D\x84\x9Ez");
    EXPECT_EQ(text.Substring(3).NumChars(), 2);
    // The end index is exclusive, so characters 1, 2 and 3 are taken.
    EXPECT_EQ(Bytes(text.Substring(1, 4)), "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");
    EXPECT_FALSE(text.IsAscii());
    EXPECT_TRUE(String("plain").IsAscii());
    EXPECT_TRUE(String().IsAscii());
}

TEST(StringCodePoints, EncodesEveryLengthAndDecodesItBack)
{
    // The encoding goes past the Unicode limit of 0x10FFFF: 0x1FFFFF takes four bytes, 0x3FFFFFF
    // five and 0x7FFFFFFF six, which makes 28 bytes in all.
    const uint32_t points[] = {0x41, 0x7FF, 0x20AC, 0xFFFF, 0x10FFFF, 0x1FFFFF, 0x3FFFFFF, 0x7FFFFFFF};
    String text;
    for (uint32_t point : points)
        text.AppendChar(point);
    EXPECT_EQ(text.NumBytes(), 1u + 2 + 3 + 3 + 4 + 4 + 5 + 6);
    EXPECT_EQ(text.NumChars(), 8);
    const char* cursor = text.CStr();
    for (uint32_t point : points)
        EXPECT_EQ(String::DecodeChar(cursor), point);
    EXPECT_EQ(*cursor, 0);
    // And backwards.
    for (int i = 7; i >= 0; --i)
        EXPECT_EQ(String::DecodePrevChar(cursor, text.CStr()), points[i]);
    // DecodePrevChar moves the cursor back over one character per call, so eight calls end at the
    // start of the text.
    EXPECT_EQ(cursor, text.CStr());

    String euro;
    euro.AppendChar(0x20AC);
    EXPECT_EQ(Bytes(euro), "\xE2\x82\xAC");
    // Neither a value above 31 bits nor zero appends anything; a zero byte would otherwise end the
    // text early.
    euro.AppendChar(0x80000000u);
    euro.AppendChar(0);
    EXPECT_EQ(Bytes(euro), "\xE2\x82\xAC");
    EXPECT_EQ(euro.NumChars(), 1);
}

TEST(StringCodePoints, MalformedBytesNeverLeaveTheText)
{
    // The literal is in two parts because A is a hex digit and would be read as part of the
    // escape.
    const char stray[] = "\x80" "A";
    const char* cursor = stray;
    // A continuation byte with no lead byte yields 0xFFFF and uses up one byte, so the next call
    // reads A.
    EXPECT_EQ(String::DecodeChar(cursor), 0xFFFFu);
    EXPECT_EQ(String::DecodeChar(cursor), uint32_t('A'));

    EXPECT_EQ(String("\xC0\x80").CharAt(0), 0u); // overlong forms are taken as they are

    // Sequences cut short by the terminator, lead bytes that start nothing.
    const char* broken[] = {"\xF0\x9D", "ab\xE2", "\xFC\x80\x80", "\xFE\xFF\x80", "\xBF\xBF"};
    for (const char* bytes : broken) {
        String text(bytes);
        const int32_t chars = text.NumChars();
        EXPECT_GT(chars, 0) << bytes;
        EXPECT_LE(chars, static_cast<int32_t>(text.NumBytes()));
        // The indexes run up to three past the last character. No value is expected from these
        // calls, only that they cope with such positions.
        for (int32_t i = 0; i < chars + 3; ++i)
            text.CharAt(i);
        text.Substring(chars + 2);
        text.Substring(0, chars + 5);
        text.LastIndexOf('x');
        text.IndexOf("x", chars + 4);
        String copy(text);
        copy.RemoveLastChars(1);
        // Even in broken text, removing one character must take away at least one byte, or a loop
        // that trims to empty would not end.
        EXPECT_LT(copy.NumBytes(), text.NumBytes());
    }
}

TEST(StringEditing, RemovesCharactersAndWhitespace)
{
    String text("h\xC3\xA9llo\xE2\x82\xAC");
    // Counted in characters: the three bytes of € and the single byte of o go.
    text.RemoveLastChars(2);
    EXPECT_EQ(Bytes(text), "h\xC3\xA9ll");
    EXPECT_EQ(text.NumChars(), 4);
    // Asking for 9 characters when 4 are left empties the text.
    text.RemoveLastChars(text.NumChars() + 5);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(text.NumChars(), 0);

    String spaced(" a b\tc\n");
    spaced.RemoveWhitespace();
    EXPECT_EQ(spaced, "abc");
    EXPECT_EQ(spaced.NumChars(), 3);

    // Only ASCII letters change: the two bytes of À stay as they are while B becomes b.
    EXPECT_EQ(Bytes(String("\xC3\x80" "B").ToLower()), "\xC3\x80" "b");
    EXPECT_EQ(String("MiXeD 1").ToLower(), "mixed 1");
}

TEST(StringSubstring, TakesCodePointRanges)
{
    const String hello("h\xC3\xA9llo");
    const String middle = hello.Substring(1, 3);
    EXPECT_EQ(Bytes(middle), "\xC3\xA9l");
    EXPECT_EQ(middle.NumBytes(), 3u);
    EXPECT_EQ(middle.NumChars(), 2);
    EXPECT_TRUE(hello.Substring(2, 2).IsEmpty());
    EXPECT_EQ(hello.Substring(5), "");
    EXPECT_EQ(hello.Substring(0), hello);
}

TEST(StringSearch, FindsCharactersAndTexts)
{
    const String text("a/b/c");
    EXPECT_EQ(text.IndexOf('/'), 1);
    EXPECT_EQ(text.IndexOf('/', 2), 3);
    EXPECT_EQ(text.IndexOf('/', 4), -1);
    EXPECT_EQ(text.LastIndexOf('/'), 3);
    EXPECT_EQ(text.LastIndexOf('a'), 0);
    EXPECT_EQ(text.LastIndexOf('x'), -1);
    EXPECT_EQ(text.IndexOf("b/"), 2);
    EXPECT_EQ(text.IndexOf("/", 2), 3);
    EXPECT_EQ(text.IndexOf(""), 0);
    // An empty search text matches at the position where the search starts.
    EXPECT_EQ(text.IndexOf("", 2), 2);
    EXPECT_EQ(text.IndexOf("zz"), -1);
    EXPECT_TRUE(text.ContainsChar('c'));
    EXPECT_TRUE(text.Contains("/c"));
    EXPECT_FALSE(text.Contains("c/"));
    EXPECT_TRUE(text.Contains(""));
    EXPECT_TRUE(String().Contains(""));
    EXPECT_TRUE(text.Contains(String("b/c")));

    const String accents("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(accents.LastIndexOf(0xE9), 2);
    EXPECT_EQ(accents.IndexOf("t"), 1);
}

TEST(StringConcatenation, KeepsCountsWhenBothAreKnown)
{
    String a("\xC3\xA9");
    const String b("x\xE2\x82\xAC");
    EXPECT_EQ(a.NumChars(), 1);
    EXPECT_EQ(b.NumChars(), 2);
    a += b;
    // Both counts were asked for before the append, so a remembered count has to be brought up to
    // 1 + 2 = 3.
    EXPECT_EQ(a.NumChars(), 3);
    EXPECT_EQ(Bytes(a), "\xC3\xA9x\xE2\x82\xAC");
    EXPECT_EQ(String("ab") + "cd", "abcd");
    EXPECT_EQ("ab" + String("cd"), "abcd");
    EXPECT_EQ(String("ab") + String("cd"), "abcd");

    // Appending a string to itself, also across the move to the heap.
    String self(std::string(30, 's').c_str());
    // Doubling 30 bytes to 60 outgrows the inline storage, so the source text moves while it is
    // being appended. The next line does the same through a raw pointer into the string's own
    // buffer.
    self += self;
    self += self.CStr();
    EXPECT_EQ(Bytes(self), std::string(120, 's'));
}

TEST(StringComparison, IsByteWiseWithSignedBytes)
{
    // As a signed byte 0xC3 is -61, which sorts before 'a' at 97. Likewise "ab\x80" sorts before
    // "ab", because -128 is compared with the terminator's 0.
    EXPECT_TRUE(String("\xC3\xA9") < String("a"));
    EXPECT_FALSE(String("a") < String("\xC3\xA9"));
    EXPECT_TRUE(String("ab") < String("abc"));
    EXPECT_TRUE(String("ab\x80") < String("ab"));
    EXPECT_LT(String::Compare(String("a"), String("b")), 0);
    EXPECT_EQ(String::Compare(String("same"), String("same")), 0);
    EXPECT_TRUE(String("abc") == "abc");
    EXPECT_TRUE(String("abc") != "abd");
    EXPECT_TRUE(String("abc").Equals(String("abc")));
    EXPECT_FALSE(String("abc") == String("ab"));
    EXPECT_EQ(String::FromInt(-12), "-12");
}

namespace {
// Each piece that Split adds is a new String that the caller must delete, which happens here once
// its text is copied.
std::vector<std::string> SplitAt(const char* _text, uint32_t _separator, bool _skipEmpty)
{
    Array<String*> parts;
    parts.Add(new String("stale")); // Split clears what was there; the caller owns it
    // Kept because Split empties the array without deleting what it pointed to.
    String* stale = parts[0];
    String(_text).Split(_separator, parts, _skipEmpty);
    delete stale;
    std::vector<std::string> result;
    for (uint32_t i = 0; i < parts.GetCount(); ++i) {
        result.push_back(parts[i]->CStr());
        delete parts[i];
    }
    return result;
}

// ObjectArray holds its strings by value, so unlike in SplitAt there is nothing to delete.
std::vector<std::string> Lines(const char* _text, bool _skipEmpty)
{
    ObjectArray<String> lines;
    lines.Add(String("stale"));
    String(_text).SplitLines(lines, _skipEmpty);
    std::vector<std::string> result;
    for (uint32_t i = 0; i < lines.GetCount(); ++i)
        result.push_back(lines[i].CStr());
    return result;
}
} // namespace

TEST(StringSplit, KeepsTheLastPieceAlways)
{
    using V = std::vector<std::string>;
    // Skipping drops the empty pieces before a separator, but the piece after the last separator
    // is added even when empty.
    EXPECT_EQ(SplitAt("/a//b/", '/', true), (V{"a", "b", ""}));
    EXPECT_EQ(SplitAt("/a//b/", '/', false), (V{"", "a", "", "b", ""}));
    EXPECT_EQ(SplitAt("a,b,", ',', false), (V{"a", "b", ""}));
    EXPECT_EQ(SplitAt("", ',', true), (V{""}));
    EXPECT_EQ(SplitAt("x\xE2\x82\xACy\xE2\x82\xAC", 0x20AC, false), (V{"x", "y", ""}));
}

TEST(StringSplit, LinesBreakAtCrLfOrEither)
{
    using V = std::vector<std::string>;
    // "\r\n" counts as one break, so only the second pair yields an empty line. In the reverse
    // order, "\n\r" is two breaks with an empty line between.
    EXPECT_EQ(Lines("a\r\n\r\nb", true), (V{"a", "b"}));
    EXPECT_EQ(Lines("a\r\n\r\nb", false), (V{"a", "", "b"}));
    EXPECT_EQ(Lines("a\n\rb\n", false), (V{"a", "", "b"}));
    EXPECT_EQ(Lines("one\rtwo", false), (V{"one", "two"}));
    // Unlike Split, SplitLines adds nothing for an empty text or after a final line break.
    EXPECT_EQ(Lines("", false), V{});
    EXPECT_EQ(Lines("\n", false), (V{""}));
}
