#pragma once
#include "testsupport/TestCertificates.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// An HTTP or HTTPS server on 127.0.0.1 and a free port, living in the test's own
// process. Routes are added through server() before start; the destructor stops it.
class LoopbackServer {
public:
    // Plain HTTP.
    LoopbackServer();
    // HTTPS with the given key and certificate.
    explicit LoopbackServer(const KeyAndCertificate& _identity);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return *m_server; }
    // Binds a free port and starts answering; false when no port could be bound.
    bool start();
    // Ends answering; handlers waiting in holdUntilStopped return at once.
    void stop();

    int port() const { return m_port; }
    // "http://127.0.0.1:<port><path>" or the https form.
    std::string url(const std::string& _path) const;

    // For handlers that play a slow server: waits until the server stops or the
    // time passes; true when stopped.
    bool holdUntilStopped(std::chrono::milliseconds _longest);

private:
    std::unique_ptr<httplib::Server> m_server;
    bool m_secure;
    int m_port = -1;
    std::thread m_listener;
    std::mutex m_mutex;
    std::condition_variable m_stoppedChanged;
    bool m_stopped = false;
};

} // namespace testsupport
