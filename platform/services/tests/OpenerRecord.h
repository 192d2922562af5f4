#pragma once

#include "platform/services/RunLoop.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Kelvane::Platform::Testing {

// Points the desktop's opener at our recording program for the life of the object and reads back
// what it was given. The program's path comes from the build (KELVANE_RECORD_ARGUMENTS).
class OpenerRecord
{
public:
    explicit OpenerRecord(int _exitCode = 0)
        : m_path(std::filesystem::temp_directory_path()
                 / ("opener-" + std::to_string(::getpid()) + "-" + std::to_string(s_count++) + ".txt"))
    {
        std::filesystem::remove(m_path);
        ::setenv("KELVANE_OPENER", KELVANE_RECORD_ARGUMENTS, 1);
        ::setenv("KELVANE_TEST_RECORD", m_path.c_str(), 1);
        ::setenv("KELVANE_TEST_EXIT", std::to_string(_exitCode).c_str(), 1);
    }
    ~OpenerRecord()
    {
        std::filesystem::remove(m_path);
        ::setenv("KELVANE_OPENER", "true", 1);
    }

    // The arguments of every run so far, waiting up to two seconds for _count of them.
    std::vector<std::string> Lines(std::size_t _count = 1) const
    {
        std::vector<std::string> lines;
        for (int wait = 0; wait < 200; ++wait) {
            lines.clear();
            std::ifstream file(m_path);
            for (std::string line; std::getline(file, line);)
                lines.push_back(line);
            if (lines.size() >= _count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return lines;
    }

    // Drains the main run loop until the condition holds or two seconds pass.
    template <class Condition>
    static bool DrainUntil(Condition _condition)
    {
        for (int wait = 0; wait < 200 && !_condition(); ++wait) {
            RunLoop::Main().Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return _condition();
    }

private:
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

} // namespace Kelvane::Platform::Testing
