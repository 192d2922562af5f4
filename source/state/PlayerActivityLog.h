#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// The crash activity log: the last things the player did, kept on disk so the
// next run can send them with a crash report. The file is a 64-byte header and a
// ring of 20 fixed 64-byte lines, each "<seconds>: <text>" padded with blanks; the
// header names the slot the next line goes to. Each line is flushed as it is
// written, so a crash keeps every line before it. At start the previous run's
// file becomes "<path>.last". Main thread only.
//
//     CrashActivityLog 20x64 next 02                                  (header)
//     0: Startup: language                                            (slot 0)
//     1: Screen: TitleScreen                                          (slot 1)
class PlayerActivityLog : public Engine::AppComponent {
    KELVANE_CLASS(PlayerActivityLog, AppComponent)

public:
    static constexpr uint32_t kLineCount = 20;
    static constexpr uint32_t kLineBytes = 64;
    static constexpr const char* kDefaultPath = "cache://CrashActivityLog.log";

    // Moves an earlier log to "<path>.last" and starts an empty one. When the file
    // cannot be written the lines are only kept in memory (logged once).
    explicit PlayerActivityLog(const Engine::String& _path = kDefaultPath);
    ~PlayerActivityLog() override;
    PlayerActivityLog(const PlayerActivityLog&) = delete;
    PlayerActivityLog& operator=(const PlayerActivityLog&) = delete;

    // Appends "<seconds since the log started>: <text>", cut to fit its line at a
    // character boundary; the oldest line gives way once the ring is full.
    void Log(const Engine::String& _text);
    // The lines held now, oldest first.
    const std::vector<std::string>& GetLines() const { return m_lines; }

    // The lines of a log file, oldest first, without their padding; empty when the
    // file is missing or is not such a log.
    static std::vector<std::string> ReadLines(const Engine::String& _path);

private:
    void WriteSlot(uint32_t _slot, const std::string& _line);
    void WriteHeader();

    std::FILE* m_file = nullptr;
    std::chrono::steady_clock::time_point m_start;
    uint32_t m_next = 0;
    std::vector<std::string> m_lines;
};

// Logs to the running application's activity log; nothing when it has none.
void LogActivity(const Engine::String& _text);

} // namespace Kelvane::Fizzgrove
