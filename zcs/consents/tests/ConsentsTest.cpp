/*
 * Runs the consents service against the fixture's backend and checks what its callbacks receive,
 * the analytics events and the log. The helpers read and update turn each asynchronous call into a
 * blocking one that returns an Outcome. Replies the backend would not give by itself are added as
 * faults on the consents path, one before each call that needs it. The cases go from a full read,
 * answer and read again, through odd replies, to refused answers and a session without tokens.
 */
#include "zcs/consents/Consents.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <optional>

namespace {

// Faults and the request count are keyed by this full path, so it must match what the service
// builds from its name, version and relative path.
const char* const kConsentsPath = "/consent/1/apps/app/player/consents";

using zcs::Consents;

// What is filled tells which callback ran: consents or updated for success, code and message for
// an error.
struct Outcome {
    std::optional<std::vector<Consents::Consent>> consents;
    bool updated = false;
    // Optional because ErrorNetworkFailure is 0, so a plain zero could not stand for "no error".
    std::optional<Consents::ErrorCode> code;
    std::string message;
};

class ConsentsTest : public CloudServiceFixture {
protected:
    // The callbacks write to this function's locals by reference, so it pumps until one of them
    // has run before it returns.
    static Outcome read(Consents& _service, const std::string& _locale)
    {
        Outcome outcome;
        bool done = false;
        _service.getConsents(
            _locale,
            [&](const std::vector<Consents::Consent>& _consents) {
                outcome.consents = _consents;
                done = true;
            },
            [&](Consents::ErrorCode _code, const std::string& _message) {
                outcome.code = _code;
                outcome.message = _message;
                done = true;
            });
        // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return outcome;
    }

    // Answers version "2" whatever the document; the event check in the first case relies on that
    // number.
    static Outcome update(Consents& _service, const std::string& _id, Consents::Answer _answer)
    {
        Outcome outcome;
        bool done = false;
        _service.updateAnswer(
            _id, "2", _answer,
            [&] {
                outcome.updated = true;
                done = true;
            },
            [&](Consents::ErrorCode _code, const std::string& _message) {
                outcome.code = _code;
                outcome.message = _message;
                done = true;
            });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return outcome;
    }

    // A 200 reply holding one consent document with the given members.
    static std::string reply(const std::string& _members, const std::string& _content = R"("sections":[])")
    {
        // _content stands for everything inside content, so a case that passes only grants thereby
        // leaves out the required sections.
        return R"({"consents":[{"consentId":"c","version":"1",)" + _members + R"(,"content":{)" + _content + "}}]}";
    }
};

TEST_F(ConsentsTest, DocumentsAreReadInTheLanguageAskedAndAnswered)
{
    Consents service(restoredSession());
    // Asked with an underscore; the sections come back as "de-DE", the form with the hyphen.
    const Outcome first = read(service, "de_DE");
    ASSERT_TRUE(first.consents) << first.message;
    ASSERT_EQ(first.consents->size(), 2u);
    const Consents::Consent& privacy = first.consents->at(1);
    EXPECT_EQ(privacy.consentId, "privacy");
    EXPECT_EQ(privacy.answer, Consents::NOT_ANSWERED);
    EXPECT_EQ(privacy.modified, 0);
    ASSERT_EQ(privacy.sections.size(), 1u);
    EXPECT_EQ(privacy.sections[0].locale, "de-DE");
    // A search backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(privacy.sections[0].text.rfind("Wir nutzen", 0), 0u);
    EXPECT_EQ(privacy.grants, (std::vector<std::string>{"analytics", "ads"}));
    EXPECT_EQ(privacy.properties, (std::map<std::string, std::string>{{"category", "legal"}, {"required", "false"}}));

    EXPECT_TRUE(update(service, "privacy", Consents::YES).updated);
    // Taken before the next read; the answer's event is the last one recorded.
    const auto answered = events();
    ASSERT_FALSE(answered.empty());
    EXPECT_EQ(answered.back().name, "gdpr_api");
    EXPECT_EQ(answered.back().parameters,
              (std::map<std::string, std::string>{{"answer", "YES"}, {"gdpr_event", "consent_answer_updated"},
                                                  {"id", "privacy"}, {"version", "2"}}));
    // A fresh read shows that the backend kept the answer and did not just accept it.
    const Outcome second = read(service, "en_US");
    ASSERT_TRUE(second.consents);
    EXPECT_EQ(second.consents->at(1).answer, Consents::YES);
    // Five seconds of slack for the run itself; a time left in milliseconds would miss by far.
    EXPECT_NEAR(static_cast<double>(second.consents->at(1).modified), static_cast<double>(time(nullptr)), 5);
    EXPECT_EQ(second.consents->at(1).sections[0].locale, "en-US");
}

TEST_F(ConsentsTest, RepliesAreReadByTheirTable)
{
    Consents service(restoredSession());
    const std::string answered = R"("answer":"YES")";
    // Each row pairs a reply with the expected error or with a check of its single document. A row
    // with neither expects an empty list.
    const struct {
        int status;
        std::string body;
        std::optional<Consents::ErrorCode> code;
        std::function<void(const Consents::Consent&)> check;
    } cases[] = {
        {200, R"({"consents":[]})", std::nullopt, nullptr},
        {200, reply(R"("answer":"NOT_ANSWERED")", R"("sections":[{"id":"s","url":5},{"text":"t"}])"), std::nullopt,
         [](const Consents::Consent& _consent) {
             EXPECT_EQ(_consent.answer, Consents::NOT_ANSWERED);
             ASSERT_EQ(_consent.sections.size(), 2u);
             EXPECT_EQ(_consent.sections[0].id, "s");
             // The number 5 is not text, so url is read as if it were missing.
             EXPECT_EQ(_consent.sections[0].url, "");
             EXPECT_EQ(_consent.sections[1].text, "t");
         }},
        {200, reply(R"("answer":"MAYBE","modified":1234567)"), std::nullopt,
         [](const Consents::Consent& _consent) {
             // "MAYBE" is no known answer and falls back instead of failing.
             EXPECT_EQ(_consent.answer, Consents::NOT_ANSWERED);
             EXPECT_EQ(_consent.modified, 1234);
         }},
        {200, reply(R"("answer":"OBSOLETE","modified":-1500)"), std::nullopt,
         [](const Consents::Consent& _consent) {
             EXPECT_EQ(_consent.answer, Consents::OBSOLETE);
             // -1500 / 1000 is cut toward zero to -1, not rounded down to -2.
             EXPECT_EQ(_consent.modified, -1);
         }},
        {200, reply(R"("answer":"NO","modified":"1234567")", R"("sections":[],"properties":{"n":5,"o":{"a":1},"s":"x"})"),
         std::nullopt,
         [](const Consents::Consent& _consent) {
             EXPECT_EQ(_consent.answer, Consents::NO);
             // A quoted number is not a JSON number, so the field keeps its default.
             EXPECT_EQ(_consent.modified, 0);
             EXPECT_EQ(_consent.properties,
                       (std::map<std::string, std::string>{{"n", "5"}, {"o", R"({"a":1})"}, {"s", "x"}}));
         }},
        {200, reply(answered, R"("sections":[],"grants":["a",1])"), Consents::ErrorOther, nullptr},
        {200, reply(answered, R"("grants":[])"), Consents::ErrorOther, nullptr},
        {200, R"({"consents":[{"consentId":"c","version":"1","content":{"sections":[]}}]})", Consents::ErrorOther,
         nullptr},
        {200, "not json", Consents::ErrorOther, nullptr},
        {400, "bad locale", Consents::ErrorInvalidRequest, nullptr},
        {204, "", Consents::ErrorOther, nullptr},
        {503, "later", Consents::ErrorOther, nullptr},
    };
    for (const auto& entry : cases) {
        // Added anew for each row, so the read gets this reply and not the backend's own
        // documents.
        ASSERT_TRUE(backend().addFault(kConsentsPath, answer(entry.status, entry.body)));
        const Outcome outcome = read(service, "en");
        if (entry.code) {
            EXPECT_EQ(outcome.code, entry.code) << entry.body;
            // Outside 200 the message is the reply's body. For a 200 that cannot be parsed it is
            // the parser's wording, which is left unchecked.
            if (entry.status != 200) {
                EXPECT_EQ(outcome.message, entry.body);
            }
            continue;
        }
        ASSERT_TRUE(outcome.consents) << entry.body << ": " << outcome.message;
        if (entry.check) {
            ASSERT_EQ(outcome.consents->size(), 1u);
            entry.check(outcome.consents->front());
        } else {
            EXPECT_TRUE(outcome.consents->empty());
        }
    }
    // Four rows fail in the parser: the numeric grant, the missing sections, the missing answer
    // and the text that is not JSON. The 400, 204 and 503 rows are turned away by their status
    // before parsing.
    EXPECT_EQ(logged("Failed to parse consents: ").size(), 4u);
}

TEST_F(ConsentsTest, AnswersReportTheirEventAndTheBackendsVerdict)
{
    Consents service(restoredSession());
    // 7 lies outside the enumeration, so "UNKNOWN" is sent and the backend refuses it, yet the
    // event is still recorded.
    const Outcome unknown = update(service, "privacy", static_cast<Consents::Answer>(7));
    EXPECT_EQ(unknown.code, Consents::ErrorInvalidRequest);
    EXPECT_EQ(events().back().parameters.at("answer"), "UNKNOWN");

    // A document the backend does not know is refused with a status other than 400, hence
    // ErrorOther.
    EXPECT_EQ(update(service, "nothing", Consents::NO).code, Consents::ErrorOther);
    // Forces a 200 with an empty body: an update succeeds on the status alone and reads no body.
    ASSERT_TRUE(backend().addFault(kConsentsPath, answer(200, "")));
    EXPECT_TRUE(update(service, "tos", Consents::YES).updated);
}

TEST_F(ConsentsTest, WithoutTokensNothingIsSent)
{
    Consents service(sessionWithoutTokens());
    const Outcome outcome = read(service, "");
    EXPECT_EQ(outcome.code, Consents::ErrorNetworkFailure);
    // The HTTP client throws this text before it sends anything, and the service passes it on as a
    // network failure.
    EXPECT_EQ(outcome.message, "AsyncHttpClient: access and refresh tokens are empty");
    EXPECT_EQ(update(service, "tos", Consents::YES).code, Consents::ErrorNetworkFailure);
    // The one event comes from the update, which logs before it tries the request; a read logs
    // none.
    EXPECT_EQ(events().size(), 1u);
    EXPECT_EQ(backend().requestCount(kConsentsPath), 0);
}

} // namespace
