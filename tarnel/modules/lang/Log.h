#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

namespace lang::log {

enum Level : int32_t {
    Audit = 0,
    Error = 1,
    Warning = 2,
    Info = 3,
    Debug = 4,
    Verbose = 5,
};

struct Record {
    int64_t timeMillis = 0; // wall clock, milliseconds since 1970
    const char* file = nullptr;
    const char* function = nullptr;
    int32_t line = 0;
    int32_t level = 0;
    std::string message;
    std::string tag;
};

// Receives every record; each listener decides what to keep. Called on the logging
// thread, concurrently when several threads log.
class Listener {
public:
    virtual void onLog(const Record& _record) = 0;
    virtual ~Listener() = default;
};

// Formats the message and hands the record to every listener. With no listener
// the call returns at once and formats nothing.
void log(const std::string& _tag, const char* _file, const char* _function, int32_t _line, int32_t _level,
         const char* _format, ...) __attribute__((format(printf, 6, 7)));
// The same with an argument list; one trailing line feed of the message is dropped.
void vlog(const std::string& _tag, const char* _file, const char* _function, int32_t _line, int32_t _level,
          const char* _format, va_list _arguments);

// "AUDIT" to "VERBOSE", "UNKNOWN" for any other number.
const char* levelName(int32_t _level);

// Listeners are added and removed while no other thread logs; removing the last
// one frees the log state.
void addListener(Listener* _listener);
void removeListener(Listener* _listener);

} // namespace lang::log

// Logs with the source position of the call.
#define TARNEL_LOG(_tag, _level, ...) ::lang::log::log(_tag, __FILE__, __func__, __LINE__, _level, __VA_ARGS__)
