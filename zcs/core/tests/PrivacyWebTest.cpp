/*
 * Checks the address that zcs::privacyWebUrl builds and the way zcs::openPrivacyWeb hands it to
 * the browser. The address carries the access token, so the second test follows that token
 * everywhere: it must be in the page written for the browser, but not in the opener's argument,
 * its output or the log. A small shell script takes the place of the desktop's opener and records
 * its argument in a file that the test waits for.
 */
#include "zcs/core/PrivacyWeb.h"
#include "zcs/core/Platform.h"
#include "zcs/core/Utils.h"
#include "zcs/core/tests/CloudServiceFixture.h"
#include "zcs/session/Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

namespace {

using PrivacyWebTest = CloudServiceFixture;

TEST_F(PrivacyWebTest, TheAddressCarriesTheEncodedTokenAppAndLanguageThenTheExtrasInKeyOrder)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    const std::string token = zcs::core::urlEncode(session->getAccessToken());
    // With an empty token the comparisons below would prove nothing about where it goes.
    ASSERT_FALSE(token.empty());
    const std::string server = environment().parameters().serverUrl;
    const std::string app = environment().parameters().clientId;

    // A given base is used as it stands, its slash kept.
    EXPECT_EQ(zcs::privacyWebUrl(session, "de-DE", "https://privacy.test/", {{"b", "2"}, {"a", "x y"}}),
              "https://privacy.test//privacyweb/index.html?token=" + token + "&appId=" + app
                  + "&locale=de-DE&a=x%20y&b=2");
    // Without a base or a language: the session's server and the device's language.
    EXPECT_EQ(zcs::privacyWebUrl(session, "", "", {}),
              server + "/privacyweb/index.html?token=" + token + "&appId=" + app
                  + "&locale=" + zcs::core::urlEncode(zcs::Platform::getPreferredLanguage()));
}

TEST_F(PrivacyWebTest, OpeningHandsTheBrowserAPrivatePageForTheAddressAndLogsNoToken)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    // The process id keeps runs that happen at the same time apart.
    const auto folder = std::filesystem::temp_directory_path() / ("privacyweb-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto opener = folder / "opener.sh";
    // The script writes a .part file and renames it, so once this name exists its content is
    // complete. Streaming a path puts quotes around it, which the shell needs if the folder's name
    // has spaces.
    const auto opened = folder / "opened.txt";
    // Like the desktop's opener, it also repeats what it was given.
    std::ofstream(opener) << "#!/bin/sh\necho \"opening $1\"; echo \"opening $1\" >&2\nprintf '%s' \"$1\" > " << opened
                          << ".part && mv " << opened << ".part " << opened << "\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ::setenv("KELVANE_OPENER", opener.c_str(), 1);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    zcs::openPrivacyWeb(session, "");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(opened) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Read only after the wait: the script echoes before it writes its file, so by then its lines
    // are in the captured output.
    const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    std::stringstream text;
    text << std::ifstream(opened).rdbuf();
    // The opener is handed a page of the player's own that leads on to the address; the token is
    // on no command line and in nothing the opener says.
    const std::string token = zcs::core::urlEncode(session->getAccessToken());
    const std::string argument = text.str();
    // Stops the test if the opener never ran, as the argument is then empty and the substr below
    // would throw.
    ASSERT_EQ(argument.rfind("file:///", 0), 0u) << argument;
    EXPECT_EQ(argument.find(token), std::string::npos) << argument;
    EXPECT_EQ(output.find(token), std::string::npos) << output;
    const std::filesystem::path page = argument.substr(std::strlen("file://"));
    struct stat info {};
    ASSERT_EQ(stat(page.c_str(), &info), 0) << page;
    // The mask covers the rights of group and others. They must have none, because the page holds
    // the token.
    EXPECT_EQ(info.st_mode & 0077, 0u) << "the page is its owner's alone";
    std::stringstream html;
    html << std::ifstream(page).rdbuf();
    std::string address = zcs::privacyWebUrl(session, "", "", {});
    // The page is HTML, so each '&' appears there as "&amp;". The search goes on five characters
    // later, past the text just written, or it would find the same '&' forever.
    for (size_t at = address.find('&'); at != std::string::npos; at = address.find('&', at + 5))
        address.replace(at, 1, "&amp;");
    EXPECT_NE(html.str().find("url=" + address + "\""), std::string::npos) << html.str();
    std::filesystem::remove(page);

    ASSERT_FALSE(events().empty());
    EXPECT_EQ(events().back().name, "gdpr_api");
    EXPECT_EQ(events().back().parameters.at("gdpr_event"), "privacy_web_opened");
    // The event carries the language as it was passed in, not the device's language that the
    // address falls back to.
    EXPECT_EQ(events().back().parameters.at("locale"), "");
    const std::vector<std::string> lines = logged("Opening URL = ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("token=****"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find(zcs::core::urlEncode(session->getAccessToken())), std::string::npos);

    ::unsetenv("KELVANE_OPENER");
    std::filesystem::remove_all(folder);
}

} // namespace
