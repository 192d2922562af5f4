// Runs the game headless, as ./run --headless does, in folders of its own.
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/state/PlayerActivityLog.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

using namespace Kelvane;
using Engine::Testing::TempFolders;

TEST(GameStart, AHeadlessRunStartsThroughTheApplicationObjectAndSavesOnTheWayOut)
{
    TempFolders folders;
    const std::filesystem::path shot = folders.Root() / "shot.png";
    // The saves and the log are what count here: one frame in 30 is drawn.
    const std::string command = "KELVANE_DOCUMENTS_DIR=\"" + folders.Documents().string() + "\" KELVANE_CACHES_DIR=\""
        + folders.Caches().string() + "\" \"" KELVANE_GAME "\" --headless --draw-every 30 --frames 120 --screenshot \""
        + shot.string() + "\" > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(std::filesystem::exists(folders.Documents() / "localplayer.enc"));
    EXPECT_TRUE(std::filesystem::exists(folders.Documents() / "localsettings.enc"));

    const std::vector<std::string> lines = Fizzgrove::PlayerActivityLog::ReadLines(Fizzgrove::PlayerActivityLog::kDefaultPath);
    // Start-up ends on the sign-in entry, then the HUD logs each screen it shows; the store's
    // answer comes on its own time, among them (the in-process start-up trace checks the steps' order).
    const auto entry = std::find_if(lines.begin(), lines.end(), [](const std::string& _line) {
        return _line.find(": Startup: first screen: sign-in") != std::string::npos;
    });
    ASSERT_NE(entry, lines.end());
    std::vector<std::string> after;
    std::copy_if(entry + 1, lines.end(), std::back_inserter(after),
                 [](const std::string& _line) { return _line.find(": Startup: store ready") == std::string::npos; });
    ASSERT_FALSE(after.empty());
    EXPECT_NE(after[0].find(": Screen: LandingScreen"), std::string::npos) << after[0];
    for (const std::string& line : after)
        EXPECT_NE(line.find(": Screen: "), std::string::npos) << line;

    // A second run keeps the first run's log as the previous one.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(Fizzgrove::PlayerActivityLog::ReadLines("cache://CrashActivityLog.log.last"), lines);
}

TEST(GameStart, AMissingRequiredFileStopsWithOneMessageNamingIt)
{
    TempFolders folders;
    // The game beside a bundle that lacks the English fonts file.
    const std::filesystem::path bin = folders.Root() / "bin";
    std::filesystem::create_directories(bin / "bundle");
    std::error_code error;
    std::filesystem::create_hard_link(KELVANE_GAME, bin / "game", error);
    if (error)
        std::filesystem::copy_file(KELVANE_GAME, bin / "game");
    for (const auto& entry : std::filesystem::directory_iterator(KELVANE_BUNDLE)) {
        if (entry.path().filename() != "fonts_EN.json")
            std::filesystem::create_symlink(entry.path(), bin / "bundle" / entry.path().filename());
    }
    const std::filesystem::path output = folders.Root() / "output.txt";
    const std::string command = "KELVANE_LANGUAGE=en KELVANE_DOCUMENTS_DIR=\"" + folders.Documents().string()
        + "\" KELVANE_CACHES_DIR=\"" + folders.Caches().string() + "\" \"" + (bin / "game").string()
        + "\" --headless --frames 5 > \"" + output.string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string text = TempFolders::Get(output);
    EXPECT_NE(text.find("ERROR: missing required file fonts_EN.json: the game cannot start"), std::string::npos) << text;
}
