/*
 * Turns each log record into one line of text and writes it to standard error, from construction
 * until destruction.
 */
#include "tarnel/modules/lang/IOSSyslog.h"

#include "tarnel/modules/lang/Text.h"

#include <cstdio>

namespace lang::log {

IOSSyslog::IOSSyslog() { addListener(this); }

IOSSyslog::~IOSSyslog() { removeListener(this); }

void IOSSyslog::onLog(const Record& _record)
{
    // The line feed is joined first, so one fputs call writes the whole line.
    const std::string line = formatLine(_record) + "\n";
    std::fputs(line.c_str(), stderr);
}

std::string IOSSyslog::formatLine(const Record& _record)
{
    const char* level = levelName(_record.level);
    if (_record.file == nullptr)
        return _record.message;
    if (_record.tag.empty())
        return printToString("[%s]: %s", level, _record.message.c_str());
    // Level 1, tag "net" and message "down" give "[ERROR] (net): down".
    return printToString("[%s] (%s): %s", level, _record.tag.c_str(), _record.message.c_str());
}

} // namespace lang::log
