/*
 * Tests the Facebook analytics service by what it writes: each test points the platform's event
 * object at a file in a temporary folder, logs through the service and compares the file's lines.
 * The lines are compared as exact text, so key order and number format count too. Calls that must
 * send nothing are mixed in with the others and show up as lines that are absent.
 */
#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/services/AppEvents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy::Analytics {
namespace {

// A file that was never created does not open, so the first getline fails and the list is empty.
std::vector<std::string> Lines(const std::string& _path)
{
    std::vector<std::string> lines;
    std::ifstream file(_path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

TEST(FacebookAnalyticsService, SendsNamedEventsWithTheirParametersByName)
{
    Engine::Testing::TempFolders folders;
    Platform::AppEvents events((folders.Root() / "app_events.jsonl").string());
    FacebookAnalyticsServiceIos service(events);
    using Params = FacebookAnalyticsService::AppEventParams;

    // Params holds two groups: values under predefined ids first, then values under names of the
    // caller's own. Here only the first is used, and the id appears in the file as
    // "fb_content_type".
    service.LogEvent(FacebookAnalyticsService::kSpentCredits, Params{{{FacebookAnalyticsService::kContentType, "gold"}}, {}},
                     24.0f);
    // Ids without a name: the event is not sent; a parameter goes under "_unknown_", the last one kept.
    service.LogEvent(5, Params{}, 1.0f);
    // Neither 40 nor 3 has a name, so both values compete for the one "_unknown_" key. 40 is
    // written first yet its "b" stays, so the last one is the higher id here, not the later in the
    // list.
    service.LogEvent(FacebookAnalyticsService::kLevelAchieved, Params{{{40, "b"}, {3, "a"}}, {}}, 2.0f);
    // A custom parameter replaces the predefined one of the same name.
    service.LogEvent(FacebookAnalyticsService::kLevelAchieved,
                     Params{{{FacebookAnalyticsService::kLevel, "7"}}, {{"fb_level", "8"}, {"mood", "good"}}}, 0.0f);

    // Three lines for four calls: the event with id 5 leaves none.
    EXPECT_EQ(Lines(events.GetPath()),
              (std::vector<std::string>{
                  R"({"name":"fb_mobile_spent_credits","parameters":{"fb_content_type":"gold"},"value":24.0})",
                  R"({"name":"fb_mobile_level_achieved","parameters":{"_unknown_":"b"},"value":2.0})",
                  R"({"name":"fb_mobile_level_achieved","parameters":{"fb_level":"8","mood":"good"},"value":0.0})"}));
}

TEST(FacebookAnalyticsService, SendsEventsByTheGamesOwnNamesButNoneWithoutAName)
{
    Engine::Testing::TempFolders folders;
    Platform::AppEvents events((folders.Root() / "app_events.jsonl").string());
    FacebookAnalyticsServiceIos service(events);
    using Params = FacebookAnalyticsService::AppEventParams;
    // With a value the line carries "value"; the call after it has none, and there the key is left
    // out instead of being written as 0.
    service.LogEvent(FacebookAnalyticsService::kLevelCompleted, 10.0f);
    service.LogEvent(FacebookAnalyticsService::kFirstPurchase);
    service.LogEvent("Boss Beaten", Params{{{FacebookAnalyticsService::kLevel, "30"}}, {}});
    // An empty name sends nothing, with or without a parameter set.
    service.LogEvent("", 1.0f);
    service.LogEvent("", Params{}, 1.0f);
    // By id, without a value, and ids without a name.
    service.LogEvent(FacebookAnalyticsService::kLevelAchieved);
    // 33 lies just above the named ids and 5 just below, so both calls are dropped, the second in
    // spite of its value.
    service.LogEvent(33);
    service.LogEvent(5, 3.0f);
    // Four lines remain of eight calls, in call order.
    EXPECT_EQ(Lines(events.GetPath()),
              (std::vector<std::string>{R"({"name":"Level Completed","parameters":{},"value":10.0})",
                                        R"({"name":"First Purchase","parameters":{}})",
                                        R"({"name":"Boss Beaten","parameters":{"fb_level":"30"}})",
                                        R"({"name":"fb_mobile_level_achieved","parameters":{}})"}));
}

TEST(FacebookAnalyticsService, RecordsPurchasesAndActivations)
{
    Engine::Testing::TempFolders folders;
    Platform::AppEvents events((folders.Root() / "app_events.jsonl").string());
    FacebookAnalyticsServiceIos service(events);
    service.ActivateApp();
    // Leaves no line: the activation is followed directly by the first purchase.
    service.DeactivateApp();
    // 4.5 and 0.25 are exact in a float, so their printed form can be compared as text.
    service.LogPurchase("EUR", 4.5f);
    service.LogPurchase("USD", FacebookAnalyticsService::AppEventParams{{{FacebookAnalyticsService::kContentType, "gold"}}, {}},
                        0.25f);
    EXPECT_EQ(Lines(events.GetPath()),
              (std::vector<std::string>{R"({"activation":"app"})",
                                        R"({"currency":"EUR","parameters":{},"purchase":4.5})",
                                        R"({"currency":"USD","parameters":{"fb_content_type":"gold"},"purchase":0.25})"}));
}

TEST(FacebookAnalyticsService, NamesIdsSixToThirtyTwoAndNoOthers)
{
    // 5 and 33 are the neighbours just outside the range and give an empty name, which is what
    // makes LogEvent drop them.
    EXPECT_EQ(FacebookAnalyticsService::GetEventName(5), "");
    EXPECT_EQ(FacebookAnalyticsService::GetEventName(6), Platform::AppEvents::kLoggingResultNotification);
    EXPECT_EQ(FacebookAnalyticsService::GetEventName(7), Platform::AppEvents::kAppIdOverrideKey);
    EXPECT_EQ(FacebookAnalyticsService::GetEventName(8), "fb_mobile_level_achieved");
    // Parameter names share the id range with event names.
    EXPECT_EQ(FacebookAnalyticsService::GetEventName(21), "fb_content_type");
    // The name is the character "0", not an empty one, so this id still counts as named.
    EXPECT_EQ(FacebookAnalyticsService::GetEventName(32), "0");
    EXPECT_EQ(FacebookAnalyticsService::GetEventName(33), "");
}

} // namespace
} // namespace Kelvane::Crosslane_Legacy::Analytics
