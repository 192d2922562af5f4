/*
 * Reads the consent documents over HTTP and posts the player's answers, both at one path of the
 * consent service. The public class hands each call to Impl, which builds the request and sends it
 * through AsyncServiceBase with the session it holds. The response handlers judge the status,
 * parse the body when reading, and give the outcome to postCallback instead of calling the user's
 * callback themselves. Parse failures, refused statuses and network failures all become an
 * ErrorCode with a message.
 */
#include "zcs/consents/Consents.h"
#include "zcs/consents/ConsentsAnswer.h"

#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Body.h"
#include "zcs/core/Platform.h"

#include <algorithm>

namespace zcs {

namespace {

constexpr const char* kPath = "player/consents";

// Treats a missing member and one of another type alike: {"url":5} gives an empty text and no
// exception.
std::string optionalString(const util::JSON& _object, const char* _name)
{
    const std::string* text = _object.findString(_name);
    return text != nullptr ? *text : std::string();
}

// Unknown text counts as not answered, so a value such as "MAYBE" does not make the whole reply
// fail.
Consents::Answer answerOf(const std::string& _text)
{
    if (_text == "NO")
        return Consents::NO;
    if (_text == "YES")
        return Consents::YES;
    if (_text == "OBSOLETE")
        return Consents::OBSOLETE;
    return Consents::NOT_ANSWERED;
}

} // namespace

// The documents of a 200 reply; throws the JSON exceptions on a reply of another shape.
std::vector<Consents::Consent> readConsentsAnswer(const std::string& _body)
{
    const util::JSON reply = util::JSON::parse(_body);
    std::vector<Consents::Consent> consents;
    // One malformed document rejects the whole reply, since the exception leaves before the list
    // is returned.
    for (const util::JSON& element : reply["consents"].asArray()) {
        Consents::Consent consent;
        consent.consentId = element["consentId"].asString();
        consent.version = element["version"].asString();
        // Required, unlike modified: a document without an answer throws. The reference points
        // into reply, which outlives the loop.
        const std::string& answer = element["answer"].asString();
        // Taken only as a number; the text "1234567" leaves the default 0. Milliseconds become
        // whole seconds, cut toward zero: 1234567 gives 1234 and -1500 gives -1.
        if (const util::JSON* modified = element.find("modified", util::JSON::Number))
            consent.modified = modified->asNumber().i / 1000;
        const util::JSON& content = element["content"];
        // Content must be an object and must hold sections, though that array may be empty.
        // Properties and grants are optional, and one of another type is skipped as if absent.
        content.checkType(util::JSON::Object);
        for (const util::JSON& section : content["sections"].asArray())
            consent.sections.push_back({optionalString(section, "id"), optionalString(section, "text"),
                                        optionalString(section, "locale"), optionalString(section, "url")});
        if (const util::JSON* properties = content.find("properties", util::JSON::Object)) {
            // Values that are not text are kept as their JSON text: 5 becomes "5" and an object
            // stays written as {"a":1}.
            for (const auto& [name, value] : properties->asObject())
                consent.properties[name] = value.getType() == util::JSON::String ? value.asString() : value.toString(0);
        }
        if (const util::JSON* grants = content.find("grants", util::JSON::Array)) {
            // Once the array is there, its elements must be text: ["a",1] fails the reply.
            for (const util::JSON& grant : grants->asArray())
                consent.grants.push_back(grant.asString());
        }
        consent.answer = answerOf(answer);
        consents.push_back(std::move(consent));
    }
    return consents;
}


// Does the work of Consents. Its response handlers capture this, so they must not run once it is
// gone.
class Consents::Impl : public core::AsyncServiceBase {
public:
    explicit Impl(const std::shared_ptr<IdentitySessionBase>& _identity) : AsyncServiceBase("Consents"), m_identity(_identity) {}

    ~Impl() override
    {
        // Done here and not left to the base class, whose destructor runs after m_identity is
        // destroyed. Callbacks are cut off first, then the worker is stopped.
        disconnectCallbacks();
        stopWorker();
    }

    void getConsents(std::string _locale, ConsentsCallback _onSuccess, ErrorCallback _onError)
    {
        if (_locale.empty())
            _locale = Platform::getPreferredLanguage();
        // The service is asked with hyphens: "de_DE" goes out as "de-DE". The device's own
        // language passes through the same step.
        std::replace(_locale.begin(), _locale.end(), '_', '-');
        ServiceRequest request("consent", "1", kPath, true);
        // With neither an argument nor a preferred language, the parameter is left out rather than
        // sent empty.
        if (!_locale.empty())
            request.addParameter({"locale", _locale});
        httpGet(
            m_identity, request,
            [this, _onSuccess, _onError](const net::HttpResponse& _response) {
                // Only 200 carries documents, so a 204, which updateAnswer accepts, ends in
                // ErrorOther here.
                if (_response.statusCode == 200) {
                    try {
                        std::vector<Consent> consents = readConsentsAnswer(_response.body);
                        // The posted callback holds its own copy of the list, because the response
                        // and this scope may be gone when it runs.
                        postCallback([_onSuccess, consents] { _onSuccess(consents); });
                    } catch (const util::JSON::JSONException& error) {
                        TARNEL_LOG("Consents", lang::log::Error, "Failed to parse consents: %s", error.what());
                        // Here the message is the parser's text; for a refused status it is the
                        // response body.
                        postError(_onError, ErrorOther, error.what());
                    }
                } else {
                    postError(_onError, _response.statusCode == 400 ? ErrorInvalidRequest : ErrorOther,
                              _response.body);
                }
            },
            networkFailure(_onError));
    }

    void updateAnswer(const std::string& _consentId, const std::string& _version, Answer _answer,
                      UpdateCallback _onSuccess, ErrorCallback _onError)
    {
        // One map feeds both the body and the event, so they agree on id, version and answer text.
        std::map<std::string, std::string> values = {
            {"id", _consentId}, {"version", _version}, {"answer", answerText(_answer)}};
        util::JSON body(util::JSON::Object);
        for (const auto& [name, value] : values)
            body[name] = util::JSON(value);
        ServiceRequest request("consent", "1", kPath, true);
        request.setBody(JsonBody(body));
        // Added after the body is built, so it goes into the event and not to the backend.
        values["gdpr_event"] = "consent_answer_updated";
        // Logged before the request, so an answer that is then refused or cannot be sent is
        // reported too.
        lang::analytics::logEvent("gdpr_api", values);
        httpPost(
            m_identity, request,
            [this, _onSuccess, _onError](const net::HttpResponse& _response) {
                if (_response.statusCode == 200 || _response.statusCode == 204)
                    postCallback([_onSuccess] { _onSuccess(); });
                else
                    postError(_onError, _response.statusCode == 400 ? ErrorInvalidRequest : ErrorOther,
                              _response.body);
            },
            networkFailure(_onError));
    }

private:
    void postError(const ErrorCallback& _onError, ErrorCode _code, const std::string& _message)
    {
        postCallback([_onError, _code, _message] { _onError(_code, _message); });
    }

    // Adapts the caller's callback to the transport's error type; each such error becomes
    // ErrorNetworkFailure with the transport's message.
    core::ErrorCallback networkFailure(const ErrorCallback& _onError)
    {
        return [this, _onError](const net::HttpError& _error) { postError(_onError, ErrorNetworkFailure, _error.message); };
    }

    // Shared ownership keeps the session alive for as long as the service exists.
    std::shared_ptr<IdentitySessionBase> m_identity;
};

Consents::Consents(const std::shared_ptr<IdentitySessionBase>& _identity) : m_impl(std::make_unique<Impl>(_identity)) {}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
Consents::~Consents() = default;

void Consents::getConsents(std::string _locale, ConsentsCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->getConsents(std::move(_locale), std::move(_onSuccess), std::move(_onError));
}

void Consents::updateAnswer(const std::string& _consentId, const std::string& _version, Answer _answer,
                            UpdateCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->updateAnswer(_consentId, _version, _answer, std::move(_onSuccess), std::move(_onError));
}

const char* Consents::answerText(Answer _answer)
{
    switch (_answer) {
    case NOT_ANSWERED:
        return "NOT_ANSWERED";
    case OBSOLETE:
        return "OBSOLETE";
    case YES:
        return "YES";
    case NO:
        return "NO";
    }
    // Reached by a value cast from another integer, such as 7.
    return "UNKNOWN";
}

} // namespace zcs
