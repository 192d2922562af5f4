/*
 * Checks how patterns with numbered placeholders are rendered, using tables of patterns and
 * expected texts, and how rendering fails. A bad pattern is accepted when the format is built and
 * throws only when it is rendered. An exception renders its message while it is being constructed,
 * so a bad pattern surfaces there as a FormatException instead. The last tests cover long texts
 * and output into a caller's fixed buffer.
 */
#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/lang/Format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the rendering table. The name is used only to tell which row failed.
struct RenderCase {
    const char* name;
    lang::Format format;
    const char* expected;
};

// Here the expected text is the whole message of the exception, including the position.
struct FailureCase {
    const char* name;
    lang::Format format;
    const char* expected;
};

} // namespace

TEST(LangFormat, RendersATableOfPatterns)
{
    // A placeholder holds one index digit, an optional comma and an argument pattern. So {10}
    // reads index 1 and keeps the 0 as pattern, which rounds 2.6 to 3. With {0,00.00} the value
    // 3.14159 gets two decimals, and the leading zeros do not make it 03.14. A bare number has six
    // significant digits, hence 1.23457e+06. The letters x and d clamp to their range: -1 becomes
    // 0, and 1e20 becomes ffffffff or 2147483647.
    const RenderCase cases[] = {
        {"plain text", lang::Format("no placeholders"), "no placeholders"},
        {"escaped braces need no argument", lang::Format("100\\{0\\}"), "100{0}"},
        {"escaped backslash", lang::Format("a\\\\b"), "a\\b"},
        {"trailing backslash dropped", lang::Format("end\\"), "end"},
        {"trailing brace copied", lang::Format("abc{"), "abc{"},
        {"lone closing brace copied", lang::Format("a}b"), "a}b"},
        {"texts in order", lang::Format("{1}-{0}", "a", std::string("b")), "b-a"},
        {"argument repeated", lang::Format("{0}{0}", "x"), "xx"},
        {"text with braces not scanned", lang::Format("<{0}>", "{1}{x"), "<{1}{x>"},
        {"number bare integer", lang::Format("{0}", 3), "3"},
        {"number bare fraction", lang::Format("{0}", 2.5), "2.5"},
        {"number bare large", lang::Format("{0}", 1234567), "1.23457e+06"},
        {"hexadecimal", lang::Format("{0,x}", 255), "ff"},
        {"hexadecimal upper case", lang::Format("{0,X}", 255), "FF"},
        {"hexadecimal of a negative saturates", lang::Format("{0,x}", -1), "0"},
        {"hexadecimal of a huge value saturates", lang::Format("{0,x}", 1e20), "ffffffff"},
        {"decimal truncates", lang::Format("{0,d}", 2.9), "2"},
        {"decimal of a negative", lang::Format("{0,i}", -2.9), "-2"},
        {"decimal saturates", lang::Format("{0,d}", 1e20), "2147483647"},
        {"letter ends the argument pattern", lang::Format("{0,x00.00}", 16), "10"},
        {"width and fraction", lang::Format("{0,00.00}", 3.14159), "3.14"},
        {"zero padding", lang::Format("{0,0000}", 7), "0007"},
        {"fraction only", lang::Format("{0,#.###}", 2.0), "2.000"},
        {"comma optional", lang::Format("{0.0}", 1.25), "1.2"},
        {"index takes one digit", lang::Format("{10}", 1, 2.6), "3"},
        {"index one digit with a text", lang::Format("{10}", 1, "t"), "t"},
        {"text ignores the argument pattern", lang::Format("{0,x}", "text"), "text"},
        {"boolean is a number", lang::Format("{0}", true), "1"},
        {"null text is empty", lang::Format("[{0}]", static_cast<const char*>(nullptr)), "[]"},
        {"address", lang::Format("{0}/privacyweb/index.html?token={1}&appId={2}&locale={3}", "https://h", "t", 7, "en"),
         "https://h/privacyweb/index.html?token=t&appId=7&locale=en"},
    };
    for (const RenderCase& c : cases)
        EXPECT_EQ(c.format.toString(), c.expected) << c.name;
}

TEST(LangFormat, BadPlaceholdersThrowWithThePatternAndPosition)
{
    // Positions count from zero. In {0}{1} the digit of the second placeholder is at 4, and its
    // argument is missing. In abc{} the closing brace at 4 stands where the index should be. For
    // abc{0 the position is that of the digit after which the brace was sought.
    const FailureCase cases[] = {
        {"argument missing", lang::Format("{0}{1}", "only"), "Failed to format \"{0}{1}\", invalid argument index at 4"},
        {"no arguments", lang::Format("{0}"), "Failed to format \"{0}\", invalid argument index at 1"},
        {"not a digit", lang::Format("abc{x}"), "Failed to format \"abc{x}\", digit expected at 4"},
        {"empty placeholder", lang::Format("abc{}"), "Failed to format \"abc{}\", argument index not found at 4"},
        {"unclosed", lang::Format("abc{0"), "Failed to format \"abc{0\", '}' not found after 4"},
    };
    for (const FailureCase& c : cases) {
        try {
            c.format.toString();
            // Unlike FAIL(), this does not leave the test, so the remaining rows are still
            // checked.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const lang::FormatException& exception) {
            EXPECT_EQ(std::string(exception.what()), c.expected) << c.name;
        }
    }
}

TEST(LangFormat, ExceptionFromABadPatternIsAFormatException)
{
    // The pattern needs two arguments and gets one, so the constructor throws the FormatException
    // in place of the exception asked for.
    EXPECT_THROW(lang::Exception("value {0} and {1}", 1), lang::FormatException);
    // The bad pattern is only shown, never scanned again.
    try {
        lang::Exception("{9}{");
        FAIL();
    } catch (const lang::FormatException& exception) {
        EXPECT_STREQ(exception.what(), "Failed to format \"{9}{\", invalid argument index at 1");
        // what() gives the rendered message, while the stored format keeps its placeholders
        // unfilled.
        EXPECT_EQ(exception.getFormat().getPattern(), "Failed to format \"{0}\", invalid argument index at {1}");
    }
}

TEST(LangFormat, ExceptionMessageEqualsTheRenderedFormat)
{
    const lang::Format format("lang::Signal: pthread_mutex_init: {0}", 22);
    const lang::Exception exception(format);
    EXPECT_STREQ(exception.what(), "lang::Signal: pthread_mutex_init: 22");
    EXPECT_EQ(exception.getFormat().toString(), format.toString());
    // Binding the temporary to a const reference keeps it alive to the end of the test.
    const lang::Throwable& base = lang::ThreadInterruptedException("stop {0}", "now");
    EXPECT_STREQ(base.what(), "stop now");
}

TEST(LangFormat, LongTextsGrowTheBuffer)
{
    const std::string text(2000, 'a');
    EXPECT_EQ(lang::Format("[{0}]", text).toString(), "[" + text + "]");
}

TEST(LangFormat, FormatIntoAFixedBufferReportsTheSizeNeeded)
{
    const lang::Format format("ab{0}", "cde");
    // Filled with x so that a byte left untouched can be told from a written one.
    char buffer[8] = "xxxxxxx";
    // With size 0 nothing is written, not even a terminator, and the result still exceeds the
    // size.
    EXPECT_EQ(format.format(buffer, 0), 1u);
    EXPECT_EQ(buffer[0], 'x');
    // Five characters and the terminator make 6, so a buffer of exactly 6 is enough.
    EXPECT_EQ(format.format(buffer, sizeof buffer), 6u);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(format.format(buffer, 6), 6u);
    EXPECT_STREQ(buffer, "abcde");
    // A result above the given size means the text was cut. Size 5 leaves room for four characters
    // and the terminator. The exact result is not fixed here, only that it is larger.
    EXPECT_GT(format.format(buffer, 5), 5u);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_GT(format.format(buffer, 2), 2u);
    EXPECT_STREQ(buffer, "a");
}
