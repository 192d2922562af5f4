/*
 * Follows a launch and the system's later answers through the delegate to the settings, the kit's
 * signals and the notification component. All of these write to one log, so a test can check their
 * order across objects. Environment variables stand for the system's state: whether notifications
 * are on, the safe area and the push token. The fixture's statics and listeners must be in place
 * before a launch, because the application factory and the launch itself use them.
 */
#include "engine/Application/AppDelegate.h"
#include "engine/Application/NotificationSteps.h"
#include "engine/Application/Notifications.h"
#include "engine/Application/tests/HeadlessHost.h"
#include "engine/Application/tests/Recorder.h"
#include "engine/Core/EventChannel.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Signals/AppSignals.h"
#include "platform/services/NotificationScheduler.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace Kelvane::Engine {
namespace {

using namespace Testing;

// The game's settings as far as the permission steps go, writing what happens to them.
class SettingsLog : public Notifications::INotificationSettings {
public:
    explicit SettingsLog(Log& _log) : m_log(_log) {}
    bool WasNotificationsRequested() const override { return requested; }
    // The flag is really set as well as logged, because the next launch reads it to decide whether
    // to ask again.
    void SetNotificationsRequested() override
    {
        requested = true;
        m_log.push_back("requested");
    }
    void SetNotificationsOn(bool _on) override { m_log.push_back(_on ? "on" : "off"); }
    void Save() override { m_log.push_back("save"); }

    // Public so that a test can make the settings forget the request between two launches.
    bool requested = false;

private:
    Log& m_log;
};

// The application factory takes no arguments, so the fixture passes its objects through these
// pointers. They point into the running fixture and are valid only during its test.
Log* s_log = nullptr;
SettingsLog* s_settings = nullptr;
Kelvane::Platform::NotificationScheduler* s_scheduler = nullptr;
std::string s_token;

class GameApplication : public RecordingApplication {
public:
    GameApplication() : RecordingApplication(*s_log)
    {
        // The component gets the fixture's scheduler instead of the shared one, so the test works
        // on its own schedule file. The callback copies the token out, where it can be read after
        // the application is gone.
        AddComponent(new Notifications::LibIos_native([](const String& _token) { s_token = _token.CStr(); },
                                                      *s_scheduler));
    }
    void Initialise() override
    {
        // Logged before the base call, so this entry comes ahead of anything the base
        // initialisation might write.
        s_log->push_back("initialise");
        RecordingApplication::Initialise();
    }
    Notifications::INotificationSettings* GetNotificationSettings() override { return s_settings; }
};

Application* MakeApplication()
{
    return new GameApplication();
}

// What the kit's services would hear.
struct KitListener {
    explicit KitListener(Log& _log) : log(_log) {}
    void Launched(Host::HostApplication* _host, const Host::LaunchOptions& _options)
    {
        // The word "host " appears only for a non-null pointer, so the expected text also checks
        // that the host was passed along.
        log.push_back(std::string("launched ") + (_host != nullptr ? "host " : "") + _options.url);
    }
    void Opened(Host::HostApplication*, const std::string& _url, const std::string& _source, const std::string&)
    {
        log.push_back("open " + _url + " from " + _source);
    }
    void SafeAreaChanged() { log.push_back("safe area"); }
    Log& log;
};

class LaunchStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("KELVANE_NOTIFICATIONS", "off", 1);
        ::unsetenv("KELVANE_SAFE_AREA");
        std::string error;
        ASSERT_TRUE(OpenHeadlessHost(m_host, error)) << "no offscreen GL context: " << error;
        s_log = &m_log;
        s_settings = &m_settings;
        s_scheduler = &m_scheduler;
        // The token is static and would otherwise carry over from the test before.
        s_token.clear();
        // Connected before the delegate exists, since the launch signal fires during
        // DidFinishLaunching and a later listener would miss it.
        Crosslane_Legacy::AppLaunchedSignal.Connect({&m_kit, &KitListener::Launched});
        Crosslane_Legacy::OpenURLSignal.Connect({&m_kit, &KitListener::Opened});
        SafeAreaChangedChannel.AddListener(&m_kit, &KitListener::SafeAreaChanged);
        m_delegate = std::make_unique<AppDelegate>(m_host, &MakeApplication);
    }
    void TearDown() override
    {
        // The delegate ends first, while the log, settings and scheduler that the application uses
        // are still alive. Disconnecting matters because the signals outlive the fixture and would
        // keep a pointer to a dead listener.
        EndDelegate(m_delegate.get());
        Crosslane_Legacy::AppLaunchedSignal.Disconnect({&m_kit, &KitListener::Launched});
        Crosslane_Legacy::OpenURLSignal.Disconnect({&m_kit, &KitListener::Opened});
        SafeAreaChangedChannel.RemoveListener(&m_kit, &KitListener::SafeAreaChanged);
        ::unsetenv("KELVANE_NOTIFICATIONS");
        ::unsetenv("KELVANE_SAFE_AREA");
        ::unsetenv("KELVANE_PUSH_TOKEN");
        std::filesystem::remove(m_schedule);
        // The scheduler's backup file has to go too, or it would be left in the temporary
        // directory.
        std::filesystem::remove(m_schedule.string() + ".bak");
    }

    Log m_log;
    SettingsLog m_settings{m_log};
    // The process id keeps test processes running side by side from sharing a schedule. The path
    // is declared before the scheduler because the scheduler's initialiser reads it.
    std::filesystem::path m_schedule
        = std::filesystem::temp_directory_path() / ("launch_steps_notifications_" + std::to_string(getpid()) + ".json");
    Kelvane::Platform::NotificationScheduler m_scheduler{m_schedule.string()};
    KitListener m_kit{m_log};
    Host::HostApplication m_host;
    std::unique_ptr<AppDelegate> m_delegate;
};

TEST_F(LaunchStepsTest, LaunchTellsTheKitThenAsksForNotificationsOnce)
{
    m_host.SetLaunchOptions({"https://example.org/invite", "mail"});
    ASSERT_TRUE(m_delegate->DidFinishLaunching());
    // Notifications are off and not yet requested, so the launch asks, then marks and saves, after
    // the kit has been told.
    EXPECT_EQ(m_log, (Log{"initialise", "launched host https://example.org/invite", "requested", "save"}));
    m_delegate->WillTerminate();

    m_log.clear();
    // The settings object outlives the first application and still says requested, so the second
    // launch adds no "requested" or "save".
    ASSERT_TRUE(m_delegate->DidFinishLaunching());
    EXPECT_EQ(m_log, (Log{"initialise", "launched host https://example.org/invite"})) << "asked once only";
    m_delegate->WillTerminate();

    m_log.clear();
    // With the flag cleared, only the enabled state can hold the request back, which tests that
    // condition by itself.
    m_settings.requested = false;
    ::unsetenv("KELVANE_NOTIFICATIONS");
    ASSERT_TRUE(m_delegate->DidFinishLaunching());
    EXPECT_EQ(m_log, (Log{"initialise", "launched host https://example.org/invite"})) << "already on: not asked";
}

TEST_F(LaunchStepsTest, TheUsersAnswerIsKeptInTheGamesSettings)
{
    ASSERT_TRUE(m_delegate->DidFinishLaunching());
    m_log.clear();
    m_delegate->DidRegisterUserNotificationSettings(false);
    ::unsetenv("KELVANE_NOTIFICATIONS");
    // The variable is removed before this answer because the step asks the scheduler for the
    // state. Left at "off", it would log "off" a second time.
    m_delegate->DidRegisterUserNotificationSettings(true);
    EXPECT_EQ(m_log, (Log{"off", "save", "on", "save"}));
}

TEST_F(LaunchStepsTest, AnAddressReachesTheKitAndIsTaken)
{
    ASSERT_TRUE(m_delegate->DidFinishLaunching());
    m_log.clear();
    EXPECT_TRUE(m_delegate->OpenURL("https://example.org/a", "browser"));
    EXPECT_EQ(m_log, (Log{"open https://example.org/a from browser"}));
}

TEST_F(LaunchStepsTest, DeviceTokenReachesTheNotificationComponentWithoutItsDecoration)
{
    ASSERT_TRUE(m_delegate->DidFinishLaunching());
    auto* lib = AppDelegate::GetApplication()->GetComponent<Notifications::Lib>();
    ASSERT_NE(lib, nullptr);
    // The failure comes first, while both tokens are still empty, so anything it stored would
    // show.
    m_delegate->DidFailToRegisterForRemoteNotifications("no service");
    EXPECT_TRUE(lib->GetDeviceToken().IsEmpty());
    EXPECT_TRUE(s_token.empty());
    // There is a space inside the token and another before the bracket, so removal is checked in
    // the middle as well as at the ends.
    m_delegate->DidRegisterForRemoteNotifications("<0a1b2c3d 4e5f6071 >");
    EXPECT_STREQ(lib->GetDeviceToken().CStr(), "0a1b2c3d4e5f6071");
    EXPECT_EQ(s_token, "0a1b2c3d4e5f6071");
}

TEST_F(LaunchStepsTest, ThePushTokenSettingReachesTheNotificationComponentAfterLaunch)
{
    // Each case pairs a setting with the token expected from it. The failing one expects an empty
    // text, which is also what the callback leaves when it is not called.
    const std::pair<const char*, const char*> cases[] = {{"0a1b2c3d", "0a1b2c3d"}, {"fail:off", ""}};
    for (const auto& [setting, token] : cases) {
        SCOPED_TRACE(setting);
        ::setenv("KELVANE_PUSH_TOKEN", setting, 1);
        // Without this the first round's token would still be there when the second expects none.
        s_token.clear();
        m_host.SetFrameLimit(2);
        EXPECT_EQ(m_host.Run(*m_delegate), 0);
        // Both frames are counted in the failing case too, so a refused registration does not end
        // the run.
        EXPECT_EQ(m_host.GetFrameNumber(), 2u) << "the game goes on";
        EXPECT_EQ(s_token, token);
    }
}

TEST_F(LaunchStepsTest, ALayoutPassThatChangesTheInsetsFiresTheSafeAreaChannel)
{
    ASSERT_TRUE(m_delegate->DidFinishLaunching());
    m_log.clear();
    EXPECT_EQ(Platform::GetSafeAreaInsets(), Host::SafeAreaInsets{});
    // The first pass runs with unchanged insets and must stay silent, which shows that the channel
    // reports a difference and not the layout itself.
    m_host.Dispatch(Host::HostEvent::Of(Host::HostEvent::Kind::Layout));
    EXPECT_TRUE(m_log.empty()) << "nothing changed";
    ::setenv("KELVANE_SAFE_AREA", "0,4,0,2", 1);
    m_host.Dispatch(Host::HostEvent::Of(Host::HostEvent::Kind::Layout));
    // The log was empty before this pass, so a single entry means the channel fired once. The
    // insets below keep the order in which the variable lists them.
    EXPECT_EQ(m_log, (Log{"safe area"}));
    EXPECT_EQ(Platform::GetSafeAreaInsets(), (Host::SafeAreaInsets{0, 4, 0, 2}));
}

} // namespace
} // namespace Kelvane::Engine
