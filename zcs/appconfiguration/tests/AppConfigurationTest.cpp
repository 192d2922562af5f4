/*
 * Runs the configuration service against a test backend that is steered through its "/_control"
 * paths. SetUp stores kDocument there; a test may then add a fault on kConfigPath, which spoils,
 * replaces or delays the answer to a fetch. The fetch helper waits for a callback and returns what
 * it delivered as an Outcome. Answers that need a particular key or text are signed in the fixture
 * with OpenSSL, apart from the client's own signing code.
 */
#include "backend/Endpoints.h"
#include "tarnel/modules/util/BaseN.h"
#include "zcs/appconfiguration/AppConfiguration.h"
#include "zcs/core/Signing.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <json/json.h>
#include <openssl/hmac.h>

#include <optional>

namespace {

using zcs::AppConfiguration;

const char* const kConfigPath = "/configmaster/1/apps/app/config";
const char* const kDocument = R"({"updatedAt":1700000000,"settings":{"lives":5}})";

// What one fetch delivered. The optionals tell which callback ran: configuration is set on
// success, code on failure, and neither if the wait timed out. An empty document still counts as a
// success, because "" differs from nullopt.
struct Outcome {
    std::optional<std::string> configuration;
    std::optional<AppConfiguration::ErrorCode> code;
    std::string message;
};

class AppConfigurationTest : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        ASSERT_TRUE(putDocument(kDocument));
    }
    void TearDown() override
    {
        // A test may have changed the secret the backend signs with. Client and backend must hold
        // the same one or signatures stop matching, so the default is put back.
        setBackendSecret(backend::Settings().clientSecret);
        CloudServiceFixture::TearDown();
    }

    static bool putDocument(const std::string& _document)
    {
        const auto result = backend().client()->Put("/_control/configmaster/app", _document, "text/plain");
        // A request that got no answer gives a false result, so the status may be read only after
        // that check.
        return result && result->status == 204;
    }

    static bool setBackendSecret(const std::string& _secret)
    {
        Json::Value settings(Json::objectValue);
        settings["clientSecret"] = _secret;
        const auto result =
            backend().client()->Put("/_control/settings", backend::compactJson(settings), "application/json");
        return result && result->status == 204;
    }

    // The body of the latest fetch, as the backend received it.
    static Json::Value lastRequest()
    {
        const auto result = backend().client()->Get("/_control/configmaster/app");
        // A failed request or an unreadable body becomes a null value. Looking up a member of a
        // const null value gives null again, so the caller's expectations fail instead of this
        // helper.
        const Json::Value answer =
            result && result->status == 200 ? backend::parseJson(result->body).value_or(Json::Value()) : Json::Value();
        return answer["lastRequest"];
    }

    // Turns the callbacks into a return value by pumping until one of them sets done. The lambdas
    // write to locals of this call by reference, which is why the wait comes before the return.
    static Outcome fetch(AppConfiguration& _service)
    {
        Outcome outcome;
        bool done = false;
        _service.fetch(
            [&](const std::string& _configuration) {
                outcome.configuration = _configuration;
                done = true;
            },
            [&](AppConfiguration::ErrorCode _code, const std::string& _message) {
                outcome.code = _code;
                outcome.message = _message;
                done = true;
            });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return outcome;
    }

    // An answer whose "configuration" text is signed by OpenSSL's HMAC-SHA256 under exactly this key.
    static std::string signedAnswer(const std::string& _key, const std::string& _configuration)
    {
        unsigned char mac[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // The MAC is taken over the text as given, without encoding it here, so a test can also
        // sign text that is not base64url.
        HMAC(EVP_sha256(), _key.data(), static_cast<int>(_key.size()),
             reinterpret_cast<const unsigned char*>(_configuration.data()), _configuration.size(), mac, &length);
        std::string signature = util::Base64Url::encode(mac, length);
        // The client expects the signature without padding. A 32-byte MAC encodes to 43
        // characters, or 44 with one "=", which is removed here.
        while (signature.back() == '=')
            signature.pop_back();
        Json::Value reply(Json::objectValue);
        reply["configuration"] = _configuration;
        reply["signature"] = signature;
        return backend::compactJson(reply);
    }
    static std::string answerSignedWith(const std::string& _key, const std::string& _document)
    {
        return signedAnswer(_key, util::Base64Url::encode(_document));
    }

    // Returns a default fault with one change applied, so that a table row can build its fault in
    // place.
    static backend::Fault scripted(const std::function<void(backend::Fault&)>& _change)
    {
        backend::Fault fault;
        _change(fault);
        return fault;
    }
};

TEST_F(AppConfigurationTest, AnswersAreCheckedAgainstTheirSignature)
{
    AppConfiguration service(restoredSession());
    const struct {
        const char* what;
        backend::Fault fault;
        std::optional<std::string> configuration; // else the error
        AppConfiguration::ErrorCode code;
        std::string message; // the start of it
    } cases[] = {
        {"signed", {}, std::string(kDocument), {}, ""},
        {"one byte changed", scripted([](auto& _f) { _f.badSignature = true; }), std::nullopt,
         AppConfiguration::SIGNATURE_MISMATCH, "Signature didn't match"},
        {"padded", scripted([](auto& _f) { _f.paddedSignature = true; }), std::nullopt,
         AppConfiguration::SIGNATURE_MISMATCH, "Signature didn't match"},
        {"status 500, valid body", scripted([](auto& _f) { _f.answerStatus = 500; }), std::string(kDocument), {}, ""},
        {"no signature", scripted([](auto& _f) { _f.omitMember = "signature"; }), std::nullopt,
         AppConfiguration::FETCH_FAILED, "Key \"signature\" not found"},
        {"no configuration", scripted([](auto& _f) { _f.omitMember = "configuration"; }), std::nullopt,
         AppConfiguration::FETCH_FAILED, ""},
        {"not JSON", answer(200, "<html>"), std::nullopt, AppConfiguration::FETCH_FAILED, ""},
        {"signature of another type", answer(200, R"({"configuration":"","signature":7})"), std::nullopt,
         AppConfiguration::FETCH_FAILED, ""},
        {"no answer", scripted([](auto& _f) { _f.drop = true; }), std::nullopt, AppConfiguration::FETCH_FAILED, ""},
    };
    for (const auto& scenario : cases) {
        SCOPED_TRACE(scenario.what);
        // Starts each scenario without the faults of earlier ones, so the fetch meets the fault of
        // its own row.
        ASSERT_TRUE(backend().clearFaults());
        ASSERT_TRUE(backend().addFault(kConfigPath, scenario.fault));
        const Outcome outcome = fetch(service);
        EXPECT_EQ(outcome.configuration, scenario.configuration);
        // Rows that succeed stop here: their code is the zero value, which equals
        // SIGNATURE_MISMATCH and would be a wrong expectation.
        if (scenario.configuration)
            continue;
        EXPECT_EQ(outcome.code, scenario.code);
        EXPECT_FALSE(outcome.message.empty());
        // Finding the text at position 0 means the message starts with it. An empty expected text
        // matches whatever message came, which is why emptiness is tested separately above.
        EXPECT_EQ(outcome.message.rfind(scenario.message, 0), 0u) << outcome.message;
    }
}

TEST_F(AppConfigurationTest, EmptyAndUndecodableConfigurations)
{
    AppConfiguration service(restoredSession());
    ASSERT_TRUE(putDocument(""));
    // An empty document is signed like any other and must arrive as a success holding "", not as
    // an error.
    EXPECT_EQ(fetch(service).configuration, "");

    // Correctly signed, but no base64url: the decoder's failure.
    const std::string key = zcs::core::secretSigningKey(environment().parameters().clientSecret);
    ASSERT_TRUE(backend().addFault(kConfigPath, answer(200, signedAnswer(key, "***"))));
    const Outcome outcome = fetch(service);
    // A mismatch is reported before decoding, so FETCH_FAILED also shows that the signature was
    // accepted.
    EXPECT_EQ(outcome.code, AppConfiguration::FETCH_FAILED);
    EXPECT_FALSE(outcome.message.empty());
}

TEST_F(AppConfigurationTest, ShortSecretsAreFilledTo32CharactersAndLongerOnesKept)
{
    // Lengths around the limit: 31 characters gain one "#" to make 32, while 32 and 40 are used as
    // they are.
    const struct {
        std::size_t length;
        std::string key; // the HMAC key the client must use
    } cases[] = {
        {31, std::string(31, 's') + "#"},
        {32, std::string(32, 's')},
        {40, std::string(40, 's')},
    };
    for (const auto& secret : cases) {
        SCOPED_TRACE(secret.length);
        zcs::IdentitySessionParameters parameters = environment().parameters();
        parameters.clientSecret = std::string(secret.length, 's');
        ASSERT_TRUE(setBackendSecret(parameters.clientSecret)); // the session's own requests are signed
        AppConfiguration service(restoredSession(parameters));

        // The fault serves one request. The first fetch gets "doc" signed with the key from the
        // table, the second the stored document signed by the backend itself.
        ASSERT_TRUE(backend().addFault(kConfigPath, answer(200, answerSignedWith(secret.key, "doc"))));
        EXPECT_EQ(fetch(service).configuration, "doc");
        // The backend fills the same way.
        EXPECT_EQ(fetch(service).configuration, std::string(kDocument));
        // HMAC extends a short key with zero bytes, so the bare 31 characters give another MAC
        // than the key ending in "#" and must be refused. From 32 on, the bare secret is the key
        // itself, and there would be no mismatch to see.
        if (secret.length < 32) {
            ASSERT_TRUE(backend().addFault(kConfigPath, answer(200, answerSignedWith(parameters.clientSecret, "doc"))));
            EXPECT_EQ(fetch(service).code, AppConfiguration::SIGNATURE_MISMATCH);
        }
    }
}

TEST_F(AppConfigurationTest, TheRequestCarriesTheProfileAttributes)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    session->setProperty("segment", zcs::Variant("gold"));
    session->setProperty("level", zcs::Variant(int64_t(12)));
    AppConfiguration service(session);
    // Waits for the answer, so the backend has recorded this request before lastRequest asks for
    // it.
    ASSERT_TRUE(fetch(service).configuration);
    const Json::Value profile = lastRequest()["request"]["variables"]["app"];
    EXPECT_EQ(profile["segment"].asString(), "gold");
    EXPECT_EQ(profile["level"].asInt(), 12);
}

TEST_F(AppConfigurationTest, DestroyingTheServiceDropsItsCallbacks)
{
    backend::Fault slow;
    slow.delayMs = 300;
    ASSERT_TRUE(backend().addFault(kConfigPath, slow));
    // Declared outside the service's scope, so a callback that came late would still write to a
    // live variable and be noticed.
    bool called = false;
    {
        AppConfiguration service(restoredSession());
        service.fetch([&](const std::string&) { called = true; },
                      [&](AppConfiguration::ErrorCode, const std::string&) { called = true; });
        // The request must have reached the backend before the service goes; otherwise the test
        // might cover just a request that was never sent.
        ASSERT_TRUE(pumpUntil([] { return backend().requestCount(kConfigPath) == 1; }));
    }
    // 500 ms outlasts the 300 ms delay, so the answer has had time to arrive after the service was
    // destroyed.
    pumpFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(called);
}

} // namespace
