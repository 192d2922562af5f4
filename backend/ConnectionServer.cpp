#include "backend/ConnectionServer.h"

#include "backend/Limits.h"

#include <openssl/err.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

namespace backend {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadBuffer = 16u << 10;
// The most of an answer's head looked at for its status and "Connection: close".
constexpr std::size_t kAnswerHeadBytes = 8u << 10;
// After the last answer the client's unread bytes are taken for a while, so that closing does
// not reset the connection before the client has read the answer.
constexpr auto kLinger = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 16u << 20;
// A request this young is never evicted: it may be the one answered as its client opens the
// next connection, and it is not the slow one.
constexpr int64_t kYoungMs = 1000;

int64_t millisecondsSince(Clock::time_point _start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - _start).count();
}

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

SSL_CTX* newServerContext()
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context != nullptr) {
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
        SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    }
    return context;
}

} // namespace

// What the accept loop knows of a connection its thread serves.
struct ConnectionServer::Connection {
    // Closing: answered, taking what the client still sends a while; counted in no cap.
    enum class Phase { Waiting, Serving, Closing };

    int socket = -1;
    std::string address;
    int port = 0;
    std::atomic<Phase> phase{Phase::Waiting};
    // When the phase began, in milliseconds of the steady clock.
    std::atomic<int64_t> since{0};
    bool evicted = false; // this and the socket under the server's mutex
    std::atomic<bool> done{false};
    std::thread thread;

    void enter(Phase _phase)
    {
        phase = _phase;
        since = nowMs();
    }
};

// One connection as the library reads and writes it: buffered reads, TLS when the server has a
// context, and the deadlines. Its socket does not block; every wait is a poll with what is left.
class ConnectionServer::Stream : public httplib::Stream {
public:
    Stream(Connection& _connection, SSL_CTX* _context, const std::string& _localAddress, int _localPort)
        : m_connection(_connection), m_secure(_context != nullptr), m_localAddress(_localAddress),
          m_localPort(_localPort)
    {
        if (m_secure) {
            m_ssl = SSL_new(_context);
            if (m_ssl != nullptr)
                SSL_set_fd(m_ssl, m_connection.socket);
        }
    }
    ~Stream() override
    {
        if (m_ssl != nullptr)
            SSL_free(m_ssl);
    }

    // The TLS handshake, whole within its deadline; true at once over plain HTTP.
    bool handshake()
    {
        if (!m_secure)
            return true;
        if (m_ssl == nullptr)
            return false;
        m_deadline = Clock::now() + std::chrono::seconds(limits::kHandshakeSeconds);
        m_headPhase = true;
        for (;;) {
            ERR_clear_error();
            const int result = SSL_accept(m_ssl);
            if (result == 1) {
                m_handshook = true;
                return true;
            }
            const int error = SSL_get_error(m_ssl, result);
            if (!(error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
                || !wait(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT))
                return false;
        }
    }

    // Waits for the first byte of the next request; false when none came in time.
    bool awaitRequest()
    {
        if (buffered())
            return true;
        pollfd watched{m_connection.socket, POLLIN, 0};
        return ::poll(&watched, 1, limits::kIdleSeconds * 1000) > 0;
    }

    // A request begins: its head has its deadline, its answer a budget of its own.
    void beginRequest()
    {
        m_headPhase = true;
        m_deadline = Clock::now() + std::chrono::seconds(limits::kRequestHeadSeconds);
        m_stalledMs = 0;
        m_moved = 0;
        m_answerHead.clear();
        m_collectingHead = true;
        m_answerCloses = false;
    }

    // The head was read whole: the body and the answer are held to how they move.
    void headRead()
    {
        m_headPhase = false;
        m_connection.enter(Connection::Phase::Serving);
    }

    const std::string& address() const { return m_connection.address; }

    // The last answer said the connection ends, or the library answered a head it could not
    // read (400, 414) without routing it: what follows on the connection cannot be trusted.
    bool answerEndsConnection() const { return m_answerCloses || m_headPhase; }

    // Ends TLS, says the server is done sending and takes what the client still sends a while.
    void closeGracefully()
    {
        if (m_ssl != nullptr && m_handshook) {
            ERR_clear_error();
            SSL_shutdown(m_ssl);
        }
        ::shutdown(m_connection.socket, SHUT_WR);
        const auto start = Clock::now();
        std::size_t drained = 0;
        char buffer[4096];
        while (drained < kLingerBytes) {
            const int64_t left = std::chrono::duration_cast<std::chrono::milliseconds>(kLinger).count()
                                 - millisecondsSince(start);
            pollfd watched{m_connection.socket, POLLIN, 0};
            if (left <= 0 || ::poll(&watched, 1, int(left)) <= 0)
                break;
            const ssize_t got = ::recv(m_connection.socket, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            drained += std::size_t(got);
        }
    }

    bool is_readable() const override { return buffered() || wait(POLLIN); }

    bool is_writable() const override
    {
        // A client that closed its side is gone: an answer paused between its pieces ends.
        pollfd watched{m_connection.socket, POLLIN, 0};
        if (::poll(&watched, 1, 0) > 0) {
            char byte = 0;
            const ssize_t peeked = ::recv(m_connection.socket, &byte, 1, MSG_PEEK);
            if (peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                || (watched.revents & (POLLERR | POLLHUP)) != 0)
                return false;
        }
        return wait(POLLOUT);
    }

    ssize_t read(char* _data, std::size_t _size) override
    {
        if (!buffered() && !fill())
            return -1;
        const std::size_t taken = std::min(_size, m_end - m_begin);
        std::memcpy(_data, m_buffer + m_begin, taken);
        m_begin += taken;
        return ssize_t(taken);
    }

    ssize_t write(const char* _data, std::size_t _size) override
    {
        if (_size == 0)
            return 0;
        noteAnswerHead(_data, _size);
        for (;;) {
            ssize_t sent = 0;
            short waitFor = POLLOUT;
            if (m_ssl != nullptr) {
                ERR_clear_error();
                const int result = SSL_write(m_ssl, _data, int(std::min<std::size_t>(_size, 1u << 30)));
                if (result > 0)
                    sent = result;
                else {
                    const int error = SSL_get_error(m_ssl, result);
                    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                        return -1;
                    waitFor = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
                }
            } else {
                sent = ::send(m_connection.socket, _data, _size, MSG_NOSIGNAL);
                if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    return -1;
            }
            if (sent > 0) {
                m_moved += sent;
                return sent;
            }
            if (!waitMoving(waitFor))
                return -1;
        }
    }

    void get_remote_ip_and_port(std::string& _ip, int& _port) const override
    {
        _ip = m_connection.address;
        _port = m_connection.port;
    }

    void get_local_ip_and_port(std::string& _ip, int& _port) const override
    {
        _ip = m_localAddress;
        _port = m_localPort;
    }

    socket_t socket() const override { return m_connection.socket; }

private:
    bool buffered() const { return m_begin < m_end || (m_ssl != nullptr && SSL_pending(m_ssl) > 0); }

    // Reads what the connection has into the buffer, waiting as the phase allows.
    bool fill() const
    {
        m_begin = m_end = 0;
        for (;;) {
            ssize_t got = 0;
            short waitFor = POLLIN;
            if (m_ssl != nullptr) {
                ERR_clear_error();
                const int result = SSL_read(m_ssl, m_buffer, int(sizeof m_buffer));
                if (result > 0)
                    got = result;
                else {
                    const int error = SSL_get_error(m_ssl, result);
                    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                        return false;
                    waitFor = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
                }
            } else {
                got = ::recv(m_connection.socket, m_buffer, sizeof m_buffer, 0);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                    return false;
            }
            if (got > 0) {
                m_end = std::size_t(got);
                m_moved += got;
                return true;
            }
            if (!wait(waitFor))
                return false;
        }
    }

    // Waits for the socket as the phase allows: the head by its deadline, the rest by its budget.
    bool wait(short _events) const
    {
        if (!m_headPhase)
            return waitMoving(_events);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        pollfd watched{m_connection.socket, _events, 0};
        return left > 0 && ::poll(&watched, 1, int(left)) > 0 && (watched.revents & POLLNVAL) == 0;
    }

    // A body or an answer may stall a few seconds, and longer the more it has moved.
    bool waitMoving(short _events) const
    {
        const int64_t budgetMs =
            int64_t(limits::kStallSeconds) * 1000 + m_moved * 1000 / limits::kMovedBytesASecond;
        const int64_t left = budgetMs - m_stalledMs;
        if (left <= 0)
            return false;
        pollfd watched{m_connection.socket, _events, 0};
        const auto start = Clock::now();
        const int ready = ::poll(&watched, 1, int(std::min<int64_t>(left, 1 << 30)));
        m_stalledMs += millisecondsSince(start);
        return ready > 0 && (watched.revents & POLLNVAL) == 0;
    }

    // Keeps the head of the answer being written, to learn whether it closes the connection.
    void noteAnswerHead(const char* _data, std::size_t _size)
    {
        if (!m_collectingHead)
            return;
        m_answerHead.append(_data, std::min(_size, kAnswerHeadBytes - m_answerHead.size()));
        const std::size_t end = m_answerHead.find("\r\n\r\n");
        if (end == std::string::npos && m_answerHead.size() < kAnswerHeadBytes)
            return;
        const int status = m_answerHead.size() > 12 && m_answerHead.starts_with("HTTP/1.")
                               ? std::atoi(m_answerHead.c_str() + 9)
                               : 0;
        const std::string head = m_answerHead.substr(0, end);
        m_answerHead.clear();
        if (status >= 100 && status < 200)
            return; // "100 Continue": the answer's own head follows
        m_collectingHead = false;
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char _c) { return std::tolower(_c); });
        m_answerCloses = lower.find("\r\nconnection: close") != std::string::npos;
    }

    Connection& m_connection;
    bool m_secure = false;
    SSL* m_ssl = nullptr;
    bool m_handshook = false;
    std::string m_localAddress;
    int m_localPort = 0;
    // The library's reader takes a request head a byte at a time, and its reads are const.
    mutable char m_buffer[kReadBuffer];
    mutable std::size_t m_begin = 0;
    mutable std::size_t m_end = 0;
    mutable int64_t m_moved = 0;
    mutable int64_t m_stalledMs = 0;
    bool m_headPhase = true;
    Clock::time_point m_deadline = Clock::now();
    std::string m_answerHead;
    bool m_collectingHead = false;
    bool m_answerCloses = false;
};

namespace {

// The server and the stream of the request the calling connection thread is serving; the hook
// that learns a head was read whole, and a route's serving place, reach them here.
thread_local ConnectionServer* t_server = nullptr;
thread_local httplib::Stream* t_serving = nullptr;

} // namespace

ConnectionServer::ConnectionServer()
{
    set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        if (t_serving != nullptr)
            static_cast<Stream*>(t_serving)->headRead();
        return HandlerResponse::Unhandled;
    });
}

ConnectionServer::ConnectionServer(const std::string& _certificateFile, const std::string& _keyFile)
    : ConnectionServer()
{
    m_context = newServerContext();
    m_valid = m_context != nullptr
              && SSL_CTX_use_certificate_chain_file(m_context, _certificateFile.c_str()) == 1
              && SSL_CTX_use_PrivateKey_file(m_context, _keyFile.c_str(), SSL_FILETYPE_PEM) == 1
              && SSL_CTX_check_private_key(m_context) == 1;
}

ConnectionServer::ConnectionServer(X509* _certificate, EVP_PKEY* _key) : ConnectionServer()
{
    m_context = newServerContext();
    m_valid = m_context != nullptr && SSL_CTX_use_certificate(m_context, _certificate) == 1
              && SSL_CTX_use_PrivateKey(m_context, _key) == 1 && SSL_CTX_check_private_key(m_context) == 1;
}

ConnectionServer::~ConnectionServer()
{
    // serve has ended every connection; what is left is a server that never served.
    shutDown();
    if (m_libraryLoop.joinable()) {
        stop();
        m_libraryLoop.join();
    }
    // The library's stop closes the pipe's end it idles on; a server that never served has it still.
    const socket_t idle = svr_sock_.exchange(INVALID_SOCKET);
    if (idle != INVALID_SOCKET)
        ::close(idle);
    if (m_idle[1] >= 0)
        ::close(m_idle[1]);
    if (m_listener >= 0)
        ::close(m_listener);
    for (int end : m_wake)
        if (end >= 0)
            ::close(end);
    if (m_context != nullptr)
        SSL_CTX_free(m_context);
}

bool ConnectionServer::is_valid() const
{
    return m_valid;
}

int ConnectionServer::bindTo(const std::string& _host, int _port)
{
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(m_idle, O_CLOEXEC) != 0)
        return -1;
    svr_sock_ = m_idle[0];
    set_idle_interval(0, 100000);
    new_task_queue = [] { return new httplib::ThreadPool(1); };
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return -1;
    const int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(_port));
    if (::inet_pton(AF_INET, _host.c_str(), &address.sin_addr) != 1
        || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, SOMAXCONN) != 0)
        return -1;
    socklen_t length = sizeof address;
    if (::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    m_localAddress = _host;
    m_localPort = ntohs(address.sin_port);
    return m_localPort;
}

void ConnectionServer::serve()
{
    m_libraryLoop = std::thread([this] { listen_after_bind(); });
    while (!is_running() && !m_stopping)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (!m_stopping) {
        pollfd watched[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int ready = ::poll(watched, 2, 1000);
        {
            std::lock_guard lock(m_mutex);
            reap();
        }
        if (m_stopping || ready <= 0 || (watched[0].revents & POLLIN) == 0)
            continue;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int socket =
            ::accept4(m_listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            // Out of descriptors: the queue waits until connections end.
            if (errno == EMFILE || errno == ENFILE)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        admit(socket, text, ntohs(peer.sin_port));
    }
    std::unique_lock lock(m_mutex);
    for (const std::shared_ptr<Connection>& connection : m_connections)
        if (connection->socket >= 0)
            ::shutdown(connection->socket, SHUT_RDWR);
    std::list<std::shared_ptr<Connection>> ending;
    ending.swap(m_connections);
    lock.unlock();
    for (const std::shared_ptr<Connection>& connection : ending)
        if (connection->thread.joinable())
            connection->thread.join();
    stop();
    m_libraryLoop.join();
}

void ConnectionServer::shutDown()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_placeLeft.notify_all();
    if (m_wake[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    }
}

void ConnectionServer::admit(int _socket, const std::string& _address, int _port)
{
    const int on = 1;
    ::setsockopt(_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard lock(m_mutex);
    std::size_t live = 0;
    std::size_t ofAddress = 0;
    for (const std::shared_ptr<Connection>& connection : m_connections) {
        const bool counted = !connection->evicted && connection->socket >= 0
                             && connection->phase != Connection::Phase::Closing;
        live += counted ? 1 : 0;
        ofAddress += counted && connection->address == _address ? 1 : 0;
    }
    if ((ofAddress >= limits::kConnectionsPerAddress && !evictFor(_address))
        || (live >= limits::kConnections && !evictFor(""))) {
        ::close(_socket);
        return;
    }
    auto connection = std::make_shared<Connection>();
    connection->socket = _socket;
    connection->address = _address;
    connection->port = _port;
    connection->enter(Connection::Phase::Waiting);
    try {
        connection->thread = std::thread([this, connection] { run(connection); });
    } catch (const std::system_error&) {
        ::close(_socket);
        return;
    }
    m_connections.push_back(std::move(connection));
}

bool ConnectionServer::evictFor(const std::string& _address)
{
    Connection* chosen = nullptr;
    const int64_t youngSince = nowMs() - kYoungMs;
    for (const std::shared_ptr<Connection>& connection : m_connections) {
        if (connection->evicted || connection->socket < 0 || connection->phase == Connection::Phase::Closing
            || (connection->phase == Connection::Phase::Serving && connection->since > youngSince)
            || (!_address.empty() && connection->address != _address))
            continue;
        const bool waiting = connection->phase == Connection::Phase::Waiting;
        const bool chosenWaiting = chosen != nullptr && chosen->phase == Connection::Phase::Waiting;
        if (chosen == nullptr || (waiting && !chosenWaiting)
            || (waiting == chosenWaiting && connection->since < chosen->since))
            chosen = connection.get();
    }
    if (chosen == nullptr)
        return false;
    chosen->evicted = true;
    // Its thread notices at its next wait and closes the socket itself.
    ::shutdown(chosen->socket, SHUT_RDWR);
    return true;
}

void ConnectionServer::run(const std::shared_ptr<Connection>& _connection)
{
    // A TLS write to a client that left raises SIGPIPE; blocked here it only fails the write.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    {
        Stream stream(*_connection, m_context, m_localAddress, m_localPort);
        if (stream.handshake()) {
            for (std::size_t served = 0; served < limits::kRequestsPerConnection && !m_stopping; ++served) {
                _connection->enter(Connection::Phase::Waiting);
                if (!stream.awaitRequest())
                    break;
                stream.beginRequest();
                bool closed = false;
                t_server = this;
                t_serving = &stream;
                const bool answered = process_request(
                    stream, served + 1 == limits::kRequestsPerConnection || m_stopping, closed, nullptr);
                t_server = nullptr;
                t_serving = nullptr;
                if (!answered || closed || stream.answerEndsConnection())
                    break;
            }
        }
        _connection->enter(Connection::Phase::Closing);
        stream.closeGracefully();
    }
    // Under the lock: an eviction must never shut a descriptor number reused meanwhile.
    std::lock_guard lock(m_mutex);
    ::close(_connection->socket);
    _connection->socket = -1;
    _connection->done = true;
}

ConnectionServer::ServingPlace::ServingPlace()
{
    if (t_server == nullptr || t_serving == nullptr)
        return;
    m_server = t_server;
    m_address = static_cast<Stream*>(t_serving)->address();
    m_taken = m_server->takeServingPlace(m_address);
}

ConnectionServer::ServingPlace::~ServingPlace()
{
    if (m_server != nullptr && m_taken)
        m_server->leaveServingPlace(m_address);
}

bool ConnectionServer::takeServingPlace(const std::string& _address)
{
    std::unique_lock lock(m_mutex);
    const bool free = m_placeLeft.wait_for(lock, std::chrono::seconds(limits::kStallSeconds), [&] {
        return m_stopping || m_serving[_address] < limits::kServedPerAddress;
    });
    if (!free || m_stopping) {
        if (m_serving[_address] == 0)
            m_serving.erase(_address);
        return false;
    }
    ++m_serving[_address];
    return true;
}

void ConnectionServer::leaveServingPlace(const std::string& _address)
{
    {
        std::lock_guard lock(m_mutex);
        if (--m_serving[_address] == 0)
            m_serving.erase(_address);
    }
    m_placeLeft.notify_all();
}

void ConnectionServer::reap()
{
    for (auto connection = m_connections.begin(); connection != m_connections.end();) {
        if ((*connection)->done) {
            (*connection)->thread.join();
            connection = m_connections.erase(connection);
        } else {
            ++connection;
        }
    }
}

} // namespace backend
