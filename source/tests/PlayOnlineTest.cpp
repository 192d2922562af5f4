// The README's online command, scripts/play-online, run headless with this build's game, backend and
// content release: a new player accepts the terms, presses Play and reaches the map, and the store
// key the script made at its first start is its owner's alone and is kept for the next; a signal
// that stops the script stops the game too.
#include "engine/IO/tests/TempFolders.h"
#include "source/tests/OnlineScript.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using Kelvane::Engine::Testing::TempFolders;

struct ScriptRun {
    int status = -1;
    std::string output;
};

ScriptRun PlayOnline(const TempFolders& _folders, const std::string& _gameArguments)
{
    const std::filesystem::path output = _folders.Root() / "output.txt";
    const std::string command = "KELVANE_BUILD_DIR=\"" KELVANE_BUILD_FOLDER "\" KELVANE_ONLINE_DIR=\"" +
                                (_folders.Root() / "online").string() + "\" KELVANE_DOCUMENTS_DIR=\"" +
                                _folders.Documents().string() + "\" KELVANE_CACHES_DIR=\"" +
                                _folders.Caches().string() + "\" ALSOFT_DRIVERS=null \"" KELVANE_SOURCE_FOLDER
                                "scripts/play-online\" --headless --draw-every 150 " + _gameArguments + " > \"" +
                                output.string() + "\" 2>&1";
    ScriptRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = TempFolders::Get(output);
    return run;
}

TEST(PlayOnline, TheReadmesOnlineCommandTakesANewPlayerFromTheTermsToTheMapAndKeepsItsStoreKey)
{
    const TempFolders folders;
    // The script waits for each screen; the run ends once the map shows, its frame limit only ends
    // a hung run.
    const ScriptRun run = PlayOnline(folders, "--real-time 800 --frames 6000 --until \"Screen: MapScreen\" --after 30 "
                                              "--touches \"" KELVANE_SOURCE_FOLDER
                                              "testdata/runs/online_title_to_map.touches\"");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {"play-online: the backend serves http://127.0.0.1:", "Screen: GDPRtosScreen",
                             "Title: Play is shown", "Screen: MapScreen"})
        EXPECT_NE(run.output.find(line), std::string::npos) << "no \"" << line << "\" in\n" << run.output;

    const std::filesystem::path key = folders.Root() / "online" / "store.key";
    struct stat info {};
    ASSERT_EQ(stat(key.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string made = TempFolders::Get(key);
    EXPECT_GE(made.size(), 64u);
    EXPECT_TRUE(std::filesystem::exists(folders.Root() / "online" / "backend.sqlite"));

    const ScriptRun again = PlayOnline(folders, "--frames 1");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(TempFolders::Get(key), made) << "a second start made another key";
}

// The key ./run hands the game offline (scripts/store-key) is the one play-online gives its
// backend later, so a purchase signed offline is proved online.
TEST(PlayOnline, TheStoreKeyOfAnOfflineRunIsTheOneTheBackendProvesWith)
{
    const TempFolders folders;
    const std::filesystem::path printed = folders.Root() / "key.txt";
    const std::string command = "KELVANE_ONLINE_DIR=\"" + (folders.Root() / "online").string() + "\" \""
                                KELVANE_SOURCE_FOLDER "scripts/store-key\" > \"" + printed.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string offline = TempFolders::Get(printed);
    ASSERT_GE(offline.size(), 64u);

    const ScriptRun run = PlayOnline(folders, "--frames 1");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(TempFolders::Get(folders.Root() / "online" / "store.key"), offline);
}

// Stopped by a signal to the script's own process (as a desktop or a process manager stops it,
// where Ctrl-C in its terminal would reach the whole group), the script takes the game down with
// the backend instead of leaving it running without one.
TEST(PlayOnline, AScriptStoppedByASignalStopsTheGameWithTheBackend)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const TempFolders folders;
        testsupport::OnlineScript run(folders, "--headless --real-time 800 --frames 1000000");
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitForLine("Screen: GDPRtosScreen")) << run.Output();
        run.SignalScript(signal);
        EXPECT_TRUE(run.WaitForEnd()) << "the game or the backend outlived the script:\n" << run.Output();
    }
}

} // namespace
