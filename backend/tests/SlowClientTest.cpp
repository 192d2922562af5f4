// Clients that open connections and then send, or read, slowly or not at all: hundreds of them,
// from one address and from many, hold no new player back, and each is closed once its deadline
// passes. The backend runs as its program, so its connections and threads are its own.
#include "backend/Limits.h"
#include "backend/tests/RawConnection.h"
#include "backend/tests/RequestText.h"
#include "testsupport/LocalBackendServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using backend::tests::RawConnection;
using testsupport::LocalBackendServer;

namespace {

constexpr int kSlowFromOne = 200;
constexpr int kSlowFromOthers = 200;
// Only catches a hang: the old server answered such a register after a minute or more.
constexpr auto kHangBound = std::chrono::seconds(60);

int portOf(const LocalBackendServer& _server)
{
    return std::atoi(_server.baseUrl().substr(_server.baseUrl().rfind(':') + 1).c_str());
}

// What one slow client does once connected.
enum class Slow { Nothing, HalfAHead, OneByteOfALargeBody, NeverReadsALargeAnswer };

void startSlowly(RawConnection& _connection, Slow _kind)
{
    switch (_kind) {
    case Slow::Nothing:
        break;
    case Slow::HalfAHead:
        _connection.send("GET /echo/slow HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        break;
    case Slow::OneByteOfALargeBody:
        _connection.send("POST /session/1/apps/app/sessions/register HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                         "Content-Type: application/json\r\nContent-Length: 4000000\r\n\r\n{");
        break;
    case Slow::NeverReadsALargeAnswer:
        _connection.send("GET /cdn/67108864/slow HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        break;
    }
}

// The address of the _index-th other machine: 127.0.0.3 and on.
std::string otherAddress(int _index)
{
    return "127.0.0." + std::to_string(3 + _index % 250);
}

struct SlowCase {
    const char* label;
    LocalBackendServer::Transport transport;
    bool mixed; // the kinds of slowness in turn; else connections that send nothing (no TLS)
};

class SlowClientTest : public testing::TestWithParam<SlowCase> {};

TEST_P(SlowClientTest, HundredsOfSlowConnectionsHoldNoNewPlayerBack)
{
    LocalBackendServer server(LOCAL_BACKEND_PROGRAM, GetParam().transport);
    ASSERT_TRUE(server.start());
    const int port = portOf(server);
    std::vector<std::unique_ptr<RawConnection>> slow;
    std::vector<RawConnection*> closing; // those whose deadline passes within seconds
    int downloads = 0;
    for (int i = 0; i < kSlowFromOne + kSlowFromOthers; ++i) {
        const bool fromOne = i < kSlowFromOne;
        slow.push_back(std::make_unique<RawConnection>(port, fromOne ? "127.0.0.2" : otherAddress(i).c_str()));
        ASSERT_TRUE(slow.back()->isOpen()) << i;
        Slow kind = GetParam().mixed ? Slow(i % 4) : Slow::Nothing;
        // A few never-read answers are enough: each fills the system's buffers.
        if (kind == Slow::NeverReadsALargeAnswer && ++downloads > 16)
            kind = Slow::HalfAHead;
        startSlowly(*slow.back(), kind);
        if (!fromOne && kind != Slow::NeverReadsALargeAnswer)
            closing.push_back(slow.back().get());
    }

    // A new player registers from an address of its own.
    const std::unique_ptr<httplib::Client> client = server.client();
    client->set_read_timeout(kHangBound);
    client->set_connection_timeout(kHangBound);
    // Connections are taken in the order they came: once this one is answered, every slow one is
    // held by the backend, and the register is timed beside them.
    ASSERT_TRUE(client->Get("/session/1/apps/app/time"));
    const auto start = std::chrono::steady_clock::now();
    const httplib::Result registered =
        client->Post("/session/1/apps/app/sessions/register", backend::tests::signedBody(), "application/json");
    const auto answeredMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->status, 200);
    RecordProperty("register_ms", std::to_string(answeredMs));
    std::printf("%s: a register beside %d slow connections answered after %lld ms\n", GetParam().label,
                kSlowFromOne + kSlowFromOthers, static_cast<long long>(answeredMs));

    if (!GetParam().mixed)
        return;
    // A player who shares the slow clients' address gets in too: its connection takes the place
    // of one of theirs, and their stalled bodies and answers hold no place its route needs.
    RawConnection sharing(port, "127.0.0.2");
    const std::string body = backend::tests::signedBody();
    ASSERT_TRUE(sharing.send("POST /session/1/apps/app/sessions/register HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/json\r\nContent-Length: "
                             + std::to_string(body.size()) + "\r\n\r\n" + body));
    EXPECT_EQ(sharing.readHead().rfind("HTTP/1.1 200", 0), 0u);
    // Every slow head, idle connection and stalled body is closed once its deadline passes.
    for (std::size_t i = 0; i < closing.size(); ++i)
        ASSERT_TRUE(closing[i]->closedWithin(kHangBound)) << i;
}

INSTANTIATE_TEST_SUITE_P(Transports, SlowClientTest,
                         testing::Values(SlowCase{"http", LocalBackendServer::Transport::Http, true},
                                         SlowCase{"https", LocalBackendServer::Transport::Https, false}),
                         [](const testing::TestParamInfo<SlowCase>& _info) { return std::string(_info.param.label); });

// What the server can answer from a head alone it answers at once, and a connection whose
// request it could not read, or that asked to be closed, ends after the answer.
TEST(SlowClients, AnswersFromTheHeadAndClosesWhatItMust)
{
    LocalBackendServer server(LOCAL_BACKEND_PROGRAM, LocalBackendServer::Transport::Http);
    ASSERT_TRUE(server.start());
    const struct {
        const char* label;
        std::string request;
        const char* status;
    } cases[] = {
        {"a body announced past its route's limit, not sent",
         "POST /session/1/apps/app/sessions/register HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
         "Content-Length: "
             + std::to_string(backend::limits::kBodyBytes + 1) + "\r\n\r\n",
         "HTTP/1.1 413"},
        {"a request line that cannot be read", "NOT HTTP\r\nConnection: close\r\n\r\n", "HTTP/1.1 400"},
        {"a request line past its length", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
         "HTTP/1.1 414"},
        {"a request that asks to be closed", "GET /echo/x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 200"},
    };
    for (const auto& c : cases) {
        RawConnection connection(portOf(server));
        ASSERT_TRUE(connection.send(c.request)) << c.label;
        EXPECT_EQ(connection.readHead().rfind(c.status, 0), 0u) << c.label;
        // The connection would otherwise wait for a next request well past this bound.
        EXPECT_TRUE(connection.closedWithin(std::chrono::seconds(backend::limits::kIdleSeconds / 2))) << c.label;
    }
}

} // namespace
