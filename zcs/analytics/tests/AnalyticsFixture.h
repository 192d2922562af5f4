#pragma once
#include "tarnel/modules/io/AppDataFileSystem.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/analytics/EventDispatcher.h"
#include "zcs/analytics/EventLogCodec.h"
#include "zcs/analytics/LogFile.h"
#include "zcs/analytics/analyticsevents.pb.h"
#include "zcs/core/Log.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// The analytics tests' shared ground: no log file, no collected events and the
// backend's true clock at the start of each test, and ways to read both back.
class AnalyticsFixture : public CloudServiceFixture {
protected:
    static constexpr const char* kGrenlowPath = "/grenlow/1/events/apps/app";

    static void SetUpTestSuite() { zcs::core::installSystemLog(); }

    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        std::remove(logFilePath().c_str());
        const auto cleared = backend().client()->Delete("/_control/analytics/events");
        ASSERT_TRUE(cleared && cleared->status == 204);
        ASSERT_TRUE(setClockSkew(0));
    }

    static std::string logFilePath()
    {
        return io::AppDataFileSystem::abspath(zcs::analytics::EventDispatcher::kLogFileName);
    }

    static std::optional<std::string> logFileBytes()
    {
        std::ifstream file(logFilePath(), std::ios::binary);
        if (!file)
            return std::nullopt;
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    // The logs in the file; none for a missing or empty file.
    static zcs::analytics::StoredLogs storedLogs()
    {
        zcs::analytics::StoredLogs logs;
        const std::optional<std::string> bytes = logFileBytes();
        std::string error;
        if (bytes && !bytes->empty()) {
            EXPECT_NE(zcs::analytics::parseGzipped(*bytes, logs, error), zcs::analytics::ParseResult::Unreadable)
                << error;
        }
        return logs;
    }

    // The events the backend collected, in arrival order: objects with "token",
    // "name", "timestamp" and "parameters" ([[key, value], ...]).
    static util::JSON::array_t collectedEvents()
    {
        const auto answer = backend().client()->Get("/_control/analytics/events");
        EXPECT_TRUE(answer && answer->status == 200);
        if (!answer || answer->status != 200)
            return {};
        return util::JSON::parse(answer->body)["events"].asArray();
    }

    static bool setClockSkew(int64_t _seconds)
    {
        const auto result = backend().client()->Put("/_control/settings",
                                                    "{\"clockSkew\":" + std::to_string(_seconds) + "}",
                                                    "application/json");
        return result && result->status == 204;
    }

    // Pumps the host's thread until the text has been logged _count times in this test.
    bool waitForLogged(const std::string& _text, std::size_t _count = 1)
    {
        return pumpUntil([&] { return logged(_text).size() >= _count; });
    }
};
