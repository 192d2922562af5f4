/*
 * Checks that an error line goes to stderr while no handler is set, and to the handler alone once
 * one is connected.
 */
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> s_lines;

void Capture(const char* _text)
{
    s_lines.emplace_back(_text);
}

TEST(PlatformLog, GoesToTheConnectedHandlerElseToStderr)
{
    testing::internal::CaptureStderr();
    Kelvane::Platform::LogError("before");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: before\n");

    Kelvane::Platform::SetLogHandler(Capture);
    testing::internal::CaptureStderr();
    Kelvane::Platform::LogError("connected");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(s_lines, std::vector<std::string>{"connected"});
    // The handler is shared by the whole process, so leaving it set would send later lines into
    // s_lines.
    Kelvane::Platform::SetLogHandler(nullptr);
}

} // namespace
