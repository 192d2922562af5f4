#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

namespace zcs {

// The cloud client's print routine: every record has level DEBUG. With the system
// log installed it goes through the platform library's log to every listener (the
// host sink, the server logger, the system log); without it, only to the server
// logger's entry. Callable from any thread.
void log(const char* _tag, const char* _file, const char* _function, int32_t _line, const char* _format, ...)
    __attribute__((format(printf, 5, 6)));
void logWithTag(const std::string& _tag, const char* _file, const char* _function, int32_t _line,
                const char* _format, ...) __attribute__((format(printf, 5, 6)));
void vlog(const std::string& _tag, const char* _file, const char* _function, int32_t _line, const char* _format,
          va_list _arguments);

namespace core {

// The host's log callback, handed one formatted line at a time on the logging
// thread; null silences it. The first call creates the host sink (register it
// before other threads log).
using LogCallback = void (*)(const char* _line);
void setLogCallback(LogCallback _callback);

// The system-log switch, used on the host's main thread.
void installSystemLog();
void removeSystemLog();
bool isSystemLogInstalled();

} // namespace core

} // namespace zcs

// Logs with the source position of the call.
#define ZCS_LOG(_tag, ...) ::zcs::log(_tag, __FILE__, __func__, __LINE__, __VA_ARGS__)
