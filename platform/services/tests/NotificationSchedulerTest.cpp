/*
 * Checks the notification scheduler through the JSON file it keeps its state in. Most tests change
 * one scheduler and then look at what it holds, at the file on disk, or at a second scheduler
 * built on the same path, which sees only what was saved. The fixture gives each process its own
 * path and removes the file and its ".bak" copy around each test, because a leftover of either
 * would be loaded as a schedule.
 */
#include "platform/services/NotificationScheduler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Kelvane::Platform {
namespace {

class NotificationSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = (std::filesystem::temp_directory_path()
                  / ("scene-notifications-" + std::to_string(::getpid()) + ".json"))
                     .string();
        // Clears files a crashed run with the same process id may have left.
        TearDown();
    }
    void TearDown() override
    {
        std::remove(m_path.c_str());
        std::remove((m_path + ".bak").c_str());
    }

    // An empty name makes a notification without user info, the case the reload test checks on its
    // second entry.
    static LocalNotification Named(const std::string& _name, std::int64_t _at, const std::string& _body)
    {
        LocalNotification notification;
        notification.fireTime = _at;
        notification.body = _body;
        notification.hasUserInfo = !_name.empty();
        notification.name = _name;
        return notification;
    }

    std::string m_path;
};

TEST_F(NotificationSchedulerTest, ScheduleSurvivesAReload)
{
    {
        // The inner scope ends this scheduler before the reload, so the values checked below can
        // only have come from disk.
        NotificationScheduler scheduler(m_path);
        LocalNotification full = Named("lives", 100, "Lives are full");
        full.data = "5";
        full.badge = 2;
        scheduler.Schedule(full);
        scheduler.Schedule(Named("", 200, "Come back"));
        scheduler.SetBadge(3);
    }
    NotificationScheduler reloaded(m_path);
    ASSERT_EQ(reloaded.GetScheduled().size(), 2u);
    EXPECT_EQ(reloaded.GetBadge(), 3);
    const LocalNotification& first = reloaded.GetScheduled()[0];
    EXPECT_EQ(first.body, "Lives are full");
    EXPECT_EQ(first.name, "lives");
    EXPECT_EQ(first.data, "5");
    EXPECT_EQ(first.badge, 2);
    EXPECT_FALSE(reloaded.GetScheduled()[1].hasUserInfo);
}

// Each change is saved and the previous file becomes the backup. After the second Schedule the
// main file holds two entries and ".bak" only "kept", so falling back costs the latest change and
// nothing more.
TEST_F(NotificationSchedulerTest, ADamagedFileFallsBackToTheLastSchedule)
{
    {
        NotificationScheduler scheduler(m_path);
        scheduler.Schedule(Named("", 100, "kept"));
        scheduler.Schedule(Named("", 200, "lost with the file"));
    }
    ASSERT_TRUE(std::filesystem::exists(m_path + ".bak"));
    // Opening the stream empties the file first, so only this broken fragment remains.
    std::ofstream(m_path) << "{ half a fi";
    NotificationScheduler reloaded(m_path);
    ASSERT_EQ(reloaded.GetScheduled().size(), 1u);
    EXPECT_EQ(reloaded.GetScheduled()[0].body, "kept");

    // The damaged file is not kept as the backup.
    reloaded.SetBadge(4);
    // Opens the backup as a main file to read it directly. Had the save copied the damaged file
    // over it, the one entry would be gone.
    EXPECT_EQ(NotificationScheduler(m_path + ".bak").GetScheduled().size(), 1u);
}

TEST_F(NotificationSchedulerTest, CancelNamedTakesOnlyTheFirst)
{
    NotificationScheduler scheduler(m_path);
    scheduler.Schedule(Named("daily", 100, "a"));
    scheduler.Schedule(Named("daily", 200, "b"));
    // An empty name matches nothing, not even as a wildcard, so both entries are still there for
    // the next call.
    scheduler.CancelFirstNamed("");
    scheduler.CancelFirstNamed("daily");
    ASSERT_EQ(scheduler.GetScheduled().size(), 1u);
    EXPECT_EQ(scheduler.GetScheduled()[0].body, "b");
    scheduler.CancelAll();
    EXPECT_TRUE(scheduler.GetScheduled().empty());
}

TEST_F(NotificationSchedulerTest, CallsThatChangeNothingWriteNothing)
{
    NotificationScheduler scheduler(m_path);
    scheduler.SetBadge(0);
    scheduler.CancelAll();
    EXPECT_FALSE(std::filesystem::exists(m_path));

    scheduler.SetBadge(2);
    ASSERT_TRUE(std::filesystem::exists(m_path));
    // With the file deleted by hand, any needless write would show as the file coming back; the
    // scheduler still has badge 2 in memory.
    std::filesystem::remove(m_path);
    scheduler.SetBadge(2);
    scheduler.CancelAll();
    EXPECT_FALSE(std::filesystem::exists(m_path));

    // Clearing what is there still writes it, and the reload sees it cleared.
    scheduler.Schedule(Named("", 100, "a"));
    // If this clearing were wrongly skipped as no change, the reload would find "a" again.
    scheduler.CancelAll();
    scheduler.SetBadge(0);
    NotificationScheduler reloaded(m_path);
    EXPECT_TRUE(reloaded.GetScheduled().empty());
    EXPECT_EQ(reloaded.GetBadge(), 0);
}

TEST_F(NotificationSchedulerTest, DueNotificationsAreDeliveredOnce)
{
    NotificationScheduler scheduler(m_path);
    scheduler.Schedule(Named("", 100, "early"));
    scheduler.Schedule(Named("", 300, "late"));
    // At time 150 the entry for 100 is due and the one for 300 is not. Delivery removes the entry,
    // so the same time asked again gives 0.
    EXPECT_EQ(scheduler.DeliverDue(150), 1u);
    EXPECT_EQ(scheduler.DeliverDue(150), 0u);
    EXPECT_EQ(scheduler.GetScheduled()[0].body, "late");
}

TEST_F(NotificationSchedulerTest, MalformedFilesStartEmptyAndBadEntriesAreSkipped)
{
    // 1000 brackets pass the JSON reader's nesting limit, where it throws.
    for (const std::string& text : {std::string("{ not json"), std::string("[1, 2]"),
                                    std::string("{\"badge\": \"x\", \"notifications\": []}"), std::string(1000, '[')}) {
        // No backup exists here, so an unreadable file has nothing to fall back on and must give
        // an empty schedule with badge 0.
        std::ofstream(m_path) << text;
        NotificationScheduler scheduler(m_path);
        EXPECT_TRUE(scheduler.GetScheduled().empty()) << text;
        EXPECT_EQ(scheduler.GetBadge(), 0) << text;
    }
    // A wrongly typed field drops its whole entry, even when only the name inside userInfo is
    // wrong, but the entries around it stay.
    std::ofstream(m_path) << R"({"badge": 1, "notifications": [
        {"fireTime": 5, "badge": 0, "body": "kept"},
        {"fireTime": "soon", "badge": 0, "body": "no time"},
        {"fireTime": 6, "badge": 0, "body": "bad info", "userInfo": {"name": 7}}]})";
    NotificationScheduler scheduler(m_path);
    ASSERT_EQ(scheduler.GetScheduled().size(), 1u);
    EXPECT_EQ(scheduler.GetScheduled()[0].body, "kept");
}

} // namespace
} // namespace Kelvane::Platform
