/*
 * Checks the device answers by changing environment variables and asking again, which works
 * because the settings are read at each call. The fixtures clear the variables their tests depend
 * on, so the shell that starts the tests has no say. The folder tests work under a temporary root,
 * and the screen test must keep its steps in order because SetMainScreen has a lasting effect.
 */
#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

using namespace Kelvane::Platform;

namespace {
// A fresh temporary folder, removed with the fixture.
class DeviceFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
        // array and not a literal.
        char pattern[] = "/tmp/device-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        for (const char* name : {"KELVANE_DOCUMENTS_DIR", "KELVANE_CACHES_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::unsetenv(name);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }
    std::string m_root;
};
} // namespace

TEST_F(DeviceFolders, SettingsChooseTheFoldersAndTheyAreCreated)
{
    // Two missing levels and a space in the name: the parents must be made too. The setting is
    // given with a trailing slash, while the answer is expected without it.
    const std::string documents = m_root + "/my docs/deep";
    ::setenv("KELVANE_DOCUMENTS_DIR", (documents + "/").c_str(), 1);
    ::setenv("KELVANE_CACHES_DIR", (m_root + "/caches").c_str(), 1);
    EXPECT_EQ(GetDocumentsFolder(), documents);
    EXPECT_EQ(GetCachesFolder(), m_root + "/caches");
    EXPECT_TRUE(std::filesystem::is_directory(documents));
    EXPECT_TRUE(std::filesystem::is_directory(m_root + "/caches"));
    ::unsetenv("KELVANE_DOCUMENTS_DIR");
    ::unsetenv("KELVANE_CACHES_DIR");
}

TEST_F(DeviceFolders, XdgHomesAndTheirFallbacks)
{
    ::setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (m_root + "/cache").c_str(), 1);
    // An XDG home is shared between programs, so the game's own folder is added below it, unlike
    // with the KELVANE_ settings.
    EXPECT_EQ(GetDocumentsFolder(), m_root + "/data/kelvane");
    EXPECT_EQ(GetCachesFolder(), m_root + "/cache/kelvane");
    EXPECT_TRUE(std::filesystem::is_directory(m_root + "/cache/kelvane"));

    // A relative XDG home is ignored, as the XDG rules say; HOME decides then.
    const char* home = std::getenv("HOME");
    // Copied, since the pointer from getenv may no longer hold once setenv changes the variable.
    const std::string savedHome = home != nullptr ? home : "";
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", m_root.c_str(), 1);
    EXPECT_EQ(GetDocumentsFolder(), m_root + "/.local/share/kelvane");
    ::unsetenv("XDG_CACHE_HOME");
    // XDG_CACHE_HOME is now unset rather than relative; both lead to HOME.
    EXPECT_EQ(GetCachesFolder(), m_root + "/.cache/kelvane");
    ::setenv("HOME", savedHome.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
}

namespace {
// Starts with none of the variables the language comes from, whatever the shell set.
class DeviceLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // All four are cleared because any one left over could decide the answer ahead of the
        // variable under test.
        for (const char* name : {"KELVANE_LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            ::unsetenv(name);
    }
};
} // namespace

TEST_F(DeviceLanguage, LocaleNamesBecomeLanguageTags)
{
    struct Case {
        const char* lang;
        const char* tag;
    };
    // The pairs cover a codeset, a modifier, a bare language, the C and POSIX names, an empty
    // value that counts as unset, and the two Chinese scripts.
    const Case cases[] = {
        {"en_GB.UTF-8", "en-GB"}, {"pt_BR.UTF-8", "pt-BR"}, {"de_AT@euro", "de-AT"},     {"nl", "nl"},
        {"C", "en"},              {"C.UTF-8", "en"},        {"POSIX", "en"},              {"", "en"},
        {"zh_CN.UTF-8", "zh-Hans-CN"}, {"zh_TW.UTF-8", "zh-Hant-TW"}, {"ja_JP.eucJP", "ja-JP"},
    };
    for (const Case& c : cases) {
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(GetPreferredLanguage(), c.tag) << c.lang;
    }
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    // LANG still holds the last pair, "ja_JP.eucJP", so this shows that LC_ALL goes first.
    EXPECT_EQ(GetPreferredLanguage(), "fr-FR");
    ::unsetenv("LC_ALL");
    ::unsetenv("LANG");
    // With no locale variable left, the answer is English, not empty.
    EXPECT_EQ(GetPreferredLanguage(), "en");
}

TEST_F(DeviceLanguage, TheSettingOverridesTheEnvironmentAndCanNameNone)
{
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::setenv("KELVANE_LANGUAGE", "fr-CA", 1);
    // The setting is already a tag and passes through unchanged.
    EXPECT_EQ(GetPreferredLanguage(), "fr-CA");
    ::setenv("KELVANE_LANGUAGE", "none", 1);
    EXPECT_EQ(GetPreferredLanguage(), "");
    ::unsetenv("KELVANE_LANGUAGE");
    EXPECT_EQ(GetPreferredLanguage(), "de-DE");
    ::unsetenv("LANG");
}

TEST(DeviceModel, UnameMachineUnlessSet)
{
    ::unsetenv("KELVANE_DEVICE_MODEL");
    utsname names;
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_EQ(GetDeviceModel(), names.machine);
    ::setenv("KELVANE_DEVICE_MODEL", "iPhone5,2", 1);
    // The call above has already stored the machine name, and the setting must still win over it.
    EXPECT_EQ(GetDeviceModel(), "iPhone5,2");
    ::unsetenv("KELVANE_DEVICE_MODEL");
}

// The settings come first and the window last: once SetMainScreen has been called, KELVANE_SCREEN
// is no longer read in this process.
TEST(DeviceScreen, SettingThenWindow)
{
    ::unsetenv("KELVANE_SCREEN");
    ScreenBounds bounds = GetMainScreen();
    EXPECT_EQ(bounds.width, 640.0f);
    EXPECT_EQ(bounds.height, 960.0f);
    EXPECT_EQ(bounds.scale, 1.0f);
    ::setenv("KELVANE_SCREEN", "375x667@2", 1);
    bounds = GetMainScreen();
    EXPECT_EQ(bounds.width, 375.0f);
    EXPECT_EQ(bounds.height, 667.0f);
    EXPECT_EQ(bounds.scale, 2.0f);
    ::setenv("KELVANE_SCREEN", "320x480", 1);
    // Without "@SCALE" the scale is 1, not the 2 of the setting before.
    EXPECT_EQ(GetMainScreen().scale, 1.0f);
    ::setenv("KELVANE_SCREEN", "big", 1);
    // No number can be read from "big", so the default size stands.
    EXPECT_EQ(GetMainScreen().width, 640.0f);
    ::setenv("KELVANE_SCREEN", "-5x99999999", 1);
    // Both numbers are read here but fall outside the range: the width is not above 0 and the
    // height is not below 65536.
    EXPECT_EQ(GetMainScreen().width, 640.0f);
    SetMainScreen({800.0f, 600.0f, 0.0f});
    bounds = GetMainScreen();
    EXPECT_EQ(bounds.width, 800.0f);
    // The window's scale of 0 is kept as given, although the setting would be refused with it.
    EXPECT_EQ(bounds.scale, 0.0f);
    ::unsetenv("KELVANE_SCREEN");
}

TEST(DeviceClock, MonotonicMillisecondsNeverGoBack)
{
    const uint64_t first = GetMonotonicMs();
    ::usleep(5000);
    const uint64_t second = GetMonotonicMs();
    // usleep waits for at least the 5 ms asked for; the bound leaves one millisecond of slack.
    EXPECT_GE(second, first + 4);
}
