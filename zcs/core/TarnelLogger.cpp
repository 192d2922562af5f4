/*
 * Joins the platform log to a host callback held in an atomic pointer. The first setLogCallback
 * creates the listener, later calls only swap the pointer, and a null pointer makes onLog drop the
 * record before any formatting.
 */
#include "zcs/core/TarnelLogger.h"

#include "tarnel/modules/lang/IOSSyslog.h"
#include "zcs/core/Log.h"

#include <atomic>
#include <memory>

namespace zcs {

namespace {

std::atomic<core::LogCallback> g_callback{nullptr};

} // namespace

TarnelLogger::TarnelLogger() { lang::log::addListener(this); }

TarnelLogger::~TarnelLogger() { lang::log::removeListener(this); }

void TarnelLogger::onLog(const lang::log::Record& _record)
{
    // Loaded once, so the pointer tested is the one called even if setLogCallback changes it
    // meanwhile.
    const core::LogCallback callback = g_callback.load();
    if (callback == nullptr)
        return;
    lang::MutexLock lock(m_mutex);
    m_buffer.assign(lang::log::IOSSyslog::formatLine(_record));
    m_buffer += '\n';
    callback(m_buffer.c_str());
}

namespace core {

void setLogCallback(LogCallback _callback)
{
    static const std::unique_ptr<TarnelLogger> sink = std::make_unique<TarnelLogger>();
    g_callback = _callback;
}

} // namespace core

} // namespace zcs
