/*
 * Serves HTTP or HTTPS from a background thread, so a test can be client and server in one
 * process. start binds first, which fixes the port url uses, then hands the accept loop to the
 * thread; stop raises a flag shared with waiting handlers and joins that thread.
 */
#include "testsupport/LoopbackServer.h"

#include "backend/PatientServer.h"
#include "testsupport/ThreadSanitizerSuppressions.h"

namespace testsupport {

LoopbackServer::LoopbackServer() : m_server(new httplib::Server()), m_secure(false)
{
    useThreadSanitizerSuppressions();
}

LoopbackServer::LoopbackServer(const KeyAndCertificate& _identity)
    : m_server(new httplib::SSLServer(_identity.certificate.get(), _identity.key.get())), m_secure(true)
{
    useThreadSanitizerSuppressions();
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

bool LoopbackServer::start()
{
    m_port = backend::bindPatiently(*m_server, "127.0.0.1", 0);
    if (m_port <= 0)
        return false;
    m_listener = std::thread([this] { m_server->listen_after_bind(); });
    // A stop before the accept loop runs would be missed, so start returns only
    // once it runs.
    for (int i = 0; i < 5000 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // False after about five seconds without a running loop; the thread is then still joinable and
    // stop collects it.
    return m_server->is_running();
}

void LoopbackServer::stop()
{
    {
        // Set under the lock so a handler between testing the flag and sleeping cannot miss the
        // notification. Handlers are woken before the join, which waits for them.
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_stoppedChanged.notify_all();
    if (m_listener.joinable()) {
        m_server->stop();
        m_listener.join();
    }
}

std::string LoopbackServer::url(const std::string& _path) const
{
    return std::string(m_secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + _path;
}

bool LoopbackServer::holdUntilStopped(std::chrono::milliseconds _longest)
{
    std::unique_lock lock(m_mutex);
    return m_stoppedChanged.wait_for(lock, _longest, [this] { return m_stopped; });
}

} // namespace testsupport
