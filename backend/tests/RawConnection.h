#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace backend::tests {

// A connection of our own to the backend, from any loopback address (127.0.0.2 and on stand for
// other machines), for requests a client sends in part, slowly or not at all.
class RawConnection {
public:
    explicit RawConnection(int _port, const char* _from = "127.0.0.1")
    {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, _from, &source.sin_addr);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Reads wait this long at most: a test fails rather than hangs.
        const timeval hangBound{60, 0};
        if (m_socket >= 0)
            setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &hangBound, sizeof hangBound);
        if (m_socket >= 0
            && (bind(m_socket, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0
                || connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)) {
            close(m_socket);
            m_socket = -1;
        }
    }
    ~RawConnection()
    {
        if (m_socket >= 0)
            close(m_socket);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool isOpen() const { return m_socket >= 0; }

    bool send(const std::string& _bytes)
    {
        return m_socket >= 0 && ::send(m_socket, _bytes.data(), _bytes.size(), MSG_NOSIGNAL) == ssize_t(_bytes.size());
    }

    // Reads until an answer's head has come: the head, empty when the connection failed first.
    std::string readHead()
    {
        std::string received;
        char buffer[4096];
        while (m_socket >= 0 && received.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = recv(m_socket, buffer, sizeof buffer, 0);
            if (got <= 0)
                return "";
            received.append(buffer, std::size_t(got));
        }
        return received.substr(0, received.find("\r\n\r\n") + 2);
    }

    // Sends a GET and reads until the head has come: the head, empty when the connection failed.
    std::string get(const std::string& _target)
    {
        return send("GET " + _target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") ? readHead() : "";
    }

    // Waits up to _window for the server to close the connection unasked, taking what it sends
    // meanwhile; true when it closed.
    bool closedWithin(std::chrono::milliseconds _window)
    {
        if (m_socket < 0)
            return true;
        const auto end = std::chrono::steady_clock::now() + _window;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd watched{m_socket, POLLIN, 0};
            if (left.count() <= 0 || poll(&watched, 1, int(left.count())) <= 0)
                return false;
            char buffer[4096];
            if (recv(m_socket, buffer, sizeof buffer, 0) <= 0)
                return true;
        }
    }

private:
    int m_socket = -1;
};

} // namespace backend::tests
