/*
 * Exercises opening addresses and files, starting programs, finding scheme handlers and percent
 * encoding. The opening cases create an OpenerRecord first, call the function under test with a
 * callback, and compare the lines the opener received with the exact addresses expected. Each of
 * them then waits on the main run loop for its callbacks before its locals go away. The remaining
 * cases check return values directly, on private temporary folders or plain strings.
 */
#include "platform/services/SystemActions.h"

#include "platform/services/PercentEncoding.h"
#include "platform/services/ProcessLauncher.h"
#include "platform/services/tests/OpenerRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace Kelvane::Platform {
namespace {

using Testing::OpenerRecord;

// Counts the openers that have exited: a case waits for its own, whose exits are posted to the
// main run loop and would otherwise land in a later case.
struct Exits {
    // The callback holds a pointer to this object, so the object has to outlive every opener
    // started with it.
    std::function<void(int)> Counter()
    {
        return [this](int) { ++count; };
    }
    // The count must match exactly: with _started 3, a fourth exit seen before the check would
    // make it fail.
    bool AllOf(int _started)
    {
        return OpenerRecord::DrainUntil([&] { return count == _started; });
    }
    int count = 0;
};

TEST(OpenUrlTest, WebAndMailAddressesGoToTheOpenerAsOneArgument)
{
    OpenerRecord record;
    Exits exits;
    // A shell would split at the semicolon and expand $(x); the address arriving unchanged shows
    // that it travels as plain text.
    EXPECT_TRUE(OpenUrl("https://example.org/help?a=1;b=$(x)", exits.Counter()));
    // The scheme is matched whatever its case, and the address is handed over as written, not
    // lowered.
    EXPECT_TRUE(OpenUrl("HTTP://example.org", exits.Counter()));
    EXPECT_TRUE(OpenUrl("mailto:a@b.c?subject=Hi%20there", exits.Counter()));
    // The three openers run side by side: their lines may come in any order.
    std::vector<std::string> lines = record.Lines(3);
    std::sort(lines.begin(), lines.end());
    // Capital H sorts before the small letters, so the HTTP address comes first in the expected
    // list.
    EXPECT_EQ(lines, (std::vector<std::string>{"HTTP://example.org", "https://example.org/help?a=1;b=$(x)",
                                               "mailto:a@b.c?subject=Hi%20there"}));
    EXPECT_TRUE(exits.AllOf(3));
}

TEST(OpenUrlTest, OtherSchemesAndControlCharactersAreRefused)
{
    OpenerRecord record;
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "http://", "", "-https://x",
                                "https://example.org/\nopen URL: forged", "mailto:a@b.c\r\nBcc: x"})
        EXPECT_FALSE(OpenUrl(refused)) << refused;
    Exits exits;
    // One good address after the refused ones: the record must hold it alone, which also proves
    // that no refused address reached the opener.
    EXPECT_TRUE(OpenUrl("https://example.org/last", exits.Counter()));
    EXPECT_EQ(record.Lines(), (std::vector<std::string>{"https://example.org/last"}));
    EXPECT_TRUE(exits.AllOf(1));
}

TEST(OpenUrlTest, TheOpenersExitCodeArrivesOnTheRunLoop)
{
    OpenerRecord record(3);
    // Stands for "not called yet"; a normal exit status is never negative, so it cannot be
    // mistaken for one.
    int code = -100;
    // ASSERT ends the case here on failure, since waiting for the exit of an opener that never
    // started would be pointless.
    ASSERT_TRUE(OpenUrl("https://example.org", [&](int _code) { code = _code; }));
    EXPECT_TRUE(OpenerRecord::DrainUntil([&] { return code != -100; }));
    EXPECT_EQ(code, 3);
}

TEST(StartProgramTest, AMissingProgramIsNotStarted)
{
    bool called = false;
    EXPECT_FALSE(StartProgram({"/nonexistent/opener"}, [&](int) { called = true; }));
    EXPECT_FALSE(StartProgram({}));
    // Runs whatever was posted to the loop, so that a callback wrongly queued for the failed start
    // would show in the flag.
    RunLoop::Main().Drain();
    EXPECT_FALSE(called);
}

TEST(OpenFileTest, AnExistingFileIsOpenedAsAnEscapedFileAddress)
{
    OpenerRecord record;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("open-file-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The space and the # need escaping in an address: they become %20 and %23, and a bare # would
    // begin a fragment.
    const std::filesystem::path file = folder / "share me #1.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is opened.
    std::ofstream(file) << "x";
    Exits exits;
    EXPECT_TRUE(OpenFile(file.string(), exits.Counter()));
    // A relative path, a missing file and a folder are each refused, and the single recorded line
    // below confirms that none was passed on.
    EXPECT_FALSE(OpenFile("relative.txt"));
    EXPECT_FALSE(OpenFile("/nonexistent/file.png"));
    EXPECT_FALSE(OpenFile(folder.string()));
    EXPECT_EQ(record.Lines(),
              (std::vector<std::string>{"file://" + PercentEscape(folder.string(), "/") + "/share%20me%20%231.txt"}));
    EXPECT_TRUE(exits.AllOf(1));
    std::filesystem::remove_all(folder);
}

TEST(SchemeHandlerTest, SchemesTheDesktopKnowsHaveAHandler)
{
    // Private desktop folders with one application, the default for "kelvanetest" addresses.
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("xdg-" + std::to_string(getpid()));
    std::filesystem::create_directories(data / "applications");
    std::ofstream(data / "applications" / "kelvanetest.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test\nExec=true %u\nMimeType=x-scheme-handler/kelvanetest;\n";
    std::ofstream(data / "mimeapps.list") << "[Default Applications]\nx-scheme-handler/kelvanetest=kelvanetest.desktop\n";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", data.c_str(), 1);
    // The data and configuration variables all name the private folder, so the entry written above
    // is found whatever the machine has installed.
    EXPECT_TRUE(HasSchemeHandler("kelvanetest"));
    EXPECT_FALSE(HasSchemeHandler("kelvanemissing"));
    EXPECT_FALSE(HasSchemeHandler(""));
    std::filesystem::remove_all(data);
}

TEST(PercentEncodingTest, EscapesRoundTripAndMalformedTextIsRefused)
{
    // The slash is kept because the second argument lists it, while the two bytes of the accented
    // letter are escaped one by one.
    EXPECT_EQ(PercentEscape("a b/c&\xC3\xA9", "/"), "a%20b/c%26%C3%A9");
    EXPECT_EQ(PercentUnescape("a%20b%2fc%C3%A9"), "a b/c\xC3\xA9");
    // In turn: no digits, one digit, digits that are not hexadecimal, half of a UTF-8 character,
    // and an escaped zero byte.
    for (const char* refused : {"%", "a%2", "%zz", "%C3", "a%00b"})
        EXPECT_FALSE(PercentUnescape(refused).has_value()) << refused;
}

} // namespace
} // namespace Kelvane::Platform
