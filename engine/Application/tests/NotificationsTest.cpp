/*
 * Tests the native notification component against a real scheduler with its own file, then the
 * inert component, the factory and a few device services. Fixture tests call the component and
 * read the result from the scheduler, so they cover the conversion between the two. Several cases
 * switch behaviour through environment variables, which are read at the time of the call.
 */
#include "engine/Application/DeviceServices.h"
#include "engine/Application/Notifications.h"
#include "engine/Core/SharedPtr.h"
#include "platform/services/NotificationScheduler.h"
#include "platform/services/SystemActions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace Kelvane::Engine::Notifications {
namespace {

class NotificationsTest : public ::testing::Test {
protected:
    NotificationsTest()
        : m_path((std::filesystem::temp_directory_path() / ("scene-lib-" + std::to_string(::getpid()) + ".json"))
                     .string())
    {
        // Files left by an earlier run with the same process id are removed before the scheduler
        // is built, since it could otherwise start with their reminders.
        RemoveFiles();
        m_scheduler = std::make_unique<Kelvane::Platform::NotificationScheduler>(m_path);
        // The component holds a plain reference to the scheduler. It is declared after it and so
        // destroyed first.
        m_lib = std::make_unique<LibIos_native>([this](const String& _token) { m_tokens.push_back(_token.CStr()); },
                                                *m_scheduler);
    }
    ~NotificationsTest() override { RemoveFiles(); }

    // The scheduler keeps a backup beside its file and reads it when the file is gone.
    void RemoveFiles()
    {
        std::remove(m_path.c_str());
        std::remove((m_path + ".bak").c_str());
    }

    // Name and data vary by test because they decide the user info, while time and body stay the
    // same.
    static LocalNotificationData Data(const char* _name, const char* _data)
    {
        LocalNotificationData data;
        data.fireTime = Time(2000000000u);
        data.body = "Your lives are full";
        data.name = _name;
        data.data = _data;
        return data;
    }
    // The reference points into the scheduler's list, so it should be used before the next
    // schedule or cancel.
    const Kelvane::Platform::LocalNotification& Scheduled(size_t _index) { return m_scheduler->GetScheduled()[_index]; }

    std::string m_path;
    std::unique_ptr<Kelvane::Platform::NotificationScheduler> m_scheduler;
    std::unique_ptr<LibIos_native> m_lib;
    std::vector<std::string> m_tokens;
};

TEST_F(NotificationsTest, UserInfoHoldsOnlyTheTextsGiven)
{
    m_lib->ScheduleLocalNotification(Data("", ""));
    m_lib->ScheduleLocalNotification(Data("lives", ""));
    ASSERT_EQ(m_scheduler->GetScheduled().size(), 2u);
    EXPECT_FALSE(Scheduled(0).hasUserInfo);
    // The name alone sets the flag, while the data beside it stays empty.
    EXPECT_TRUE(Scheduled(1).hasUserInfo);
    EXPECT_EQ(Scheduled(1).name, "lives");
    EXPECT_EQ(Scheduled(1).data, "");
    EXPECT_EQ(Scheduled(1).fireTime, 2000000000);
}

TEST_F(NotificationsTest, CancelByNameTakesTheFirstOnly)
{
    m_lib->ScheduleLocalNotification(Data("daily", "1"));
    m_lib->ScheduleLocalNotification(Data("daily", "2"));
    m_lib->CancelLocalNotification("daily");
    ASSERT_EQ(m_scheduler->GetScheduled().size(), 1u);
    // Both reminders share a name and differ in data, so "2" shows that the one scheduled first
    // was removed.
    EXPECT_EQ(Scheduled(0).data, "2");
    m_lib->CancelAllLocalNotifications();
    EXPECT_TRUE(m_scheduler->GetScheduled().empty());
}

TEST_F(NotificationsTest, DisabledNotificationsAreNotScheduled)
{
    ::setenv("KELVANE_NOTIFICATIONS", "off", 1);
    m_lib->ScheduleLocalNotification(Data("x", "y"));
    ::unsetenv("KELVANE_NOTIFICATIONS");
    // The component checks the enabled state before it passes anything on, so nothing is queued
    // for later either.
    EXPECT_TRUE(m_scheduler->GetScheduled().empty());
}

TEST_F(NotificationsTest, BadgeAndDeviceToken)
{
    m_lib->SetBadgeNumber(3);
    EXPECT_EQ(m_lib->GetBadgeNumber(), 3);
    EXPECT_EQ(m_scheduler->GetBadge(), 3);
    // A failure returns before the token is kept or passed on. The single entry in the list below
    // confirms that the callback was skipped.
    m_lib->ReceiveDeviceToken("", false);
    EXPECT_TRUE(m_lib->GetDeviceToken().IsEmpty());
    m_lib->ReceiveDeviceToken("ab12cd", true);
    EXPECT_EQ(m_lib->GetDeviceToken(), "ab12cd");
    EXPECT_EQ(m_tokens, (std::vector<std::string>{"ab12cd"}));
}

TEST(NotificationsStub, DoesNothing)
{
    // A null callback becomes an empty std::function, which ReceiveDeviceToken tests before
    // calling.
    LibWin32 stub(nullptr);
    stub.SetBadgeNumber(3);
    EXPECT_EQ(stub.GetBadgeNumber(), 0);
    EXPECT_EQ(stub.GetStatus(), 3);
    EXPECT_TRUE(stub.GetDeviceToken().IsEmpty());
    EXPECT_TRUE(stub.GetClass()->IsA(Lib::StaticClass()));
}

TEST(NotificationsCreate, ThisPlatformGetsTheNativeComponent)
{
    // Create returns a raw pointer, and the shared pointer takes it over so that the component is
    // released at the end. The type check holds only where the platform number is 1.
    const SharedPtr<Lib> lib(Lib::Create(nullptr));
    ASSERT_NE(lib.Get(), nullptr);
    EXPECT_TRUE(lib->GetClass()->IsA(LibIos_native::StaticClass()));
}

TEST(DeviceServicesTest, TheShownReviewRequestIsLoggedOnceWatched)
{
    // Each capture must be ended by reading it before the next one starts, as GoogleTest allows
    // just one at a time.
    testing::internal::CaptureStderr();
    DisplayRateApp();
    // Before InitialiseRateApp has run, the display call must not log that the request was shown.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("was shown"), std::string::npos);
    InitialiseRateApp();
    testing::internal::CaptureStderr();
    DisplayRateApp();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the review request was shown!"), std::string::npos);
    // A system without the store's review prompt asks nothing.
    ::setenv("KELVANE_STORE_REVIEW", "0", 1);
    EXPECT_FALSE(HasStoreReview());
    testing::internal::CaptureStderr();
    DisplayRateApp();
    // InitialiseRateApp is still in effect here, so the missing message comes from the
    // switched-off review prompt.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("was shown"), std::string::npos);
    ::unsetenv("KELVANE_STORE_REVIEW");
    // The observer is set for the whole process, so it is cleared to keep it from reaching into
    // later tests.
    Kelvane::Platform::SetWindowVisibleObserver(nullptr);
}

TEST(DeviceServicesTest, OnlyWebAddressesOpen)
{
    // The desktop's opener is not started from tests.
    ::setenv("KELVANE_OPENER", "true", 1);
    // The opener is replaced by the command "true", which does nothing and reports success, so the
    // web address counts as opened.
    EXPECT_TRUE(OpenURL("https://example.org"));
    // The opener would succeed here as well, so the refusal must come from the address's scheme.
    EXPECT_FALSE(OpenURL("file:///etc/passwd"));
}

} // namespace
} // namespace Kelvane::Engine::Notifications
