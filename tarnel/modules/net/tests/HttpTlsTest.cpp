#include "tarnel/modules/net/TrustStore.h"
#include "tarnel/modules/net/UrlError.h"
#include "tarnel/modules/net/tests/HttpTestSupport.h"
#include "testsupport/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using net::AsyncHttpRequest;

namespace {

class HttpTlsTest : public testing::Test {
protected:
    // The trusted authority is added once for the whole process, as a setting would.
    static void SetUpTestSuite()
    {
        s_trusted = new testsupport::TestCertificateAuthority("Loopback Test Authority");
        s_caFile =
            (std::filesystem::temp_directory_path() / ("tarnel-net-ca-" + std::to_string(getpid()) + ".pem")).string();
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

void addRoutes(testsupport::LoopbackServer& _server)
{
    _server.server().Get("/secure", [](const httplib::Request&, httplib::Response& _response) {
        _response.set_content("secret", "text/plain");
    });
}

} // namespace

TEST_F(HttpTlsTest, ServerSignedByAnAddedAuthorityIsTrusted)
{
    testsupport::LoopbackServer server(s_trusted->issueServerCertificate());
    addRoutes(server);
    ASSERT_TRUE(server.start());
    RunningQueue running;
    AsyncHttpRequest request = AsyncHttpRequest::get(server.url("/secure"), kPatientTimeout);
    m_deliveries.watch(request, "trusted");
    request.submit(running.queue);
    const auto entries = m_deliveries.waitFor(1);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_FALSE(entries[0].isError) << entries[0].error.message;
    EXPECT_EQ(entries[0].response.body, "secret");
}

TEST_F(HttpTlsTest, ServerSignedByAnUnknownAuthorityIsRefused)
{
    const testsupport::TestCertificateAuthority stranger("Unknown Authority");
    testsupport::LoopbackServer server(stranger.issueServerCertificate());
    addRoutes(server);
    ASSERT_TRUE(server.start());
    RunningQueue running;
    AsyncHttpRequest request = AsyncHttpRequest::get(server.url("/secure"), kPatientTimeout);
    m_deliveries.watch(request, "untrusted");
    request.submit(running.queue);
    const auto entries = m_deliveries.waitFor(1);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(entries[0].isError);
    EXPECT_EQ(entries[0].error.code, net::UrlError::ServerCertificateUntrusted) << entries[0].error.message;
}
