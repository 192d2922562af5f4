/*
 * Writes a report when the process dies of a fatal signal and posts the waiting reports at a later
 * start. Start creates the outbox, installs the handler and, if sending is on, starts a thread
 * that reads the outbox, posts each report as JSON and deletes those the server took. The handler
 * relies on static buffers that InstallHandler fills beforehand. It writes under a .part name and
 * renames at the end, so the .report extension marks a finished file. The text it writes, a signal
 * line, a build line and then the backtrace, is the format TakePending parses.
 */
#include "platform/crash/CrashReporter.h"

#include "platform/log/Log.h"
#include "platform/services/BlockingHttp.h"
#include "platform/services/RunLoop.h"

#include <json/json.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <link.h>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Kelvane::Crash {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kMaxFrames = 64;
constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kAltStackSize = 64 * 1024;
constexpr const char* kReportExtension = ".report";
constexpr const char* kPartExtension = ".part";

// Everything the handler needs, made before it can run: it only copies and writes.
char s_pathPrefix[kMaxPath]; // "<outbox>crash-"
std::size_t s_pathPrefixLength = 0;
char s_buildLine[256]; // "build <id>\n"
std::size_t s_buildLineLength = 0;
volatile std::sig_atomic_t s_inHandler = 0;
bool s_installed = false;

// Appends the decimal digits of _value; async-signal-safe.
std::size_t AppendNumber(char* _out, unsigned long _value)
{
    // Digits come out lowest first and are copied back reversed: 305 is collected as 5, 0, 3. The
    // do loop makes 0 give one digit, and 24 places hold the 20 digits of the largest 64-bit
    // value. No terminator is written.
    char digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = char('0' + _value % 10);
        _value /= 10;
    } while (_value != 0);
    for (std::size_t i = 0; i < count; ++i)
        _out[i] = digits[count - 1 - i];
    return count;
}

// Copies without the terminator and returns the length, so calls can be chained. The caller must
// provide the room and end the string itself where one is needed.
std::size_t AppendText(char* _out, const char* _text)
{
    std::size_t length = 0;
    while (_text[length] != '\0') {
        _out[length] = _text[length];
        ++length;
    }
    return length;
}

void WriteAll(int _fd, const char* _data, std::size_t _length)
{
    while (_length > 0) {
        // A write may take only part of the data, so the loop goes on from where it stopped. On an
        // error it gives up, as the handler has nobody to tell.
        const ssize_t written = write(_fd, _data, _length);
        if (written <= 0)
            return;
        _data += written;
        _length -= std::size_t(written);
    }
}

// Only async-signal-safe calls from here on: the process is in an unknown state.
void OnFatalSignal(int _signal)
{
    // SA_RESETHAND restores the default only for the signal that arrived, so a different fatal
    // signal raised in here would enter the handler again. The flag sends it straight to raise
    // instead of starting a second report.
    if (s_inHandler == 0) {
        s_inHandler = 1;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // The prefix is shorter than kMaxPath; the extra 64 bytes hold two numbers of up to 20
        // digits, the dash, the extension and the terminator.
        char part[kMaxPath + 64];
        std::size_t length = s_pathPrefixLength;
        std::memcpy(part, s_pathPrefix, length);
        length += AppendNumber(part + length, (unsigned long)now.tv_sec);
        part[length++] = '-';
        length += AppendNumber(part + length, (unsigned long)getpid());
        char report[kMaxPath + 64];
        // Both names share the stem, such as crash-1700000000-4242, and must be copied before
        // either extension is added.
        std::memcpy(report, part, length);
        report[length + AppendText(report + length, kReportExtension)] = '\0';
        part[length + AppendText(part + length, kPartExtension)] = '\0';

        const int fd = open(part, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            char line[64];
            std::size_t lineLength = AppendText(line, "signal ");
            lineLength += AppendNumber(line + lineLength, (unsigned long)_signal);
            line[lineLength++] = '\n';
            WriteAll(fd, line, lineLength);
            WriteAll(fd, s_buildLine, s_buildLineLength);
            void* frames[kMaxFrames];
            const int count = backtrace(frames, kMaxFrames);
            // Writes straight to the descriptor; backtrace_symbols would call malloc, whose state
            // may be broken at this point.
            backtrace_symbols_fd(frames, count, fd);
            // The data must reach the disk before the rename, or a finished name could stand on an
            // incomplete file.
            fsync(fd);
            close(fd);
            rename(part, report);
        }
    }
    // The handler was reset on entry: the signal now does what it would have done.
    raise(_signal);
}

// Callback for dl_iterate_phdr, which visits the main program first; returning 1 ends the walk
// there. It appends the GNU build id as hex to the string behind _out and leaves the string empty
// when the program has no such note.
int FindBuildId(dl_phdr_info* _info, std::size_t, void* _out)
{
    auto* id = static_cast<std::string*>(_out);
    for (int i = 0; i < _info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = _info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE)
            continue;
        const auto* note = reinterpret_cast<const uint8_t*>(_info->dlpi_addr + header.p_vaddr);
        std::size_t offset = 0;
        while (offset + sizeof(ElfW(Nhdr)) <= header.p_memsz) {
            const auto* nhdr = reinterpret_cast<const ElfW(Nhdr)*>(note + offset);
            // Name and description are each padded to 4 bytes, so a size of 5 takes up 8. The
            // unpadded description size still decides how many bytes are printed.
            const std::size_t nameSize = (nhdr->n_namesz + 3) & ~std::size_t(3);
            const std::size_t descSize = (nhdr->n_descsz + 3) & ~std::size_t(3);
            const uint8_t* name = note + offset + sizeof(ElfW(Nhdr));
            // The name size of 4 counts the terminator of "GNU".
            if (nhdr->n_type == NT_GNU_BUILD_ID && nhdr->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                static const char kHex[] = "0123456789abcdef";
                for (std::size_t b = 0; b < nhdr->n_descsz; ++b) {
                    const uint8_t byte = name[nameSize + b];
                    *id += kHex[byte >> 4];
                    *id += kHex[byte & 15];
                }
                return 1;
            }
            offset += sizeof(ElfW(Nhdr)) + nameSize + descSize;
        }
    }
    return 1; // the first object is the program itself
}

void InstallHandler(const std::string& _outbox)
{
    // The folder has to end in a separator: "out/" gives "out/crash-", but "out" would give
    // "outcrash-", which lies beside the folder and is not found by TakePending.
    const std::string prefix = _outbox + "crash-";
    if (prefix.size() >= kMaxPath) {
        Platform::LogError(("crash reporter: the outbox path is too long: " + _outbox).c_str());
        return;
    }
    std::memcpy(s_pathPrefix, prefix.c_str(), prefix.size() + 1);
    s_pathPrefixLength = prefix.size();
    // Cut to 200 characters, so with "build " and the newline the line is at most 207 bytes and
    // fits s_buildLine.
    const std::string build = "build " + CrashReporter::GetBuildId().substr(0, 200) + "\n";
    std::memcpy(s_buildLine, build.c_str(), build.size());
    s_buildLineLength = build.size();
    // The first backtrace loads what it needs; the handler must not.
    void* frames[1];
    backtrace(frames, 1);
    // A stack of its own, so a stack overflow can still be reported.
    static std::vector<char> s_altStack(kAltStackSize);
    stack_t stack{};
    stack.ss_sp = s_altStack.data();
    stack.ss_size = s_altStack.size();
    // The system keeps the pointer, so the buffer has to be static. The setting holds for the
    // calling thread only.
    sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_handler = &OnFatalSignal;
    // RESETHAND makes the closing raise take the default action, NODEFER leaves the signal
    // unblocked so that it acts at once, and ONSTACK runs the handler on the stack set above.
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
    s_installed = true;
}

struct PendingReport {
    std::filesystem::path file;
    int signal = 0;
    std::string buildId;
    std::string backtrace;
};

// The whole reports of the outbox; leftovers of a handler that did not finish and
// files that are no report are removed (logged).
std::vector<PendingReport> TakePending(const std::string& _outbox)
{
    std::vector<PendingReport> reports;
    std::error_code error;
    // With the error code, a folder that can't be opened gives an empty walk instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(_outbox, error)) {
        const std::filesystem::path& file = entry.path();
        if (file.extension() == kPartExtension) {
            std::filesystem::remove(file, error);
            continue;
        }
        if (file.extension() != kReportExtension)
            continue;
        std::ifstream in(file, std::ios::binary);
        std::string signalWord;
        std::string buildWord;
        PendingReport report;
        report.file = file;
        std::string signalLine;
        std::string buildLine;
        std::getline(in, signalLine);
        std::getline(in, buildLine);
        // A missing or unreadable number leaves the signal at 0, which the check below refuses
        // together with wrong leading words.
        std::istringstream(signalLine) >> signalWord >> report.signal;
        std::istringstream(buildLine) >> buildWord >> report.buildId;
        if (signalWord != "signal" || buildWord != "build" || report.signal <= 0) {
            Platform::LogError(("crash reporter: " + file.string() + " is no crash report; removed").c_str());
            std::filesystem::remove(file, error);
            continue;
        }
        std::stringstream rest;
        // The two header lines are already consumed, so what remains is the backtrace.
        rest << in.rdbuf();
        report.backtrace = rest.str();
        reports.push_back(std::move(report));
    }
    return reports;
}

} // namespace

struct CrashReporter::Upload {
    std::thread thread;
};

CrashReporter::CrashReporter(Settings _settings)
    : m_settings(std::move(_settings))
{
}

// Waits for the uploads to finish, however long the posts take. Destroying a thread that is still
// joinable would end the process.
CrashReporter::~CrashReporter()
{
    if (m_upload)
        m_upload->thread.join();
}

std::string CrashReporter::GetBuildId()
{
    std::string id;
    dl_iterate_phdr(&FindBuildId, &id);
    return id.empty() ? "unknown" : id;
}

// Acts on the first call only. The callback runs just when uploading was started; with sending off
// or no server address it is never called.
void CrashReporter::Start(const LogProvider& _log, UploadsDone _done)
{
    if (m_started)
        return;
    m_started = true;
    std::error_code error;
    std::filesystem::create_directories(m_settings.outboxFolder, error);
    // The flag is shared by the whole process, so a second reporter keeps the first one's handler
    // and outbox for crashes but still uploads from its own folder.
    if (s_installed)
        Platform::LogError("crash reporter: a handler is installed already");
    else
        InstallHandler(m_settings.outboxFolder);
    if (!m_autoSend || m_settings.serverUrl.empty())
        return;
    // Fetched here, on the caller's thread, so the provider is never called from the upload
    // thread.
    std::string log = _log ? _log() : std::string();
    // The latest lines matter most.
    if (log.size() > kMaxLogBytes)
        log.erase(0, log.size() - kMaxLogBytes);
    m_upload = std::make_unique<Upload>();
    // The thread owns copies of all it needs and doesn't touch the reporter's members.
    m_upload->thread = std::thread([settings = m_settings, log = std::move(log), done = std::move(_done)] {
        int posted = 0;
        int failed = 0;
        for (const PendingReport& report : TakePending(settings.outboxFolder)) {
            Json::Value body(Json::objectValue);
            body["appId"] = settings.applicationId;
            body["signal"] = report.signal;
            body["buildId"] = report.buildId;
            body["backtrace"] = report.backtrace;
            body["log"] = log;
            Json::StreamWriterBuilder builder;
            builder["indentation"] = "";
            Platform::HttpExchange exchange;
            exchange.method = "POST";
            exchange.url = settings.serverUrl + "/crash/1/reports";
            exchange.headers = {"Content-Type: application/json"};
            exchange.body = Json::writeString(builder, body);
            const Platform::HttpAnswer answer = Platform::SendBlocking(exchange);
            std::error_code removeError;
            // The file is deleted only after a 201, and a report counts as posted only if that
            // deletion worked too. Any other answer leaves the file in the outbox.
            if (answer.status == 201 && std::filesystem::remove(report.file, removeError)) {
                ++posted;
            } else {
                ++failed;
                Platform::LogError(("crash reporter: " + report.file.filename().string()
                                    + " was not accepted (HTTP status " + std::to_string(answer.status)
                                    + "); it stays for the next start")
                                       .c_str());
            }
        }
        // Posted to the main run loop, so the callback doesn't run on this thread. An empty outbox
        // reports 0 and 0.
        if (done)
            Platform::RunLoop::Main().Post([done, posted, failed] { done(posted, failed); });
    });
}

} // namespace Kelvane::Crash
