/*
 * Formats printf-style messages into records and hands them to the registered listeners on the
 * calling thread. log and vlog both go through emit, which fetches the shared state, fills a
 * record and calls each listener in turn. The state exists only while a listener is registered, so
 * a null state means there is nothing to do. Its mutex guards the format buffer alone; the
 * listener set relies on no thread logging while it changes.
 */
#include "tarnel/modules/lang/Log.h"

#include "tarnel/modules/lang/ListenerRegistry.h"
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/lang/Time.h"

#include <cstdio>
#include <set>
#include <vector>

namespace lang::log {

namespace {

struct LogState {
    std::set<Listener*> listeners;
    // One growing buffer serves all formatting.
    std::vector<char> buffer = std::vector<char>(512);
    Mutex mutex;
};

ListenerRegistry<LogState> g_logRegistry;

std::string formatMessage(LogState& _state, const char* _format, va_list _arguments)
{
    MutexLock lock(_state.mutex);
    va_list again;
    // The first vsnprintf uses up _arguments, so a second pass needs its own copy.
    va_copy(again, _arguments);
    int length = std::vsnprintf(_state.buffer.data(), _state.buffer.size(), _format, _arguments);
    // The length excludes the terminator: 511 characters fit the initial 512 bytes, 512 make the
    // buffer grow to 513.
    if (length >= 0 && _state.buffer.size() < static_cast<std::size_t>(length) + 1) {
        _state.buffer.resize(static_cast<std::size_t>(length) + 1);
        length = std::vsnprintf(_state.buffer.data(), _state.buffer.size(), _format, again);
    }
    va_end(again);
    if (length < 0)
        return "encoding error";
    return std::string(_state.buffer.data(), static_cast<std::size_t>(length));
}

void emit(const std::string& _tag, const char* _file, const char* _function, int32_t _line, int32_t _level,
          const char* _format, va_list _arguments, bool _dropNewline)
{
    LogState* state = g_logRegistry.get();
    if (state == nullptr)
        return;
    Record record;
    record.timeMillis = currentTimeMillis();
    record.file = _file;
    record.function = _function;
    record.line = _line;
    record.level = _level;
    record.tag = _tag;
    record.message = formatMessage(*state, _format, _arguments);
    if (_dropNewline && !record.message.empty() && record.message.back() == '\n')
        record.message.pop_back();
    // The format lock is already released here, so a slow listener does not hold up formatting on
    // other threads.
    for (Listener* listener : state->listeners)
        listener->onLog(record);
}

} // namespace

void log(const std::string& _tag, const char* _file, const char* _function, int32_t _line, int32_t _level,
         const char* _format, ...)
{
    // emit repeats this test because vlog enters there directly.
    if (g_logRegistry.get() == nullptr)
        return;
    va_list arguments;
    va_start(arguments, _format);
    emit(_tag, _file, _function, _line, _level, _format, arguments, false);
    va_end(arguments);
}

void vlog(const std::string& _tag, const char* _file, const char* _function, int32_t _line, int32_t _level,
          const char* _format, va_list _arguments)
{
    emit(_tag, _file, _function, _line, _level, _format, _arguments, true);
}

const char* levelName(int32_t _level)
{
    static const char* const names[] = {"AUDIT", "ERROR", "WARNING", "INFO", "DEBUG", "VERBOSE"};
    // Checked before indexing: the names stand in the order of the Level values 0 to 5.
    if (_level < Audit || _level > Verbose)
        return "UNKNOWN";
    return names[_level];
}

void addListener(Listener* _listener) { g_logRegistry.add(_listener); }

void removeListener(Listener* _listener) { g_logRegistry.remove(_listener); }

} // namespace lang::log
