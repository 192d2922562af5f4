/*
 * Fetches a signed configuration document over HTTP and hands it on after its signature has been
 * checked. A fetch posts the identity's properties as JSON; the handler for the answer parses it,
 * signs the received text again with the client secret, compares, and decodes last. Results and
 * errors alike leave through postCallback, so the caller's functions are not run inside the
 * response handler.
 */
#include "zcs/appconfiguration/AppConfiguration.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/util/BaseN.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Body.h"
#include "zcs/core/Exception.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/Log.h"
#include "zcs/core/Signing.h"

namespace zcs {

namespace {

const char* const kTag = "AppConfiguration";

// {"request": {"variables": {"app": profile}}}; {} when the profile is not JSON.
util::JSON requestBody(IdentitySessionBase& _identity)
{
    util::JSON body(util::JSON::Object);
    try {
        util::JSON variables(util::JSON::Object);
        variables["app"] = util::JSON::parse(_identity.getPropertiesJson());
        util::JSON request(util::JSON::Object);
        request["variables"] = variables;
        // Filled in last, so a parse that throws above leaves the body an empty object, and fetch
        // still sends the request with it.
        body["request"] = request;
    } catch (const util::JSON::JSONException& error) {
        TARNEL_LOG(kTag, lang::log::Warning, "Failed to parse profile payload: %s", error.what());
    }
    return body;
}

} // namespace

class AppConfiguration::Impl : public core::AsyncServiceBase {
public:
    explicit Impl(const std::shared_ptr<IdentitySessionBase>& _identity)
        : AsyncServiceBase(kTag), m_identity(_identity)
    {
    }

    ~Impl() override
    {
        // The request handlers hold a bare this, so they must be cut off and the worker stopped
        // while m_identity still exists. The base destructor would be too late, as it runs after
        // the members are gone.
        disconnectCallbacks();
        stopWorker();
    }

    void fetch(const SuccessCallback& _onSuccess, const ErrorCallback& _onError)
    {
        ServiceRequest request("configmaster", "1", "config", true);
        request.setBody(JsonBody(requestBody(*m_identity)));
        httpPost(
            m_identity, request,
            [this, _onSuccess, _onError](const net::HttpResponse& _response) {
                ZCS_LOG(kTag, "config request CompletionCallback");
                // The status is not looked at: a signed document is genuine whatever it came with.
                try {
                    const util::JSON answer = util::JSON::parse(_response.body);
                    // A missing member or one of another type throws here and ends as
                    // FETCH_FAILED, not as SIGNATURE_MISMATCH.
                    const std::string& configuration = answer["configuration"].asString();
                    const std::string& signature = answer["signature"].asString();
                    // The signature covers the encoded text exactly as received, so it is checked
                    // before decoding. The secret is read when the answer arrives, not when the
                    // request was made.
                    const std::string expected =
                        core::signWithSecret(m_identity->getParameters().clientSecret, configuration);
                    if (!core::signaturesMatch(expected, signature)) {
                        postError(_onError, SIGNATURE_MISMATCH, "Signature didn't match");
                        return;
                    }
                    const std::string decoded = util::Base64Url::decode(configuration);
                    if (_onSuccess)
                        postCallback([_onSuccess, decoded] { _onSuccess(decoded); });
                } catch (const Exception& error) {
                    postError(_onError, FETCH_FAILED, error.what());
                } catch (const lang::Exception& error) {
                    postError(_onError, FETCH_FAILED, error.what());
                }
            },
            [this, _onError](const net::HttpError& _error) {
                ZCS_LOG(kTag, "config request FailureCallback");
                postError(_onError, FETCH_FAILED, _error.message);
            });
    }

private:
    void postError(const ErrorCallback& _onError, ErrorCode _code, const std::string& _message)
    {
        // Calling an empty std::function would throw, so a caller without an error callback is
        // skipped. The message is captured by value because the exception it came from is gone
        // when the callback runs.
        if (_onError)
            postCallback([_onError, _code, _message] { _onError(_code, _message); });
    }

    std::shared_ptr<IdentitySessionBase> m_identity;
};

AppConfiguration::AppConfiguration(const std::shared_ptr<IdentitySessionBase>& _identity)
    : m_impl(std::make_unique<Impl>(_identity))
{
}

// Defaulted here because the unique_ptr needs the complete Impl to delete it, and the header just
// declares that class.
AppConfiguration::~AppConfiguration() = default;

void AppConfiguration::fetch(const SuccessCallback& _onSuccess, const ErrorCallback& _onError)
{
    m_impl->fetch(_onSuccess, _onError);
}

} // namespace zcs
