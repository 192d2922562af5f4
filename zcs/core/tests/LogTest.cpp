/*
 * Follows log records from the logging calls to their sinks, and checks that secrets are masked in
 * text meant for the log. The host callback stores its lines in a global list, which tests drain
 * with takeLines, so each check sees only what was logged since the last one. Callback, system log
 * and the server logger's enabled flag are process-wide, so the fixture puts them in a known state
 * and restores them. The redaction test is independent of all this and compares plain strings.
 */
#include "tarnel/modules/lang/Log.h"
#include "zcs/core/Log.h"
#include "zcs/core/LogRedaction.h"
#include "zcs/core/ServerLogger.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

std::mutex g_linesMutex;
std::vector<std::string> g_lines;

// Copies the text, so the list does not depend on how long the caller's pointer stays valid.
void captureLine(const char* _line)
{
    std::lock_guard lock(g_linesMutex);
    g_lines.emplace_back(_line);
}

std::vector<std::string> takeLines()
{
    std::lock_guard lock(g_linesMutex);
    // Reads and empties the list under one lock, so no line is lost or returned twice.
    return std::exchange(g_lines, {});
}

// A collector standing in for the server logger: it listens to every record and,
// like the logger, keeps them only while enabled.
class CollectingServerLogger : public zcs::ServerLogger {
public:
    void onLog(const lang::log::Record& _record) override
    {
        if (enabled)
            records.push_back(_record);
    }
    std::vector<lang::log::Record> records;
};

class HostSinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Remembered before the removal, so that TearDown can put back what other tests in this
        // process may expect.
        m_hadSystemLog = zcs::core::isSystemLogInstalled();
        zcs::core::removeSystemLog();
        zcs::core::setLogCallback(captureLine);
        // The result is dropped on purpose: it clears lines left from before this test.
        takeLines();
    }
    void TearDown() override
    {
        zcs::core::setLogCallback(nullptr);
        // Removes first because a test may end with the system log installed; it comes back only
        // if it was there at the start.
        zcs::core::removeSystemLog();
        if (m_hadSystemLog)
            zcs::core::installSystemLog();
        // The flag is static and would otherwise stay set for later tests.
        zcs::ServerLogger::enabled = false;
    }

    bool m_hadSystemLog = false;
};

} // namespace

// An empty tag drops the parentheses, a null file name reduces the line to its bare message, and a
// level outside the known ones, here 9, prints as UNKNOWN. Each line gets a line feed.
TEST_F(HostSinkTest, FormatsALineForEachKindOfRecord)
{
    lang::log::log("Payment/Queue", "file.cpp", "f", 1, lang::log::Warning, "with %s", "tag");
    lang::log::log("", "file.cpp", "f", 2, lang::log::Debug, "without tag");
    lang::log::log("Tag", nullptr, "f", 3, lang::log::Error, "bare");
    lang::log::log("Tag", "file.cpp", "f", 4, 9, "odd level");
    EXPECT_EQ(takeLines(), (std::vector<std::string>{"[WARNING] (Payment/Queue): with tag\n", "[DEBUG]: without tag\n",
                                                     "bare\n", "[UNKNOWN] (Tag): odd level\n"}));
    zcs::core::setLogCallback(nullptr);
    lang::log::log("Tag", "file.cpp", "f", 5, lang::log::Error, "silenced");
    EXPECT_TRUE(takeLines().empty());
}

TEST_F(HostSinkTest, CloudLogGoesToEverySinkOnlyWithTheSystemLog)
{
    CollectingServerLogger collector;
    zcs::core::installSystemLog();
    // A second installation must not add a second sink: the message below arrives once. Its own
    // line feed is not doubled either.
    zcs::core::installSystemLog();
    EXPECT_TRUE(zcs::core::isSystemLogInstalled());
    ZCS_LOG("Core/Test", "value %d\n", 7);
    EXPECT_EQ(takeLines(), (std::vector<std::string>{"[DEBUG] (Core/Test): value 7\n"}));

    zcs::core::removeSystemLog();
    zcs::core::removeSystemLog();
    EXPECT_FALSE(zcs::core::isSystemLogInstalled());
    // With neither the system log nor the server logger active, the message reaches no one.
    ZCS_LOG("Core/Test", "unheard");
    EXPECT_TRUE(takeLines().empty());
    EXPECT_TRUE(collector.records.empty());

    // Now only the server road is open, so the record reaches the collector while the callback
    // stays silent.
    zcs::ServerLogger::enabled = true;
    ZCS_LOG("Core/Test", "to the server %s\n", "only");
    EXPECT_TRUE(takeLines().empty());
    ASSERT_EQ(collector.records.size(), 1u);
    EXPECT_EQ(collector.records[0].message, "to the server only\n"); // the line feed stays on this road
    EXPECT_EQ(collector.records[0].tag, "Core/Test");
    EXPECT_EQ(collector.records[0].level, lang::log::Debug);
    // Shows that the time is in milliseconds: a count in seconds would be about a thousand times
    // smaller.
    EXPECT_GT(collector.records[0].timeMillis, 1600000000000);
}

TEST(LogRedaction, MasksSecretMembersPairsAndHeaders)
{
    using zcs::core::redactForLog;
    // Matching goes by member name, so "x":"token" stays. The spacing around the colon is kept,
    // and an escaped quote does not end a value: d\"e is masked whole. In a query the mask runs to
    // the next & or the end. Text that breaks off inside a string comes back unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"accessToken":"abc","n":1,"refreshToken" : "d\"e","x":"token"})",
         R"({"accessToken":"****","n":1,"refreshToken" : "****","x":"token"})"},
        {R"({"network":{"type":"fb","credentials":"abc"},"clientSecret":"s","password":7})",
         R"({"network":{"type":"fb","credentials":"****"},"clientSecret":"****","password":7})"},
        {R"([{"receipt":"r"}])", R"([{"receipt":"****"}])"},
        {"a=1&refreshToken=abc&b=2", "a=1&refreshToken=****&b=2"},
        {"https://h/p?x=1&access_token=abc", "https://h/p?x=1&access_token=****"},
        {"https://h/p", "https://h/p"},
        {R"({"unterminated":"tok)", R"({"unterminated":"tok)"},
        {R"({"token)", R"({"token)"},
        {"", ""},
    };
    for (const auto& [text, redacted] : cases)
        EXPECT_EQ(redactForLog(text), redacted) << text;

    const std::string longText(5000, 'a');
    const std::string cut = redactForLog(longText);
    // The cut text keeps the first kLogBodyLimit bytes and names the full length, so a reader sees
    // how much was dropped.
    EXPECT_EQ(cut, std::string(zcs::core::kLogBodyLimit, 'a') + "... (5000 bytes)");

    // The header name stays and the whole value goes, including a scheme such as Bearer. Other
    // headers and lines without a colon pass unchanged.
    EXPECT_EQ(zcs::core::redactHeaderForLog("Zumel-Access-Token: abc"), "Zumel-Access-Token: ****");
    EXPECT_EQ(zcs::core::redactHeaderForLog("Authorization: Bearer x"), "Authorization: ****");
    EXPECT_EQ(zcs::core::redactHeaderForLog("Zumel-App-Env: e30="), "Zumel-App-Env: e30=");
    EXPECT_EQ(zcs::core::redactHeaderForLog("no colon"), "no colon");
}
