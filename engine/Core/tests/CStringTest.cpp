/*
 * Checks the C-string comparison, copy and search routines on literal inputs. One table of
 * expected signs drives both StrCompare and StrEqual, so the two must agree, while the copy tests
 * compare whole buffers with the memory routines to see bytes past a terminator.
 */
#include "engine/Core/CString.h"
#include "engine/Core/Memory.h"

#include <gtest/gtest.h>

using namespace Kelvane::Engine;

TEST(StrCompare, TakesBytesAsSigned)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"", "", 0},
        {"abc", "abc", 0},
        {"abc", "abd", -1},
        {"b", "a", 1},
        {"\xC3\xA9", "a", -1},     // 0xC3 is negative: before every ASCII byte
        {"a", "\xC3\xA9", 1},
        {"ab", "abc", -1},         // a beginning is less when the longer one goes on in ASCII
        {"ab", "ab\x80", 1},       // ...and greater when it goes on with a byte from 0x80
        {"\xFF", "\x80", 1},
    };
    for (const Case& c : cases) {
        const int result = StrCompare(c.a, c.b);
        // Just the sign counts here: a difference such as -2 becomes 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(StrEqual(c.a, c.b), c.sign == 0);
    }
    EXPECT_EQ(StrCompare("a", "c"), 'a' - 'c');
    // Read as signed, 0xC3 is 195 - 256 = -61, so the result is -61 - 97 = -158.
    EXPECT_EQ(StrCompare("\xC3", "a"), -61 - 'a');
}

TEST(StrNCompare, StopsAfterTheCount)
{
    EXPECT_EQ(StrNCompare("abcX", "abcY", 3), 0);
    EXPECT_LT(StrNCompare("abcX", "abcY", 4), 0);
    EXPECT_EQ(StrNCompare("ab", "ab", 10), 0);
    EXPECT_GT(StrNCompare("a\x01", "a\xE0", 2), 0);
}

TEST(StrNCopy, PadsWithZerosAndAddsNoTerminatorWhenFull)
{
    char buffer[6];
    // The 'z' fill shows which bytes the copy wrote: with a count of 5, the sixth must stay 'z'.
    MemSet(buffer, 'z', sizeof buffer);
    StrNCopy(buffer, "ab", 5);
    EXPECT_EQ(MemCompare(buffer, "ab\0\0\0z", 6), 0);
    MemSet(buffer, 'z', sizeof buffer);
    StrNCopy(buffer, "abcdef", 3);
    EXPECT_EQ(MemCompare(buffer, "abczzz", 6), 0);
    EXPECT_TRUE(MemEqual(StrCopy(buffer, "xy"), "xy", 3));
    EXPECT_EQ(StrLength(buffer), 2u);
}

TEST(StrFind, FindsTheFirstOccurrence)
{
    const char* text = "abcabc";
    EXPECT_EQ(StrFind(text, "bc"), text + 1);
    EXPECT_EQ(StrFind(text, ""), text);
    EXPECT_EQ(StrFind(text, "cd"), nullptr);
    EXPECT_EQ(StrFind("", "a"), nullptr);
}
