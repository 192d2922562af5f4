// The game killed outright (as a flat battery or the system would) at moments of a level's
// end and of a spend, then started again: what it had logged as saved is what the player has.
#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/Save/SaveFile.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>

extern char** environ;

namespace {

using Kelvane::Engine::Testing::TempFolders;

// Only catches a hang: a sanitizer build on a busy machine plays a level in well under this.
constexpr auto kKillHangTimeout = std::chrono::minutes(5);

const std::string kRoadWonScript = KELVANE_TESTDATA "runs/road_levels_1_3_won_seed7.touches";
const std::string kRoadLostScript = KELVANE_TESTDATA "runs/road_lost_declined_then_next_seed7.touches";
const std::string kRefillScript = KELVANE_TESTDATA "runs/lives_refill_for_gold.touches";
// A player with gold and no lives, the last one lost at the moment the replay calendar starts
// (so none comes back during a run): the lives shop opens at the level's Play.
constexpr const char* kNoLivesProfile =
    R"({"saveVersion":1,"gold":{"value":600},"lives":{"value":0},"lostLifeTimeStamp":1767607200000})";

// The game in folders of the test's, its output read line by line as it comes.
class KillableGame {
public:
    KillableGame(const TempFolders& _folders, const std::string& _arguments)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        const std::string command = "ALSOFT_DRIVERS=null KELVANE_DOCUMENTS_DIR=\"" + _folders.Documents().string() +
                                    "\" KELVANE_CACHES_DIR=\"" + _folders.Caches().string() + "\" exec \"" KELVANE_GAME
                                    "\" --headless --draw-every 150 " + _arguments + " 2>&1";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        if (posix_spawn(&m_pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        m_output = ends[0];
    }
    ~KillableGame()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            close(m_output);
    }

    bool IsRunning() const { return m_pid > 0; }
    const std::string& GetOutput() const { return m_text; }

        // Until the game writes a line holding _text; false when it ended (or hung) without one.
    bool WaitForLine(const std::string& _text)
    {
        const auto deadline = std::chrono::steady_clock::now() + kKillHangTimeout;
        while (m_text.find(_text) == std::string::npos) {
            if (!ReadMore(deadline))
                return false;
        }
        return true;
    }
    // SIGKILL, then every line it wrote before it died.
    void Kill()
    {
        kill(m_pid, SIGKILL);
        while (ReadMore(std::chrono::steady_clock::now() + kKillHangTimeout)) {
        }
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    // Until it ends by itself; its exit status, -1 when it did not exit.
    int Wait()
    {
        while (ReadMore(std::chrono::steady_clock::now() + kKillHangTimeout)) {
        }
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    bool ReadMore(std::chrono::steady_clock::time_point _deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(_deadline - std::chrono::steady_clock::now());
        pollfd ready{m_output, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t read = ::read(m_output, buffer, sizeof(buffer));
        if (read <= 0)
            return false;
        m_text.append(buffer, size_t(read));
        return true;
    }

    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_text;
};

// What the profile holds, as the game's road line gives it.
struct ProfileHoldings {
    int stars = -1;
    int gold = -1;
    int lives = -1;
};

// What the last save the game logged before it died held.
ProfileHoldings LastLoggedSave(const std::string& _output)
{
    ProfileHoldings held;
    const std::regex saved("profile saved: stars=(\\d+) gold=(\\d+) lives=(\\d+)");
    for (auto it = std::sregex_iterator(_output.begin(), _output.end(), saved); it != std::sregex_iterator(); ++it) {
        held.stars = std::stoi((*it)[1]);
        held.gold = std::stoi((*it)[2]);
        held.lives = std::stoi((*it)[3]);
    }
    return held;
}

// The game started again over the same folders, on the replay calendar (so lives do not
// refill meanwhile), until its title shows: what its profile holds.
ProfileHoldings RestartToTitle(const TempFolders& _folders, std::string& _output)
{
    const std::filesystem::path script = _folders.Root() / "title.touches";
    TempFolders::Put(script, "wait Title: Play is shown\n");
    KillableGame game(_folders, "--touches \"" + script.string() + "\" --until \"Title: Play is shown\"");
    EXPECT_EQ(game.Wait(), 0);
    _output = game.GetOutput();
    ProfileHoldings held;
    std::smatch found;
    if (std::regex_search(_output, found, std::regex("road result: levels=0 won=0 stars=(\\d+) gold=(\\d+) lives=(\\d+)"))) {
        held.stars = std::stoi(found[1]);
        held.gold = std::stoi(found[2]);
        held.lives = std::stoi(found[3]);
    }
    return held;
}

// Killed at each moment, the game restarts with the level's result and the wallet it had
// logged as saved: the life a level's start spent, a won level's stars and the life it gave
// back before its summary (the win used to be lost here), a lost level's spent life once the
// loss is decided; the lives shop open before and right after its gold bought the lives.
TEST(KillRestart, WhatWasSavedWhenTheGameWasKilledIsWhatTheRestartHas)
{
    struct Moment {
        const char* what;
        const std::string& script;
        const char* profile; // the player's profile before the run; null for a new player
        const char* killAt;
        bool won;
        int gold = -1; // what the restart must hold, beside what was logged; -1: unchecked
        int lives = -1;
    };
    const Moment moments[] = {
        {"a level's start spent a life", kRoadWonScript, nullptr, "profile saved: stars=0 gold=0 lives=4", false},
        {"the winning shot cleared the board", kRoadWonScript, nullptr, "level result decided: won", true},
        {"the win's summary is up", kRoadWonScript, nullptr, "Screen: SummaryScreenWin", true},
        {"the loss is decided", kRoadLostScript, nullptr, "level result decided: lost", false},
        {"the lives shop is open", kRefillScript, kNoLivesProfile, "Screen: PurchaseLivesScreen", false, 600, 0},
        {"gold bought lives", kRefillScript, kNoLivesProfile, "lives=5 boosts=", false, 590, 5},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.what);
        const TempFolders folders;
        if (moment.profile != nullptr)
            ASSERT_TRUE(Kelvane::Fizzgrove::SaveFile::WriteEncryptedJson("localplayer.enc", moment.profile, {}));
        std::string output;
        {
            KillableGame game(folders, "--seed 7 --levels 2 --frames 20000 --touches \"" + moment.script + "\"");
            ASSERT_TRUE(game.IsRunning());
            ASSERT_TRUE(game.WaitForLine(moment.killAt)) << game.GetOutput();
            game.Kill();
            output = game.GetOutput();
        }
        const ProfileHoldings saved = LastLoggedSave(output);
        ASSERT_GE(saved.lives, 0) << "no save was logged\n" << output;
        std::string restarted;
        const ProfileHoldings held = RestartToTitle(folders, restarted);
        EXPECT_EQ(held.stars, saved.stars) << restarted;
        EXPECT_EQ(held.gold, saved.gold) << restarted;
        EXPECT_EQ(held.lives, saved.lives) << restarted;
        EXPECT_EQ(held.stars > 0, moment.won) << output;
        if (moment.gold >= 0)
            EXPECT_EQ(held.gold, moment.gold) << output;
        if (moment.lives >= 0)
            EXPECT_EQ(held.lives, moment.lives) << output;
        EXPECT_EQ(restarted.find("starting a new profile"), std::string::npos) << restarted;
    }
}

} // namespace
