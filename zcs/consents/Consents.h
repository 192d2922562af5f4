#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

class IdentitySessionBase;

// The privacy consent documents the backend keeps for the signed-in player, in the
// player's language, and the player's answers to them. Every call ends in exactly
// one of its two callbacks, on the host thread, unless the service is destroyed
// first. Each answer is also reported as the analytics event "gdpr_api".
class Consents {
public:
    enum Answer : int32_t { NOT_ANSWERED = 0, OBSOLETE = 1, YES = 2, NO = 3 };
    enum ErrorCode : int32_t { ErrorNetworkFailure = 0, ErrorInvalidRequest = 1, ErrorOther = 2 };

    struct Section {
        std::string id;
        std::string text;
        std::string locale;
        std::string url;
    };

    struct Consent {
        std::string consentId;
        std::string version;
        Answer answer = NOT_ANSWERED;
        std::vector<Section> sections;
        std::map<std::string, std::string> properties;
        std::vector<std::string> grants;
        int64_t modified = 0; // seconds since 1970; 0 when never changed
    };

    using ErrorCallback = std::function<void(ErrorCode, const std::string&)>;
    using ConsentsCallback = std::function<void(const std::vector<Consent>&)>;
    using UpdateCallback = std::function<void()>;

    explicit Consents(const std::shared_ptr<IdentitySessionBase>& _identity);
    virtual ~Consents();
    Consents(const Consents&) = delete;
    Consents& operator=(const Consents&) = delete;

    // An empty locale asks in the device's preferred language.
    void getConsents(std::string _locale, ConsentsCallback _onSuccess, ErrorCallback _onError);
    void updateAnswer(const std::string& _consentId, const std::string& _version, Answer _answer,
                      UpdateCallback _onSuccess, ErrorCallback _onError);

    // The wire text of an answer; "UNKNOWN" outside the enumeration.
    static const char* answerText(Answer _answer);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
