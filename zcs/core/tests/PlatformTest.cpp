/*
 * Checks what zcs::Platform reports on the desktop: locale, screen, network type, identifiers,
 * paths and install attribution. Most tests steer the platform through environment variables, set
 * by a scope object that puts the earlier value back, and then compare the answer with a table.
 * The paths and the attribution take effect once per process, so those tests depend on the order
 * of their calls. The attribution test also reads the captured analytics events and the shared
 * log.
 */
#include "platform/device/Device.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/pf/DeviceInfo.h"
#include "testsupport/AnalyticsCapture.h"
#include "zcs/core/Log.h"
#include "zcs/core/Platform.h"
#include "zcs/core/tests/CloudTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace {

// Sets an environment setting for the scope and restores it afterwards.
class ScopedSetting {
public:
    // A null _value removes the setting for the scope. The earlier value is copied before the
    // change, since setenv may invalidate what getenv returned. Only the pointer to the name is
    // kept, so the name must outlive the object.
    ScopedSetting(const char* _name, const char* _value) : m_name(_name)
    {
        if (const char* previous = std::getenv(_name))
            m_previous = previous;
        if (_value != nullptr)
            setenv(_name, _value, 1);
        else
            unsetenv(_name);
    }
    ~ScopedSetting()
    {
        if (m_previous)
            setenv(m_name, m_previous->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    // Empty when the setting did not exist, which differs from one that was set to an empty text:
    // the first is removed again, the second restored.
    std::optional<std::string> m_previous;
};

} // namespace

TEST(PlatformLocale, FollowsTheTablesOfBothSystemGenerations)
{
    struct Case {
        const char* language; // as LC_ALL gives it
        const char* current;
        const char* early;
    };
    // The separator is part of the expected value and follows no single pattern: pt_PT gives pt-PT
    // under both rules, while a bare pt gives pt under the current ones and pt_BR under the early
    // ones.
    const Case cases[] = {
        {"pt_BR.UTF-8", "pt_BR", "pt-BR"},  {"pt_PT.UTF-8", "pt-PT", "pt-PT"}, {"pt", "pt", "pt_BR"},
        {"zh_CN.UTF-8", "zh_CN", "zh-Hans-CN"}, {"zh_TW.UTF-8", "zh_TW", "zh-Hant-TW"}, {"zh", "zh_CN", "zh_CN"},
        {"en_GB.UTF-8", "en", "en-GB"},     {"es_419", "es", "es-419"},          {"fr", "fr", "fr"},
        {"C", "en", "en"},
    };
    for (const Case& c : cases) {
        const ScopedSetting language("LC_ALL", c.language);
        {
            // Unset explicitly, in case the surrounding environment has a value. The inner scope
            // ends before the early rules are set, so the two settings do not overlap.
            const ScopedSetting rules("KELVANE_LOCALE_RULES", nullptr);
            EXPECT_EQ(zcs::Platform::getLocale(), c.current) << c.language;
        }
        const ScopedSetting rules("KELVANE_LOCALE_RULES", "early");
        EXPECT_EQ(zcs::Platform::getLocale(), c.early) << c.language;
    }
}

TEST(PlatformScreen, IsTheWindowInPixels)
{
    struct Case {
        Kelvane::Platform::ScreenBounds window;
        int32_t width;
        int32_t height;
    };
    // Pixels are the window's size times its scale: 375 * 3 is 1125, and 320.3 * 1.5 is 480.45,
    // which is reported as 480.
    const Case cases[] = {
        {{768, 1024, 2}, 1536, 2048},
        {{1024, 768, 2}, 2048, 1536},
        {{375, 667, 3}, 1125, 2001},
        {{320.3f, 480, 1.5f}, 480, 720},
    };
    for (const Case& c : cases) {
        Kelvane::Platform::SetMainScreen(c.window);
        EXPECT_EQ(zcs::Platform::getScreenWidth(), c.width);
        EXPECT_EQ(zcs::Platform::getScreenHeight(), c.height);
    }
    pf::DeviceInfo::setScreenScale(2);
    EXPECT_EQ(zcs::Platform::getScreenDpi(), 320);
    pf::DeviceInfo::setScreenScale(1);
}

TEST(PlatformNetwork, ReportsCellularOnlyForAMobileRoute)
{
    // Having no route at all is reported as wifi; there is no third answer.
    const std::pair<const char*, const char*> cases[] = {{"wifi", "wifi"}, {"wwan", "cellular"}, {"none", "wifi"}};
    for (const auto& [reachability, type] : cases) {
        const ScopedSetting setting("KELVANE_REACHABILITY", reachability);
        EXPECT_EQ(zcs::Platform::getNetworkType(), type) << reachability;
    }
}

TEST(PlatformDevice, GivesTheDesktopsAnswers)
{
    EXPECT_EQ(zcs::SDK_VERSION.text, "4.7.0.0");
    EXPECT_TRUE(std::regex_match(zcs::Platform::getVendorIdentifier(),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
    EXPECT_EQ(zcs::Platform::getCarrierName(), "");
    EXPECT_FALSE(zcs::Platform::isAdvertisingTrackingEnabled());
    EXPECT_EQ(zcs::Platform::getAdvertisingIdentifier(), "");
    EXPECT_FALSE(zcs::Platform::getBundleId().empty());
    const int64_t updated = zcs::Platform::getUpdateTime();
    // With bounds on both sides, neither a zero nor a count in milliseconds would pass.
    EXPECT_GT(updated, 1600000000);
    EXPECT_LE(updated, static_cast<int64_t>(std::time(nullptr)));
    EXPECT_EQ(zcs::Platform::getInstallTime(), zcs::Platform::getInstallTime());
}

TEST(PlatformPaths, AreSetOnceFromTheDesktopFolders)
{
    zcs::Platform::initializePaths();
    EXPECT_EQ(io::getAppDataPath(), Kelvane::Platform::GetDocumentsFolder());
    EXPECT_EQ(io::getCachePath(), Kelvane::Platform::GetCachesFolder() + "/");
    // Remembered so that the second call, made with another documents folder in the environment,
    // can be shown to change nothing.
    const std::string documents = io::getAppDataPath();
    {
        const ScopedSetting moved("KELVANE_DOCUMENTS_DIR", (CloudTestEnvironment::get().folder() / "moved").c_str());
        zcs::Platform::initializePaths();
    }
    EXPECT_EQ(io::getAppDataPath(), documents);
}

TEST(PlatformAttribution, IsReportedOnceFromTheSetting)
{
    testsupport::AnalyticsCapture analytics;
    zcs::core::installSystemLog();
    CapturingLog& log = CloudTestEnvironment::get().log();
    // The log belongs to the shared environment and may hold lines from earlier tests, so only
    // records from this index on are counted.
    const std::size_t first = log.records().size();
    const auto loggedCount = [&](const std::string& _message) {
        const auto records = log.records();
        return std::count_if(records.begin() + static_cast<std::ptrdiff_t>(first), records.end(),
                             [&](const lang::log::Record& _record) { return _record.message == _message; });
    };
    {
        const ScopedSetting none("KELVANE_INSTALL_ATTRIBUTION", nullptr);
        zcs::Platform::reportAppInstallAttribution();
    }
    // These come before the valid details because a successful report happens only once. They also
    // show that a failure does not use up that one report.
    for (const char* failure : {"error", "[1]", "{broken"}) {
        const ScopedSetting failed("KELVANE_INSTALL_ATTRIBUTION", failure);
        zcs::Platform::reportAppInstallAttribution();
    }
    EXPECT_TRUE(analytics.events.empty());
    // One line for each of the three failures, so the call without a setting logged no failure.
    EXPECT_EQ(loggedCount("Failed to retrieve attribution details"), 3);
    {
        const ScopedSetting details("KELVANE_INSTALL_ATTRIBUTION", R"({ "campaign": "spring", "iad": true })");
        zcs::Platform::reportAppInstallAttribution();
        zcs::Platform::reportAppInstallAttribution();
    }
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].name, "AppleSearchAdsAttribution");
    // The details are written out again without the spaces of the setting, so the text differs
    // from what went in.
    EXPECT_EQ(analytics.events[0].parameters.at("JSON_ATTRIBUTION_DETAILS"), R"({"campaign":"spring","iad":true})");
    EXPECT_EQ(loggedCount("AppleSearchAdsAttribution details logged"), 1);
    zcs::core::removeSystemLog();
}
