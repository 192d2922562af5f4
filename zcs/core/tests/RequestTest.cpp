/*
 * Checks how requests are put together, with no network involved: the address and its query, the
 * set of headers, the bodies with their content types, and the session properties sent as JSON.
 * ServiceRequest turns a service name, a version and a path into a plain Request, taking the
 * server and the client id from an identity. A minimal identity with fixed parameters supplies
 * those two values, and the property tests use the same class for its base behaviour.
 */
#include "zcs/core/Exception.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/Request.h"
#include "zcs/core/ServiceRequest.h"

#include <gtest/gtest.h>

using zcs::Request;
using zcs::ServiceRequest;

namespace {

// An identity with fixed parameters and nothing else.
class FixedIdentity : public zcs::IdentitySessionBase {
public:
    FixedIdentity(const std::string& _serverUrl, const std::string& _clientId)
    {
        m_parameters.serverUrl = _serverUrl;
        m_parameters.clientId = _clientId;
    }
    std::vector<std::string> decorateRequest() override { return {}; }
    std::string getPlayerId() override { return ""; }
    std::string getUserId() override { return ""; }
    std::string getAccessToken() override { return ""; }
    // The reference points into this object, so the identity must outlive its use.
    const zcs::IdentitySessionParameters& getParameters() override { return m_parameters; }

private:
    zcs::IdentitySessionParameters m_parameters;
};

} // namespace

TEST(CloudRequest, AddsTheQueryOnlyWhenThereAreParameters)
{
    Request request("https://host/path");
    EXPECT_EQ(request.getUrl(), "https://host/path");
    request.addParameter({"a", "1"});
    request.addParameter({"b", "x y"});
    EXPECT_EQ(request.getUrl(), "https://host/path?a=1&b=x%20y");
    // Replaces the address only; the parameters added earlier are kept and joined on again by
    // getUrl.
    request.setUrl("https://host/other?kept");
    EXPECT_EQ(request.getUrl(), "https://host/other?kept?a=1&b=x%20y");
}

TEST(CloudRequest, HeadersAreAUniqueByteOrderedSetAndBodiesAppend)
{
    Request request("u");
    // The set compares whole lines byte by byte: the repeated "b: 2" is dropped, "B: 1" is a line
    // of its own, and capitals sort before small letters. For the same reason both Content-type
    // lines stay, as their values differ.
    request.addHeader("b: 2");
    request.addHeader("B: 1");
    request.addHeader("b: 2");
    const std::string first = "one";
    request.setBody(zcs::PlainBody(first));
    request.setBody(zcs::JsonBody(util::JSON("two")));
    // The second body follows the first with nothing between them, and the JSON text keeps its
    // quotes.
    EXPECT_EQ(request.getBody(), "one\"two\"");
    EXPECT_EQ(request.getHeaders(), (std::set<std::string>{"B: 1", "Content-type: application/json",
                                                           "Content-type: text/plain", "b: 2"}));
}

TEST(CloudRequest, CopiesAreIndependent)
{
    Request source("u");
    source.setTimeout(5);
    Request copy(source);
    copy.addHeader("X: 1");
    copy.setTimeout(9);
    // The changes were made to the copy, so a header or timeout showing up here would mean shared
    // state.
    EXPECT_TRUE(source.getHeaders().empty());
    EXPECT_EQ(source.getTimeout(), 5u);
    Request assigned("v");
    assigned = copy;
    const Request& itself = assigned; // self-assignment as code meets it, through a reference
    assigned = itself;
    // An assignment that cleared its target before reading the source would have lost the header
    // here.
    EXPECT_EQ(assigned.getHeaders().size(), 1u);
    EXPECT_EQ(assigned.getUrl(), "u");
}

TEST(CloudBodies, DeclareTheirContentTypesAndBytes)
{
    const zcs::JsonBody null;
    EXPECT_EQ(null.getContent(), "null");
    EXPECT_EQ(null.getHeaders(), (std::set<std::string>{"Content-type: application/json"}));
    util::JSON object(util::JSON::Object);
    object["b"] = util::JSON("x");
    object["a"] = util::JSON(true);
    // Keys come out in sorted order, although b was set first.
    EXPECT_EQ(zcs::JsonBody(object).getContent(), R"({"a":true,"b":"x"})");

    const zcs::FormDataBody emptyForm({});
    EXPECT_EQ(emptyForm.getContent(), "");
    EXPECT_EQ(zcs::FormDataBody({{"a", "1"}, {"b", "x y"}}).getContent(), "a=1&b=x%20y");
    EXPECT_EQ(emptyForm.getHeaders(), (std::set<std::string>{"Content-type: application/x-www-form-urlencoded"}));

    // The length is given because the bytes include a zero, at which a plain C string would end
    // after two.
    const std::string bytes("\x1f\x8b\0\x01", 4);
    const zcs::ProtoBufBody proto(bytes);
    const zcs::CompressGzip gzip(proto);
    EXPECT_EQ(gzip.getContent(), bytes);
    EXPECT_EQ(gzip.getHeaders(),
              (std::set<std::string>{"Content-Encoding: gzip", "Content-Type: application/protobuf"}));
}

TEST(ServiceUrls, AreBuiltAsGivenWithoutTrimmingOrEncoding)
{
    struct Case {
        const char* base;
        const char* clientId;
        const char* path;
        // When true, "/apps/" and the client id go between the version and the path; when false,
        // the client id is not used.
        bool apps;
        const char* url;
    };
    // The parts are joined with single slashes and nothing is tidied: a base ending in a slash or
    // a path starting with one gives "//", an empty client id leaves "/apps//", and a space in the
    // path stays a space.
    const Case cases[] = {
        {"https://api", "app", "logs/sdk", true, "https://api/tracer/1/apps/app/logs/sdk"},
        {"https://api/", "app", "logs/sdk", true, "https://api//tracer/1/apps/app/logs/sdk"},
        {"https://api", "app", "", true, "https://api/tracer/1/apps/app/"},
        {"https://api", "", "logs", true, "https://api/tracer/1/apps//logs"},
        {"https://api", "app", "/logs", false, "https://api/tracer/1//logs"},
        {"https://api", "app", "a b/c", false, "https://api/tracer/1/a b/c"},
    };
    for (const Case& c : cases) {
        FixedIdentity identity(c.base, c.clientId);
        EXPECT_EQ(ServiceRequest("tracer", "1", c.path, c.apps).toRequest(identity).getUrl(), c.url) << c.url;
    }
}

TEST(ServiceUrls, QueryAndTimeoutFollowTheInnerRequest)
{
    FixedIdentity identity("https://api", "app");
    ServiceRequest request("session", "1", "time", true);
    request.addParameter({"b", "x y"});
    request.addHeader("X: 1");
    const Request built = request.toRequest(identity);
    EXPECT_EQ(built.getUrl(), "https://api/session/1/apps/app/time?b=x%20y");
    EXPECT_EQ(built.getHeaders(), (std::set<std::string>{"X: 1"}));
    EXPECT_EQ(built.getTimeout(), 0u);
    // Set after the first conversion, so it shows up only in a Request built from now on.
    request.setTimeout(20000);
    EXPECT_EQ(request.toRequest(identity).getTimeout(), 20000u);
}

TEST(SessionProperties, AreOneJsonObjectRebuiltAfterAChange)
{
    FixedIdentity identity("", "");
    EXPECT_EQ(identity.getPropertiesJson(), "{}");
    // Asked twice without a change in between: a repeated read must give the same text.
    EXPECT_EQ(identity.getPropertiesJson(), "{}");
    identity.setProperty("level", zcs::Variant(int64_t(3)));
    // Setting a name again replaces its value, so level appears once, as 12. The cast to int64_t
    // makes the variant an integer.
    identity.setProperty("level", zcs::Variant(int64_t(12)));
    identity.setProperty("name", zcs::Variant("Ada"));
    identity.setProperty("paid", zcs::Variant(true));
    identity.setProperty("ratio", zcs::Variant(0.5));
    // A variant without a value is left out of the JSON altogether, not written as null.
    identity.setProperty("unset", zcs::Variant());
    EXPECT_EQ(identity.getPropertiesJson(), R"({"level":12,"name":"Ada","paid":true,"ratio":0.5})");
}

TEST(SessionProperties, AVariantReadAsAnotherTypeThrows)
{
    const zcs::Variant integer(int64_t(7));
    EXPECT_EQ(integer.getInt(), 7);
    try {
        // No conversion takes place: even an integer that a double could hold exactly is refused.
        integer.getDouble();
        FAIL();
    } catch (const zcs::Exception& error) {
        EXPECT_STREQ(error.what(), "Invalid type for Variant");
    }
    EXPECT_THROW(zcs::Variant().getString(), zcs::Exception);
    EXPECT_EQ(zcs::Variant().getType(), zcs::Variant::NONE);
}
