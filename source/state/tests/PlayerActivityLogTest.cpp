/*
 * Checks the log that keeps the player's last steps for after a crash. The constructor sets the
 * previous file aside as .last; each Log call writes its line to disk at once, and the static
 * ReadLines reads a file back without a log object. Lines sit in 64-byte slots, and the oldest
 * gives way once twenty are held.
 */
#include "source/state/PlayerActivityLog.h"

#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Engine::Testing::TempFolders;

namespace {

const char* const kPath = "cache://CrashActivityLog.log";

// The text after "<seconds>: ".
std::string TextOf(const std::string& _line)
{
    // The first separator ends the seconds; later ones belong to the text.
    const size_t colon = _line.find(": ");
    return colon == std::string::npos ? std::string() : _line.substr(colon + 2);
}

} // namespace

TEST(PlayerActivityLog, KeepsThePreviousRunAndTheNewestTwentyLinesOnDiskAsTheyAreWritten)
{
    TempFolders folders;
    TempFolders::Put(folders.Caches() / "CrashActivityLog.log", "the previous run");
    PlayerActivityLog log(kPath);
    EXPECT_EQ(TempFolders::Get(folders.Caches() / "CrashActivityLog.log.last"), "the previous run");
    EXPECT_TRUE(PlayerActivityLog::ReadLines(kPath).empty());

    for (int i = 0; i < 25; ++i) {
        log.Log(("step " + std::to_string(i)).c_str());
        // On disk before the next line: a crash now keeps it.
        const std::vector<std::string> lines = PlayerActivityLog::ReadLines(kPath);
        ASSERT_EQ(lines.size(), size_t(std::min(i + 1, 20)));
        EXPECT_EQ(TextOf(lines.back()), "step " + std::to_string(i));
    }
    const std::vector<std::string> lines = PlayerActivityLog::ReadLines(kPath);
    // Steps 0 to 24 are 25 lines; the newest twenty begin at 25 - 20 = 5.
    EXPECT_EQ(TextOf(lines.front()), "step 5");
    EXPECT_EQ(lines, log.GetLines());
    EXPECT_EQ(lines.front().substr(0, 3), "0: ");
}

TEST(PlayerActivityLog, LongLinesAreCutWithinTheirSlotAtACharacterBoundary)
{
    TempFolders folders;
    PlayerActivityLog log(kPath);
    // "0: " and 59 ASCII letters leave one byte of the 63: the two-byte "é" must not be split.
    log.Log((std::string(59, 'a') + "\xC3\xA9" + std::string(20, 'b')).c_str());
    log.Log("next");
    const std::vector<std::string> lines = PlayerActivityLog::ReadLines(kPath);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0: " + std::string(59, 'a'));
    EXPECT_EQ(TextOf(lines[1]), "next");
    // Two lines and one more slot: 3 * 64 = 192 bytes, so slots not yet written take no space.
    EXPECT_EQ(std::filesystem::file_size(folders.Caches() / "CrashActivityLog.log"), 3 * 64u);
}

TEST(PlayerActivityLog, OtherFilesReadAsNoLines)
{
    TempFolders folders;
    EXPECT_TRUE(PlayerActivityLog::ReadLines(kPath).empty());
    // Neither an empty file, a bare header-like line nor 200 bytes of other text may be taken for
    // a log.
    for (const std::string& text : {std::string(), std::string("CrashActivityLog 20x64 next 99"), std::string(200, 'x')}) {
        TempFolders::Put(folders.Caches() / "CrashActivityLog.log", text);
        EXPECT_TRUE(PlayerActivityLog::ReadLines(kPath).empty()) << text;
    }
}
