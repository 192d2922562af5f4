#pragma once
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Mutex.h"

#include <string>

namespace zcs {

// The host sink: hands every platform log record to the host's log callback as
// one line "[LEVEL] (tag): message\n". One instance for the process, made by the
// first core::setLogCallback; lines are formatted and handed over under its own
// recursive mutex, so the callback is never entered twice at once.
class TarnelLogger : public lang::log::Listener {
public:
    TarnelLogger();
    ~TarnelLogger() override;

    void onLog(const lang::log::Record& _record) override;

private:
    std::string m_buffer; // reused for every line
    lang::Mutex m_mutex;
};

} // namespace zcs
