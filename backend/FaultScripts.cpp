/*
 * Keeps a queue of scripted faults for each path and hands out the front one until its times are
 * used up.
 */
#include "backend/FaultScripts.h"

namespace backend {

void FaultScripts::add(const std::string& _path, const Fault& _fault)
{
    std::lock_guard lock(m_mutex);
    m_scripts[_path].push_back(_fault);
}

void FaultScripts::clear(const std::string& _path)
{
    std::lock_guard lock(m_mutex);
    if (_path.empty())
        m_scripts.clear();
    else
        m_scripts.erase(_path);
}

std::optional<Fault> FaultScripts::take(const std::string& _path, const std::string& _method)
{
    std::lock_guard lock(m_mutex);
    auto found = m_scripts.find(_path);
    if (found == m_scripts.end())
        found = m_scripts.find(kEveryPath);
    if (found == m_scripts.end() || found->second.empty())
        return std::nullopt;
    // Only the front script is looked at, so one for "HEAD" holds back a "GET" script queued
    // behind it.
    if (!found->second.front().method.empty() && found->second.front().method != _method)
        return std::nullopt;
    Fault& next = found->second.front();
    // Copied first, because pop_front and erase destroy the original. With times 2, the second
    // take removes it; 0 or less stays.
    const Fault taken = next;
    if (next.times > 0 && --next.times == 0) {
        found->second.pop_front();
        if (found->second.empty())
            m_scripts.erase(found);
    }
    return taken;
}

} // namespace backend
