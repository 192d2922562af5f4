/*
 * Runs HTTPS requests end to end against loopback servers whose certificates come from test
 * authorities. One authority is added to the trust store before the first test; each test then
 * starts its servers, runs a queue on a worker thread, submits requests and waits for the
 * deliveries its callbacks record. The tests cover a server of a known authority, one whose
 * authority is added between two requests, and redirects that stay on the first origin, leave it,
 * or never end.
 */
#include "tarnel/modules/net/TrustStore.h"
#include "tarnel/modules/net/UrlError.h"
#include "tarnel/modules/net/tests/HttpTestSupport.h"
#include "testsupport/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using net::AsyncHttpRequest;

namespace {

// The static members are shared by the suite, while m_deliveries is new for each test because
// gtest builds a fresh fixture object every time. The counts passed to waitFor therefore start
// from zero in every test.
class HttpTlsTest : public testing::Test {
protected:
    // The trusted authority is added once for the whole process, as a setting would.
    static void SetUpTestSuite()
    {
        s_trusted = new testsupport::TestCertificateAuthority("Loopback Test Authority");
        // The process id keeps test processes that run at the same time from writing the same
        // file; process 4321 uses tarnel-net-ca-4321.pem.
        s_caFile =
            (std::filesystem::temp_directory_path() / ("tarnel-net-ca-" + std::to_string(getpid()) + ".pem")).string();
        // A failed assertion returns from this function, so addCaFile is not reached without a
        // written file.
        ASSERT_TRUE(s_trusted->writeCertificateFile(s_caFile));
        net::TrustStore::addCaFile(s_caFile);
    }

    static void TearDownTestSuite()
    {
        std::filesystem::remove(s_caFile);
        delete s_trusted;
        s_trusted = nullptr;
    }

    static testsupport::TestCertificateAuthority* s_trusted;
    static std::string s_caFile;
    Deliveries m_deliveries;
};

testsupport::TestCertificateAuthority* HttpTlsTest::s_trusted = nullptr;
std::string HttpTlsTest::s_caFile;

// Registers the same routes on whichever server is passed, so two servers answer alike and differ
// only in their origin. The handlers capture nothing and thus depend on no local of the test.
void addRoutes(testsupport::LoopbackServer& _server)
{
    _server.server().Get("/secure", [](const httplib::Request&, httplib::Response& _response) {
        _response.set_content("secret", "text/plain");
    });
    // Sends the client on to "to", with a body of its own that is not the answer.
    _server.server().Get("/hop", [](const httplib::Request& _request, httplib::Response& _response) {
        // httplib has already decoded the parameter, so "to" may be a full URL or a bare path such
        // as /token.
        _response.set_redirect(_request.get_param_value("to"), 302);
        _response.set_content("moved", "text/plain");
    });
    _server.server().Get("/loop", [](const httplib::Request&, httplib::Response& _response) {
        // Points back to itself, so a client that follows it gets no final answer and must stop by
        // its own limit.
        _response.set_redirect("/loop", 307);
    });
    _server.server().Get("/token", [](const httplib::Request& _request, httplib::Response& _response) {
        _response.set_header("X-Heard", "yes");
        // Echoes the token that arrived: "token=abc" when the field was sent, and just "token="
        // when it was not, since httplib gives an empty string for a missing field.
        _response.set_content("token=" + _request.get_header_value("Zumel-Access-Token"), "text/plain");
    });
}

std::string escaped(const std::string& _url)
{
    // Percent-encodes characters such as ":" and "/", so that a whole URL can travel as one query
    // value.
    return httplib::detail::encode_query_param(_url);
}

} // namespace

TEST_F(HttpTlsTest, ServerSignedByAnAddedAuthorityIsTrusted)
{
    testsupport::LoopbackServer server(s_trusted->issueServerCertificate());
    addRoutes(server);
    ASSERT_TRUE(server.start());
    // Declared after the server, so it is destroyed first: the worker is joined while the server
    // still exists, and before the fixture's m_deliveries, whose address the callbacks hold, goes
    // away.
    RunningQueue running;
    AsyncHttpRequest request = AsyncHttpRequest::get(server.url("/secure"), kPatientTimeout);
    m_deliveries.watch(request, "trusted");
    request.submit(running.queue);
    const auto entries = m_deliveries.waitFor(1);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_FALSE(entries[0].isError) << entries[0].error.message;
    EXPECT_EQ(entries[0].response.body, "secret");
}

// The authorities are read once for every connection: one added after connections were made
// is trusted by the next ones.
TEST_F(HttpTlsTest, ServerSignedByAnUnknownAuthorityIsRefusedUntilItIsAdded)
{
    // Only s_trusted was registered for the suite, so this server's certificate has an issuer the
    // store has not been given yet.
    const testsupport::TestCertificateAuthority stranger("Unknown Authority");
    testsupport::LoopbackServer server(stranger.issueServerCertificate());
    addRoutes(server);
    ASSERT_TRUE(server.start());
    RunningQueue running;
    AsyncHttpRequest refused = AsyncHttpRequest::get(server.url("/secure"), kPatientTimeout);
    m_deliveries.watch(refused, "untrusted");
    refused.submit(running.queue);
    auto entries = m_deliveries.waitFor(1);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(entries[0].isError);
    EXPECT_EQ(entries[0].error.code, net::UrlError::ServerCertificateUntrusted) << entries[0].error.message;

    // A name of its own leaves the suite's certificate file untouched.
    const std::string caFile = s_caFile + ".stranger";
    ASSERT_TRUE(stranger.writeCertificateFile(caFile));
    net::TrustStore::addCaFile(caFile);
    // The file is gone before the second request is made, so the test also demands that an added
    // authority does not depend on its file staying on disk.
    std::filesystem::remove(caFile);
    AsyncHttpRequest trusted = AsyncHttpRequest::get(server.url("/secure"), kPatientTimeout);
    m_deliveries.watch(trusted, "added");
    trusted.submit(running.queue);
    // Deliveries pile up: the refusal is still entry 0, so two are awaited and the second is
    // examined.
    entries = m_deliveries.waitFor(2);
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_FALSE(entries[1].isError) << entries[1].error.message;
    EXPECT_EQ(entries[1].response.body, "secret");
}

// The access token travels only to the origin it was issued for, and a redirect
// never leaves https.
TEST_F(HttpTlsTest, RedirectsStayOnHttpsAndKeepHeaderFieldsToTheirOrigin)
{
    testsupport::LoopbackServer issuer(s_trusted->issueServerCertificate());
    // Signed by the same authority as the issuer, so a missing token can only be due to the
    // different origin and not to a refused certificate.
    testsupport::LoopbackServer other(s_trusted->issueServerCertificate());
    testsupport::LoopbackServer plain;
    // Atomic because the server's handler increments it on a server thread while the test's own
    // thread reads it.
    std::atomic<int> plainAsked{0};
    addRoutes(issuer);
    addRoutes(other);
    plain.server().Get("/token", [&](const httplib::Request&, httplib::Response&) { ++plainAsked; });
    ASSERT_TRUE(issuer.start() && other.start() && plain.start());
    // The body is compared only for followed cases and the error code only for the others. The
    // rows are a full URL on the same origin, a relative path, another https origin, a plain http
    // target and the endless loop.
    const struct {
        std::string url;
        bool followed;
        std::string body;
        int error;
    } cases[] = {
        {issuer.url("/hop?to=" + escaped(issuer.url("/token"))), true, "token=abc", 0},
        {issuer.url("/hop?to=/token"), true, "token=abc", 0},
        {issuer.url("/hop?to=" + escaped(other.url("/token"))), true, "token=", 0},
        {issuer.url("/hop?to=" + escaped(plain.url("/token"))), false, "", net::UrlError::UnsupportedUrl},
        {issuer.url("/loop"), false, "", net::UrlError::TooManyRedirects},
    };
    RunningQueue running;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        AsyncHttpRequest request = AsyncHttpRequest::get(cases[i].url, kPatientTimeout);
        request.setHeader("Zumel-Access-Token", "abc");
        m_deliveries.watch(request, cases[i].url);
        request.submit(running.queue);
        // Requests run one at a time, so entry i belongs to case i; the third case, with i = 2,
        // waits until three deliveries have arrived.
        const auto entries = m_deliveries.waitFor(i + 1);
        ASSERT_EQ(entries.size(), i + 1);
        const Deliveries::Entry& entry = entries[i];
        SCOPED_TRACE(entry.label);
        if (!cases[i].followed) {
            ASSERT_TRUE(entry.isError);
            EXPECT_EQ(entry.error.code, cases[i].error) << entry.error.message;
            continue;
        }
        ASSERT_FALSE(entry.isError) << entry.error.message;
        EXPECT_EQ(entry.response.statusCode, 200);
        EXPECT_EQ(entry.response.body, cases[i].body);
        // Only the final reply's fields.
        const std::vector<std::string>& headers = entry.response.headers;
        // Each field is one "Name: value" line. X-Heard is set by /token alone, and a Location
        // line could only stem from the redirect before it.
        EXPECT_NE(std::find(headers.begin(), headers.end(), "X-Heard: yes"), headers.end());
        EXPECT_EQ(std::find_if(headers.begin(), headers.end(),
                               [](const std::string& _line) { return _line.starts_with("Location"); }),
                  headers.end());
    }
    // The plain server must not even have been asked; an error after contacting it would not be
    // enough.
    EXPECT_EQ(plainAsked.load(), 0);
}
