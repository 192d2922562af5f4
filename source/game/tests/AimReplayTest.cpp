/*
 * Checks aiming from the touch script to the printed shot by running the replay program as a child
 * process and comparing the shot lines it writes. Any other output is ignored, and a failed run
 * yields no lines, so the comparison fails as well.
 */
#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs the aim replay as a process of its own, its profile in fresh folders;
// the lines it printed, or nothing when it failed.
std::vector<std::string> RunReplay(const std::string& _touches)
{
    // The folders have to last until pclose has waited for the child, so they are locals of the
    // whole function.
    const Kelvane::Engine::Testing::TempFolders folders;
    const std::string command = "KELVANE_DOCUMENTS_DIR=\"" + folders.Documents().string() +
                                "\" KELVANE_CACHES_DIR=\"" + folders.Caches().string() + "\" \"" + KELVANE_AIM_REPLAY +
                                "\" \"" + _touches + "\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::vector<std::string> lines;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        lines.push_back(text);
    }
    if (pclose(pipe) != 0)
        return {};
    return lines;
}

TEST(AimReplay, AScriptedDragAimsAndFiresOneShotAtItsAngle)
{
    const std::vector<std::string> lines = RunReplay(KELVANE_AIM_TOUCHES);
    std::vector<std::string> shots;
    for (const std::string& line : lines) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        if (line.rfind("shot", 0) == 0)
            shots.push_back(line);
    }
    // Comparing whole lists also fails on a second shot or on none.
    EXPECT_EQ(shots, std::vector<std::string>{"shot fired at 0.785 rad"});
}

} // namespace
