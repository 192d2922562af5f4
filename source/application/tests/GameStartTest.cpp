// Runs the game headless, as ./run --headless does, in folders of its own.
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/state/PlayerActivityLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Kelvane;
using Engine::Testing::TempFolders;

TEST(GameStart, AHeadlessRunStartsThroughTheApplicationObjectAndSavesOnTheWayOut)
{
    TempFolders folders;
    const std::filesystem::path shot = folders.Root() / "shot.png";
    const std::string command = "KELVANE_DOCUMENTS_DIR=\"" + folders.Documents().string() + "\" KELVANE_CACHES_DIR=\""
        + folders.Caches().string() + "\" \"" KELVANE_GAME "\" --headless --frames 120 --screenshot \"" + shot.string()
        + "\" > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(std::filesystem::exists(folders.Documents() / "localplayer.enc"));
    EXPECT_TRUE(std::filesystem::exists(folders.Documents() / "localsettings.enc"));

    const std::vector<std::string> lines = Fizzgrove::PlayerActivityLog::ReadLines(Fizzgrove::PlayerActivityLog::kDefaultPath);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("Startup: screen values"), std::string::npos);
    EXPECT_NE(lines.back().find("Startup: first screen"), std::string::npos);

    // A second run keeps the first run's log as the previous one.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(Fizzgrove::PlayerActivityLog::ReadLines("cache://CrashActivityLog.log.last"), lines);
}
