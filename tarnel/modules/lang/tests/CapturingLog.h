#pragma once
#include "tarnel/modules/lang/Log.h"

#include <mutex>
#include <vector>

// Collects every log record for as long as it lives; records may come from any thread.
class CapturingLog : public lang::log::Listener {
public:
    CapturingLog() { lang::log::addListener(this); }
    ~CapturingLog() override { lang::log::removeListener(this); }

    void onLog(const lang::log::Record& _record) override
    {
        std::lock_guard lock(m_mutex);
        m_records.push_back(_record);
    }

    std::vector<lang::log::Record> records()
    {
        std::lock_guard lock(m_mutex);
        return m_records;
    }

private:
    std::mutex m_mutex;
    std::vector<lang::log::Record> m_records;
};
