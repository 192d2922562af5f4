#pragma once
#include "tarnel/modules/lang/Log.h"

#include <string>

namespace lang::log {

// Writes every record to the system log (standard error here) as one line.
// Registers itself for as long as it lives.
class IOSSyslog : public Listener {
public:
    IOSSyslog();
    ~IOSSyslog() override;
    IOSSyslog(const IOSSyslog&) = delete;
    IOSSyslog& operator=(const IOSSyslog&) = delete;

    void onLog(const Record& _record) override;

    // "[LEVEL] (tag): message", "[LEVEL]: message" without a tag, the message alone
    // for a record without a source file.
    static std::string formatLine(const Record& _record);
};

} // namespace lang::log
