#include "engine/Signals/AppSignals.h"
#include "crosslane/Crash/HockeyAppService.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/crash/CrashReporter.h"
#include "platform/host/HostApplication.h"
#include "testsupport/LocalBackendServer.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Kelvane::Crosslane_Legacy {
namespace {

using Engine::Testing::TempFolders;

constexpr const char* kAppId = "0123456789abcdef0123456789abcdef";

// The game's log source: the previous run's activity log, or nothing.
struct PreviousLog {
    std::string Read()
    {
        return std::filesystem::exists(path) ? TempFolders::Get(path) : std::string();
    }
    std::filesystem::path path;
};

int ReportsIn(const std::filesystem::path& _outbox)
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(_outbox, error))
        count += entry.path().extension() == ".report";
    return count;
}

// One local backend for the program; its crash route keeps the reports.
class HockeyAppServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_backend = std::make_unique<testsupport::LocalBackendServer>(testsupport::LocalBackendServer::Transport::Http);
        ASSERT_TRUE(s_backend->start());
    }
    static void TearDownTestSuite() { s_backend.reset(); }

    // The reports the server accepted so far.
    static Json::Value Received()
    {
        Json::Value reports;
        const auto result = s_backend->client()->Get("/_control/crash/reports");
        std::istringstream(result ? result->body : "[]") >> reports;
        return reports;
    }

    static bool WaitFor(const std::function<bool()>& _condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!_condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::unique_ptr<HockeyAppServiceIOS> Launch()
    {
        auto service = std::make_unique<HockeyAppServiceIOS>(kAppId, HockeyAppDelegate::LogDelegate(&m_log, &PreviousLog::Read),
                                                             s_backend->baseUrl(), m_outbox.string() + "/");
        AppLaunchedSignal.Emit(nullptr, Host::LaunchOptions{});
        return service;
    }

    TempFolders m_folders;
    std::filesystem::path m_outbox = m_folders.Caches() / "crash_outbox";
    PreviousLog m_log{m_folders.Caches() / "CrashActivityLog.log.last"};

    static std::unique_ptr<testsupport::LocalBackendServer> s_backend;
};

std::unique_ptr<testsupport::LocalBackendServer> HockeyAppServiceTest::s_backend;

TEST_F(HockeyAppServiceTest, ACrashIsReportedAtTheNextStartWithThePreviousLog)
{
    const int before = int(Received().size());
    const std::string outbox = m_outbox.string() + "/";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(KELVANE_CRASHING_PROGRAM, KELVANE_CRASHING_PROGRAM, outbox.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the crash still ends the program";
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    ASSERT_EQ(ReportsIn(m_outbox), 1);
    for (const auto& entry : std::filesystem::directory_iterator(m_outbox))
        EXPECT_EQ(TempFolders::Get(entry.path()).rfind("signal 6\nbuild ", 0), 0u);

    TempFolders::Put(m_log.path, "12: Startup: kit services\n13: Hud: LevelScreen\n");
    auto service = Launch();
    ASSERT_TRUE(WaitFor([&] { return int(Received().size()) == before + 1 && ReportsIn(m_outbox) == 0; }));
    const Json::Value report = Received()[before];
    EXPECT_EQ(report["appId"].asString(), kAppId);
    EXPECT_EQ(report["signal"].asInt(), SIGABRT);
    EXPECT_FALSE(report["buildId"].asString().empty());
    EXPECT_FALSE(report["backtrace"].asString().empty());
    EXPECT_EQ(report["log"].asString(), "12: Startup: kit services\n13: Hud: LevelScreen\n");
}

// A report the server refuses stays for the next start, which sends it once more; without
// the previous log the log is empty, and a long one keeps its end.
TEST_F(HockeyAppServiceTest, AReportThatFailsIsRetriedAtTheNextStartOnly)
{
    const int before = int(Received().size());
    TempFolders::Put(m_outbox / "crash-1-2.report", "signal 11\nbuild abc\n0x1 frame\n");
    TempFolders::Put(m_outbox / "crash-1-3.part", "signal 11\n");
    TempFolders::Put(m_outbox / "crash-1-4.report", "not a report");
    ASSERT_TRUE(s_backend->resetRequestCounts());
    ASSERT_TRUE(s_backend->addFault("/crash/1/reports", backend::Fault{.status = 500}));
    auto refused = Launch();
    ASSERT_TRUE(WaitFor([&] { return s_backend->requestCount("/crash/1/reports") == 1; }));
    refused.reset(); // waits for the start's uploads
    EXPECT_EQ(s_backend->requestCount("/crash/1/reports"), 1) << "one attempt per start";
    EXPECT_EQ(ReportsIn(m_outbox), 1);
    EXPECT_FALSE(std::filesystem::exists(m_outbox / "crash-1-3.part"));
    EXPECT_FALSE(std::filesystem::exists(m_outbox / "crash-1-4.report"));

    auto again = Launch();
    ASSERT_TRUE(WaitFor([&] { return int(Received().size()) == before + 1 && ReportsIn(m_outbox) == 0; }));
    EXPECT_EQ(Received()[before]["log"].asString(), "");
    EXPECT_EQ(Received()[before]["backtrace"].asString(), "0x1 frame\n");
    again.reset();

    TempFolders::Put(m_outbox / "crash-1-5.report", "signal 4\nbuild abc\n");
    TempFolders::Put(m_log.path, std::string(Crash::CrashReporter::kMaxLogBytes, 'x') + "the end");
    auto longLog = Launch();
    ASSERT_TRUE(WaitFor([&] { return int(Received().size()) == before + 2; }));
    const std::string log = Received()[before + 1]["log"].asString();
    EXPECT_EQ(log.size(), Crash::CrashReporter::kMaxLogBytes);
    EXPECT_EQ(log.substr(log.size() - 7), "the end");
}

TEST_F(HockeyAppServiceTest, TheBuildKindChoosesTheApplicationId)
{
    ::setenv("KELVANE_CRASH_APP_ID_1", "first", 1);
    ::setenv("KELVANE_CRASH_APP_ID_2", "second", 1);
    ::setenv("KELVANE_CRASH_APP_ID_3", "third", 1);
    EXPECT_EQ(GetCrashReporterAppId(true, true), "first");
    EXPECT_EQ(GetCrashReporterAppId(false, true), "second");
    EXPECT_EQ(GetCrashReporterAppId(false, false), "third");
    for (const char* name : {"KELVANE_CRASH_APP_ID_1", "KELVANE_CRASH_APP_ID_2", "KELVANE_CRASH_APP_ID_3"})
        ::unsetenv(name);
    EXPECT_EQ(GetCrashReporterAppId(false, true), "") << "none is built in";

    HockeyAppDelegate delegate;
    EXPECT_FALSE(delegate.applicationLogForCrashManager()) << "no provider, no log";
}

} // namespace
} // namespace Kelvane::Crosslane_Legacy
