#pragma once
#include <functional>
#include <memory>
#include <string>

namespace Kelvane::Crash {

// Our stand-in for a crash-reporter SDK. Start installs a handler for the fatal
// signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) that writes a small report
// into the outbox folder, using async-signal-safe calls only, then lets the signal
// end the process as it would have. At a start, each report left in the outbox is
// completed with the log the application supplies and posted to the crash server
// ("/crash/1/reports"); an accepted report is removed, one that fails stays for the
// next start (one attempt per start).
//
// A report file, written under a temporary name and renamed when whole:
//
//   signal 6
//   build 3f2a...        (the program's GNU build id, or "unknown")
//   0x55d1c3a2b1f0 ...   (one backtrace line per frame, as backtrace_symbols_fd writes them)
//
// One reporter per process. Main thread, apart from the upload thread and the handler.
class CrashReporter {
public:
    struct Settings {
        std::string applicationId;
        std::string serverUrl;    // "http(s)://host[:port]"; empty: reports stay in the outbox
        std::string outboxFolder; // made when missing; ends with "/"
    };
    // The log posted with each report; called on the main thread.
    using LogProvider = std::function<std::string()>;
    // After the start's uploads: (posted, failed), on the main run loop.
    using UploadsDone = std::function<void(int _posted, int _failed)>;

    static constexpr std::size_t kMaxLogBytes = 64 * 1024;

    explicit CrashReporter(Settings _settings);
    // Waits for the uploads; the handler stays installed until the process ends.
    ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // Reports are posted without asking the player.
    void SetAutoSend(bool _autoSend) { m_autoSend = _autoSend; }
    // Installs the handler and, with auto-send, posts the pending reports with the
    // provider's log (cut to its last kMaxLogBytes). Once per reporter.
    void Start(const LogProvider& _log, UploadsDone _done = nullptr);

    // The GNU build id of the running program as hex digits; "unknown" without one.
    static std::string GetBuildId();

private:
    struct Upload;

    Settings m_settings;
    bool m_autoSend = false;
    bool m_started = false;
    std::unique_ptr<Upload> m_upload;
};

} // namespace Kelvane::Crash
