/*
 * Checks pf::Launcher and pf::EmailerSender against a private desktop setup, so that results
 * depend on neither the programs installed on the machine nor a real browser or mail program. The
 * suite first points the XDG variables at a temporary folder, and the tests then look up handlers
 * there. Tests that open an address read it back from an OpenerRecord. Mail results come through
 * the main run loop once the opener ends, so those tests drain the loop before they look at the
 * recorded codes.
 */
#include "platform/services/RunLoop.h"
#include "platform/services/tests/OpenerRecord.h"
#include "tarnel/modules/pf/Launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using Kelvane::Platform::Testing::OpenerRecord;

struct MailResults : pf::LauncherDelegate {
    void onMailResult(int32_t _code) override { codes.push_back(_code); }
    std::vector<int32_t> codes;
};

// Private desktop folders: "mygame" and "mygame-hd" addresses have a handler, and so do mailto
// addresses while the mail program is installed.
class LauncherTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test runs that share the temporary folder apart.
        s_data = std::filesystem::temp_directory_path() / ("launcher-xdg-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_data / "applications");
        std::ofstream(s_data / "applications" / "mygame.desktop")
            << "[Desktop Entry]\nType=Application\nName=Game\nExec=true %u\n";
        // One entry serves all three schemes, since only the existence of a handler matters and
        // its command, "true", does nothing with the address.
        std::ofstream(s_data / "mimeapps.list") << "[Default Applications]\n"
                                                   "x-scheme-handler/mygame=mygame.desktop\n"
                                                   "x-scheme-handler/mygame-hd=mygame.desktop\n"
                                                   "x-scheme-handler/mailto=mygame.desktop\n";
        ::setenv("XDG_DATA_HOME", s_data.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", s_data.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", s_data.c_str(), 1);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_data); }

    static inline std::filesystem::path s_data;
};

TEST_F(LauncherTest, TheInstalledProbeIsTheSchemeTheSuffixAndOpen)
{
    EXPECT_EQ(pf::Launcher::probeUrl("mygame", ""), "mygame://open");
    EXPECT_EQ(pf::Launcher::probeUrl("mygame", "hd"), "mygame-hd://open");
    pf::Launcher launcher;
    EXPECT_TRUE(launcher.isAppInstalled("mygame", ""));
    EXPECT_TRUE(launcher.isAppInstalled("mygame", "hd"));
    EXPECT_FALSE(launcher.isAppInstalled("mygame", "sd"));
    EXPECT_FALSE(launcher.isAppInstalled("othergame", ""));
    // A URL scheme starts with a letter and holds only letters, digits, "+", "-" and ".", so none
    // of these can form a probe address.
    for (const char* bad : {"", "my game", "9game", "mygame:x", "my/game"})
        EXPECT_FALSE(launcher.isAppInstalled(bad, "")) << bad;

    // The setting adds schemes, whole ones only.
    ::setenv("KELVANE_INSTALLED_APPS", "othergame, third-hd,,", 1);
    EXPECT_TRUE(launcher.isAppInstalled("othergame", ""));
    EXPECT_TRUE(launcher.isAppInstalled("third", "hd"));
    EXPECT_FALSE(launcher.isAppInstalled("third", ""));
    // "other" is only the beginning of the listed "othergame", and "third" above lacks its "-hd";
    // neither counts as a match. The blank after the comma and the empty entries at the end of the
    // list do no harm.
    EXPECT_FALSE(launcher.isAppInstalled("other", ""));
    EXPECT_FALSE(launcher.isAppInstalled("9game", ""));
    ::unsetenv("KELVANE_INSTALLED_APPS");
}

TEST_F(LauncherTest, OpenURLHandsWebAddressesToTheOpenerOnly)
{
    OpenerRecord record;
    pf::Launcher launcher;
    // The file address leaves no line in the record, so the web address after it must be the only
    // one.
    launcher.openURL("file:///etc/passwd");
    launcher.openURL("https://example.org/privacy");
    EXPECT_EQ(record.Lines(), std::vector<std::string>{"https://example.org/privacy"});
}

TEST_F(LauncherTest, AMailIsAnEscapedMailtoAddressAndItsResultFollowsTheOpener)
{
    // Escaping "?" and "=" in the recipient keeps "bcc=x" part of the address instead of a header
    // of its own. The "&" in the subject becomes %26 for the same reason, as a bare one would
    // start the next field.
    EXPECT_EQ(pf::EmailerSender::mailtoUrl("help@example.org?bcc=x", "Hi & bye", "<b>1</b>\n"),
              "mailto:help@example.org%3Fbcc%3Dx?subject=Hi%20%26%20bye&body=%3Cb%3E1%3C%2Fb%3E%0A");
    struct Case {
        int exitCode;
        int32_t result;
    };
    // Exit code 0 is reported to the delegate as 1 and exit code 4 as 2.
    for (const Case c : {Case{0, 1}, Case{4, 2}}) {
        OpenerRecord record(c.exitCode);
        MailResults results;
        pf::Launcher launcher;
        launcher.setMailDelegate(&results);
        launcher.sendEmail("help@example.org", "S", "B");
        EXPECT_EQ(record.Lines(), std::vector<std::string>{"mailto:help@example.org?subject=S&body=B"});
        // The result is delivered on the main loop, so the codes can be compared only after it has
        // been drained.
        EXPECT_TRUE(OpenerRecord::DrainUntil([&] { return !results.codes.empty(); }));
        EXPECT_EQ(results.codes, std::vector<int32_t>{c.result}) << c.exitCode;
    }
}

TEST_F(LauncherTest, AnOpenerThatCannotStartReportsAnError)
{
    ::setenv("KELVANE_OPENER", "/nonexistent/opener", 1);
    MailResults results;
    pf::Launcher launcher;
    launcher.setMailDelegate(&results);
    launcher.sendEmail("a@b.c", "S", "B");
    // No draining here: when the opener cannot start, code 0 is already reported by the time
    // sendEmail returns.
    EXPECT_EQ(results.codes, std::vector<int32_t>{0});
    ::setenv("KELVANE_OPENER", "true", 1);
}

TEST_F(LauncherTest, ComposerResultsMapToTheDelegatesCodes)
{
    MailResults results;
    pf::EmailerSender sender;
    // These three results arrive with no delegate set and are dropped, so the final list holds
    // only the four that follow setDelegate.
    sender.mailComposeControllerDidFinish(pf::EmailerSender::Sent, false);
    sender.mailComposeControllerDidFinish(pf::EmailerSender::Cancelled, false);
    sender.mailComposeControllerDidFinish(pf::EmailerSender::Sent, true);
    sender.setDelegate(&results);
    sender.mailComposeControllerDidFinish(pf::EmailerSender::Sent, false);
    sender.mailComposeControllerDidFinish(pf::EmailerSender::Cancelled, false);
    sender.mailComposeControllerDidFinish(pf::EmailerSender::Saved, false);
    // The error flag outweighs the result: Sent with an error gives 0, while Sent without one
    // gives 1. Saved counts like Cancelled and gives 2.
    sender.mailComposeControllerDidFinish(pf::EmailerSender::Sent, true);
    EXPECT_EQ(results.codes, (std::vector<int32_t>{1, 2, 2, 0}));
}

TEST_F(LauncherTest, ALauncherGoneBeforeTheOpenerEndsHearsNothing)
{
    OpenerRecord record;
    MailResults results;
    {
        pf::Launcher launcher;
        launcher.setMailDelegate(&results);
        launcher.sendEmail("a@b.c", "S", "B");
    }
    record.Lines();
    // The launcher is already destroyed. The pause gives the opener time to end, and the drain
    // then runs whatever its end has queued, which must not reach the delegate.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Kelvane::Platform::RunLoop::Main().Drain();
    EXPECT_TRUE(results.codes.empty());
}

} // namespace
