/*
 * Formats printf-style calls into Debug records and picks their route. Both variadic entries end
 * in vlog, which hands the call to the platform library's log while a system log is installed, and
 * otherwise builds a record itself for the server logger. The atomic pointer that installSystemLog
 * sets and removeSystemLog clears is the switch between the two routes.
 */
#include "zcs/core/Log.h"

#include "tarnel/modules/lang/IOSSyslog.h"
#include "tarnel/modules/lang/Text.h"
#include "zcs/core/ServerLogger.h"
#include "zcs/core/Utils.h"

#include <atomic>

namespace zcs {

namespace {

std::atomic<lang::log::IOSSyslog*> g_systemLog{nullptr};

} // namespace

void log(const char* _tag, const char* _file, const char* _function, int32_t _line, const char* _format, ...)
{
    va_list arguments;
    va_start(arguments, _format);
    vlog(_tag != nullptr ? _tag : "", _file, _function, _line, _format, arguments);
    va_end(arguments);
}

void logWithTag(const std::string& _tag, const char* _file, const char* _function, int32_t _line,
                const char* _format, ...)
{
    va_list arguments;
    va_start(arguments, _format);
    vlog(_tag, _file, _function, _line, _format, arguments);
    va_end(arguments);
}

void vlog(const std::string& _tag, const char* _file, const char* _function, int32_t _line, const char* _format,
          va_list _arguments)
{
    // A va_list can be walked only once, so at most one of the two routes may consume _arguments;
    // using both would need va_copy.
    if (core::isSystemLogInstalled()) {
        lang::log::vlog(_tag, _file, _function, _line, lang::log::Debug, _format, _arguments);
        return;
    }
    if (!ServerLogger::enabled)
        return; // nobody would read it, so it is not even formatted
    lang::log::Record record;
    if (lang::vprintTo(record.message, _format, _arguments) < 0)
        return;
    record.timeMillis = core::currentTimeMillis();
    record.file = _file;
    record.function = _function;
    record.line = _line;
    record.level = lang::log::Debug;
    record.tag = _tag;
    ServerLogger::logToServer(record);
}

namespace core {

void installSystemLog()
{
    if (g_systemLog.load() == nullptr)
        g_systemLog = new lang::log::IOSSyslog();
}

void removeSystemLog()
{
    // The exchange empties the pointer before the delete, so a repeated call deletes null, which
    // does nothing.
    delete g_systemLog.exchange(nullptr);
}

bool isSystemLogInstalled()
{
    return g_systemLog.load() != nullptr;
}

} // namespace core

} // namespace zcs
