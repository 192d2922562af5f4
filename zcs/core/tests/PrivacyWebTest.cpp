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
#include <unistd.h>

namespace {

using PrivacyWebTest = CloudServiceFixture;

TEST_F(PrivacyWebTest, TheAddressCarriesTheEncodedTokenAppAndLanguageThenTheExtrasInKeyOrder)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    const std::string token = zcs::core::urlEncode(session->getAccessToken());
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

TEST_F(PrivacyWebTest, OpeningHandsTheAddressToTheBrowserAndLogsItWithoutTheToken)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    const auto folder = std::filesystem::temp_directory_path() / ("privacyweb-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto opener = folder / "opener.sh";
    const auto opened = folder / "opened.txt";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > " << opened << ".part && mv " << opened << ".part "
                          << opened << "\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ::setenv("KELVANE_OPENER", opener.c_str(), 1);

    zcs::openPrivacyWeb(session, "");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(opened) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::stringstream text;
    text << std::ifstream(opened).rdbuf();
    EXPECT_EQ(text.str(), zcs::privacyWebUrl(session, "", "", {}));

    ASSERT_FALSE(events().empty());
    EXPECT_EQ(events().back().name, "gdpr_api");
    EXPECT_EQ(events().back().parameters.at("gdpr_event"), "privacy_web_opened");
    EXPECT_EQ(events().back().parameters.at("locale"), "");
    const std::vector<std::string> lines = logged("Opening URL = ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("token=****"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find(zcs::core::urlEncode(session->getAccessToken())), std::string::npos);

    ::unsetenv("KELVANE_OPENER");
    std::filesystem::remove_all(folder);
}

} // namespace
