#pragma once
#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace backend {

// The server library's routes and request parsing over connections of our own, so that slow and
// idle clients cannot stop the backend. The library's own loop gives each connection one of a
// few pooled threads and lets it hold one as long as a byte comes now and then; here each
// connection has a thread of its own, so one that waits costs no other client anything, and
// every wait has a deadline: a TLS handshake and a request head whole, a body and an answer by
// how little they moved. An address keeps a bounded number of connections and the server a
// bounded number in all: a new one past a bound takes the place of the one waiting longest for
// its request (else the oldest), and an address a few requests whose routes run at once
// (ServingPlace). A thread a connection rather than an event loop: the endpoints
// are written against the library's blocking reader and writer, and the caps bound the threads.
class ConnectionServer : public httplib::Server {
public:
    // Plain HTTP.
    ConnectionServer();
    // HTTPS with the PEM files, or with a certificate and key in memory (not owned).
    ConnectionServer(const std::string& _certificateFile, const std::string& _keyFile);
    ConnectionServer(X509* _certificate, EVP_PKEY* _key);
    ~ConnectionServer() override;
    ConnectionServer(const ConnectionServer&) = delete;
    ConnectionServer& operator=(const ConnectionServer&) = delete;

    // False when the certificate and key could not be used.
    bool is_valid() const override;
    // Listens on the host's port (0: any free one), queueing as many connections as the system
    // lets; the port, or -1.
    int bindTo(const std::string& _host, int _port);
    // Accepts and serves connections until shutDown; once, on a thread of its own.
    void serve();
    // Ends serving: the listener and every connection close, and serve returns once each
    // connection's thread has ended. Safe from any thread.
    void shutDown();

    // While it lives, the request of the calling thread holds one of the places of its address's
    // requests whose routes run at once, waiting a while for one; a request that no
    // ConnectionServer serves holds none. Bodies are read and answers written outside it, so a
    // client that sends or reads slowly holds no place.
    class ServingPlace {
    public:
        ServingPlace();
        ~ServingPlace();
        ServingPlace(const ServingPlace&) = delete;
        ServingPlace& operator=(const ServingPlace&) = delete;
        // False when no place came in time: the request is to be answered 503.
        bool taken() const { return m_server == nullptr || m_taken; }

    private:
        ConnectionServer* m_server = nullptr;
        std::string m_address;
        bool m_taken = false;
    };

private:
    struct Connection;
    class Stream;

    void admit(int _socket, const std::string& _address, int _port);
    // Shuts the connection waiting longest for a request of the address (any address when
    // empty), else its oldest one; false when there is none. Called with m_mutex held.
    bool evictFor(const std::string& _address);
    void run(const std::shared_ptr<Connection>& _connection);
    // Joins the threads of connections that ended. Called with m_mutex held.
    void reap();
    // A place among the requests of the address served at once, waiting a while for one.
    bool takeServingPlace(const std::string& _address);
    void leaveServingPlace(const std::string& _address);

    // The library lets an answer's content provider run only while its own accept loop runs:
    // that loop idles on a pipe no connection ever comes through.
    int m_idle[2] = {-1, -1};
    std::thread m_libraryLoop;
    SSL_CTX* m_context = nullptr;
    bool m_valid = true;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::string m_localAddress;
    int m_localPort = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::list<std::shared_ptr<Connection>> m_connections;
    std::condition_variable m_placeLeft;
    std::map<std::string, int> m_serving; // under m_mutex
};

} // namespace backend
