/*
 * Drives zcs::Eraser against the fixture's backend and checks how replies, failures and missing
 * tokens reach the caller. Eraser answers through callbacks, so state() and cancel() start a call,
 * pump until a callback has set a flag, and return what arrived as an Outcome. The tests then read
 * that value as if the call were synchronous. Replies come either from the backend's own handling
 * of an erasure or from faults set on the same paths. Events are counted beside them, because a
 * cancellation is reported whether or not it succeeds.
 */
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/Eraser.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <optional>

namespace {

const char* const kStatePath = "/erasure/1/apps/app/player";
const char* const kCancelPath = "/erasure/1/apps/app/player/cancel";

using zcs::Eraser;

// Holds what one call produced. A success fills erasure or sets cancelled, and a failure sets code
// and message; the optionals tell "not called" from a callback that delivered default values.
struct Outcome {
    std::optional<Eraser::Erasure> erasure;
    bool cancelled = false;
    std::optional<Eraser::ErrorCode> code;
    std::string message;
};

class EraserTest : public CloudServiceFixture {
protected:
    static Outcome state(Eraser& _eraser)
    {
        Outcome outcome;
        bool done = false;
        _eraser.getErasureState(
            [&](const Eraser::Erasure& _erasure) {
                outcome.erasure = _erasure;
                done = true;
            },
            [&](Eraser::ErrorCode _code, const std::string& _message) {
                outcome.code = _code;
                outcome.message = _message;
                done = true;
            });
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns an Outcome.
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return outcome;
    }

    static Outcome cancel(Eraser& _eraser)
    {
        Outcome outcome;
        bool done = false;
        // The success callback carries no data, hence the separate cancelled flag.
        _eraser.cancelErasure(
            [&] {
                outcome.cancelled = true;
                done = true;
            },
            [&](Eraser::ErrorCode _code, const std::string& _message) {
                outcome.code = _code;
                outcome.message = _message;
                done = true;
            });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return outcome;
    }

    // The erasure request the player makes on the web page.
    static void requestErasure(zcs::Session& _session)
    {
        // Goes straight to the backend with the session's token, not through Eraser. The ASSERTs
        // below leave only this helper, not the test that called it, and the first one guards the
        // access to the status.
        const auto result =
            backend().client()->Post(kStatePath, {{"Zumel-Access-Token", _session.getAccessToken()}}, "", "");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 201);
    }

    // The parameters are compared as a whole map, so an event with an additional parameter would
    // not count. The number is a running total: after two cancellations a test expects 2.
    int erasureEvents()
    {
        int count = 0;
        for (const auto& event : events())
            count += event.name == "gdpr_api" &&
                     event.parameters == std::map<std::string, std::string>{{"gdpr_event", "erasure_canceled"}};
        return count;
    }
};

// Follows one erasure through its life: none, scheduled, cancelled. The order matters, as each
// check relies on the backend state left by the step before.
TEST_F(EraserTest, AScheduledErasureCanBeReadAndCancelled)
{
    const auto session = restoredSession();
    Eraser eraser(session);
    const Outcome none = state(eraser);
    ASSERT_TRUE(none.erasure) << none.message;
    EXPECT_EQ(none.erasure->state, Eraser::NONE);
    EXPECT_EQ(none.erasure->created + none.erasure->lastModified + none.erasure->scheduledErasure, 0);

    // Nothing to cancel yet: the backend's 404 is a failure here.
    const Outcome nothing = cancel(eraser);
    EXPECT_EQ(nothing.code, Eraser::ErrorOther);
    // The failed cancellation has been reported as well, so the successful one further down brings
    // the count to 2.
    EXPECT_EQ(erasureEvents(), 1);

    requestErasure(*session);
    const Outcome scheduled = state(eraser);
    ASSERT_TRUE(scheduled.erasure) << scheduled.message;
    EXPECT_EQ(scheduled.erasure->state, Eraser::SCHEDULED);
    EXPECT_NEAR(static_cast<double>(scheduled.erasure->created), static_cast<double>(time(nullptr)), 5);
    // Thirty days are 2,592,000 seconds, so this also shows that both times are in seconds.
    EXPECT_EQ(scheduled.erasure->scheduledErasure - scheduled.erasure->created, 30 * 24 * 3600);

    EXPECT_TRUE(cancel(eraser).cancelled);
    EXPECT_EQ(erasureEvents(), 2);
    // The backend keeps the request as "CANCELED", a state the client does not know.
    const Outcome after = state(eraser);
    ASSERT_TRUE(after.erasure);
    EXPECT_EQ(after.erasure->state, Eraser::NONE);
    // A kept creation time proves that the reply was parsed and NONE came from the unknown state;
    // the 404 path would give an Erasure with zero times.
    EXPECT_EQ(after.erasure->created, scheduled.erasure->created);
}

TEST_F(EraserTest, RepliesAreReadByTheirTable)
{
    Eraser eraser(restoredSession());
    // Replies carry milliseconds and Erasure holds seconds, cut towards zero: 1999 becomes 1, 999
    // becomes 0 and -1500 becomes -1, not -2. State names are matched with their case, so "failed"
    // gives NONE, as do an empty and an unknown name. A 404 counts as "no erasure", but a missing
    // or mistyped member, a body that is no JSON object and any other status in the table are
    // errors.
    const struct {
        int status;
        std::string body;
        std::optional<Eraser::Erasure> erasure; // else ErrorOther with the message start
        std::string message;
    } cases[] = {
        {200, R"({"state":"SCHEDULED","created":1999,"lastModified":2000,"scheduledErasure":999})",
         Eraser::Erasure{Eraser::SCHEDULED, 1, 2, 0}, ""},
        {200, R"({"state":"IN_PROGRESS","created":-1500,"lastModified":0,"scheduledErasure":0})",
         Eraser::Erasure{Eraser::IN_PROGRESS, -1, 0, 0}, ""},
        {200, R"({"state":"SUCCEEDED","created":0,"lastModified":0,"scheduledErasure":0})",
         Eraser::Erasure{Eraser::SUCCEEDED, 0, 0, 0}, ""},
        {200, R"({"state":"FAILED","created":0,"lastModified":0,"scheduledErasure":0})",
         Eraser::Erasure{Eraser::FAILED, 0, 0, 0}, ""},
        {200, R"({"state":"CANCELED","created":5000,"lastModified":6000,"scheduledErasure":7000})",
         Eraser::Erasure{Eraser::NONE, 5, 6, 7}, ""},
        {200, R"({"state":"failed","created":0,"lastModified":0,"scheduledErasure":0})",
         Eraser::Erasure{Eraser::NONE, 0, 0, 0}, ""},
        {200, R"({"state":"","created":0,"lastModified":0,"scheduledErasure":0})",
         Eraser::Erasure{Eraser::NONE, 0, 0, 0}, ""},
        {404, "", Eraser::Erasure{}, ""},
        {200, R"({"state":"SCHEDULED","created":1,"scheduledErasure":1})", std::nullopt, "Key \"lastModified\" not found"},
        {200, R"({"state":"SCHEDULED","created":"1","lastModified":1,"scheduledErasure":1})", std::nullopt, ""},
        {200, "[1]", std::nullopt, ""},
        {200, "not json", std::nullopt, ""},
        {204, "", std::nullopt, ""},
        {500, "broken", std::nullopt, "broken"},
    };
    for (const auto& reply : cases) {
        // The reply has to be in place before the call that is to receive it.
        ASSERT_TRUE(backend().addFault(kStatePath, answer(reply.status, reply.body)));
        const Outcome outcome = state(eraser);
        if (reply.erasure) {
            // Must be an ASSERT: the checks below dereference the optional.
            ASSERT_TRUE(outcome.erasure) << reply.body << ": " << outcome.message;
            EXPECT_EQ(outcome.erasure->state, reply.erasure->state) << reply.body;
            EXPECT_EQ(outcome.erasure->created, reply.erasure->created) << reply.body;
            EXPECT_EQ(outcome.erasure->lastModified, reply.erasure->lastModified) << reply.body;
            EXPECT_EQ(outcome.erasure->scheduledErasure, reply.erasure->scheduledErasure) << reply.body;
        } else {
            // An empty optional never equals a value, so this also fails if the success callback
            // ran instead.
            EXPECT_EQ(outcome.code, Eraser::ErrorOther) << reply.body;
            // A search that may match only at position 0 is a "starts with" test. An empty
            // expected message matches everything, so those rows check the code alone.
            EXPECT_EQ(outcome.message.rfind(reply.message, 0), 0u) << outcome.message;
        }
    }
    // For a cancellation 204 is the success reply, while the table above has it as an error for
    // reading the state.
    ASSERT_TRUE(backend().addFault(kCancelPath, answer(204, "")));
    EXPECT_TRUE(cancel(eraser).cancelled);
}

TEST_F(EraserTest, WithoutTokensNothingIsSentAndTheCancellationIsStillReported)
{
    Eraser eraser(sessionWithoutTokens());
    const Outcome outcome = cancel(eraser);
    EXPECT_EQ(outcome.code, Eraser::ErrorNetworkFailure);
    EXPECT_EQ(outcome.message, "AsyncHttpClient: access and refresh tokens are empty");
    // Counted before the state is read, so this one event belongs to the cancellation, which was
    // reported although no request went out.
    EXPECT_EQ(erasureEvents(), 1);
    EXPECT_EQ(state(eraser).code, Eraser::ErrorNetworkFailure);
    // The sum is zero only if neither path was requested, so the failure arose on the client side.
    EXPECT_EQ(backend().requestCount(kStatePath) + backend().requestCount(kCancelPath), 0);
}

} // namespace
