/*
 * Drives a Mailbox against the local backend and checks its states, its message list, its reports
 * and the requests it made. The fixture records each state change and each received batch, while
 * the backend's log and counters show what was asked. Time moves only when a test advances the
 * host clock, so sixty-second intervals pass quickly. Faults queued on a path replace one answer
 * there, which lets a test fail a step and then watch the retry succeed.
 */
#include "zcs/core/Exception.h"
#include "zcs/core/tests/CloudServiceFixture.h"
#include "zcs/messaging/Mailbox.h"
#include "zcs/messaging/tests/MessagingBackend.h"

#include <optional>

namespace {

using zcs::Mailbox;
using zcs::Message;
using namespace messaging_testing;

const char* const kUnreadPath = "/messaging/1.0/actor/u/message/unread";

// A mailbox of a new player, with every report it makes.
class MailboxTest : public CloudServiceFixture {
protected:
    // The backend is reset before the session and mailbox exist, so requests and messages of
    // earlier tests cannot enter the counts. The callbacks are set before any sync, so no state
    // change is missed.
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        ASSERT_TRUE(reset(backend()));
        m_session = restoredSession();
        m_mailbox = std::make_unique<Mailbox>(m_session);
        m_mailbox->setStateChangedCallback([this](Mailbox::StateType _state) { m_states.push_back(_state); });
        m_mailbox->setMessagesReceivedCallback(
            [this](const std::vector<Message>& _messages) { m_received.push_back(contentsOf(_messages)); });
    }

    static std::vector<std::string> contentsOf(const std::vector<Message>& _messages)
    {
        std::vector<std::string> contents;
        for (const Message& message : _messages)
            contents.push_back(message.getContent());
        return contents;
    }

    std::string player() const { return m_session->getPlayerId(); }

    // An unread message for this player; its cursor.
    std::string putText(const std::string& _content)
    {
        Json::Value message(Json::objectValue);
        message["content"] = _content;
        return put(backend(), player(), message)["cursor"].asString();
    }

    // Syncs once and waits until the step has ended.
    void syncStep()
    {
        // A step reports two states: SYNCING from within sync(), then SYNCED or IDLE at its end.
        // No step may be running when this is called, because sync() would then do nothing and the
        // expected pair would not come.
        const std::size_t before = m_states.size();
        m_mailbox->sync();
        ASSERT_TRUE(runClockUntil([&] { return m_states.size() >= before + 2; }));
    }

    // The paths and queries the mailbox asked, "path?query".
    static std::vector<std::string> asked()
    {
        // Requests appear in the order the backend logged them. An answer injected as a fault is
        // not in this log, though requestCount does count it.
        std::vector<std::string> seen;
        for (const Json::Value& request : requests(backend())) {
            const std::string query = request["query"].asString();
            seen.push_back(request["path"].asString() + (query.empty() ? "" : "?" + query));
        }
        return seen;
    }

    std::shared_ptr<zcs::Session> m_session;
    std::unique_ptr<Mailbox> m_mailbox;
    std::vector<Mailbox::StateType> m_states;
    std::vector<std::vector<std::string>> m_received;
};

TEST_F(MailboxTest, AFirstSyncOfAnEmptyMailboxReadsBothPhasesAndEndsSynced)
{
    EXPECT_EQ(m_mailbox->getState(), Mailbox::IDLE);
    m_mailbox->sync();
    m_mailbox->sync(); // a step runs: nothing
    // Checked before the clock runs, so SYNCING must be reported during the call itself; the
    // single entry also shows that the second call started nothing.
    EXPECT_EQ(m_states, std::vector<Mailbox::StateType>{Mailbox::SYNCING});
    ASSERT_TRUE(runClockUntil([&] { return m_states.size() == 2; }));
    EXPECT_EQ(m_states, (std::vector<Mailbox::StateType>{Mailbox::SYNCING, Mailbox::SYNCED}));
    EXPECT_TRUE(m_received.empty());
    // With no unread message there is no cursor to start from, so the second phase names none and
    // reads backwards from the end.
    EXPECT_EQ(asked(), (std::vector<std::string>{kUnreadPath, "/messaging/1.0/actor/u/message?backwards=true"}));

    // From now on each sync reads the unread messages only; none still ends synced.
    syncStep();
    EXPECT_EQ(m_states.back(), Mailbox::SYNCED);
    EXPECT_EQ(asked().back(), kUnreadPath);
    // Two requests from the first sync plus one from the second; the backwards read is not
    // repeated once it has succeeded.
    EXPECT_EQ(asked().size(), 3u);
}

TEST_F(MailboxTest, AFullSyncPutsTheOlderMessagesBeforeTheUnreadOnes)
{
    putText("C");
    putText("D");
    // C and D are read, as by an earlier run.
    {
        // A separate mailbox on the same session fetches C and D, so the backend no longer lists
        // them as unread. m_mailbox has not synced yet and still has both phases ahead of it.
        Mailbox earlier(m_session);
        earlier.sync();
        ASSERT_TRUE(runClockUntil([&] { return earlier.getState() == Mailbox::SYNCED; }));
    }
    // Only A's cursor is kept, because the second phase starts at the oldest unread message and
    // reads back from there.
    const std::string cursorOfA = putText("A");
    putText("B");

    syncStep();
    EXPECT_EQ(m_states, (std::vector<Mailbox::StateType>{Mailbox::SYNCING, Mailbox::SYNCED}));
    EXPECT_EQ(contentsOf(m_mailbox->getMessages()), (std::vector<std::string>{"C", "D", "A", "B"}));
    // Only the unread batch is reported; C and D join the list without a callback.
    EXPECT_EQ(m_received, (std::vector<std::vector<std::string>>{{"A", "B"}}));
    EXPECT_EQ(asked().back(), "/messaging/1.0/actor/u/message/" + cursorOfA + "?backwards=true");

    // New arrivals come with the next sync, at the end.
    putText("E");
    syncStep();
    EXPECT_EQ(contentsOf(m_mailbox->getMessages()), (std::vector<std::string>{"C", "D", "A", "B", "E"}));
    EXPECT_EQ(m_received.back(), std::vector<std::string>{"E"});
}

TEST_F(MailboxTest, AFailedSecondPhaseKeepsTheUnreadMessagesAndIsRetriedFromTheSameCursor)
{
    const std::string cursorOfA = putText("A");
    putText("B");
    const std::string phase2Path = "/messaging/1.0/actor/u/message/" + cursorOfA;
    // The fault is keyed by the path alone, so it also matches the request with "?backwards=true".
    ASSERT_TRUE(backend().addFault(phase2Path, answer(500, "")));

    syncStep();
    // The step ends IDLE although its first phase succeeded, and the messages from that phase stay
    // in the list.
    EXPECT_EQ(m_states, (std::vector<Mailbox::StateType>{Mailbox::SYNCING, Mailbox::IDLE}));
    EXPECT_EQ(contentsOf(m_mailbox->getMessages()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(m_received, (std::vector<std::vector<std::string>>{{"A", "B"}}));

    syncStep();
    EXPECT_EQ(m_states.back(), Mailbox::SYNCED);
    // The unread path appears once over two syncs, so the retry went straight to the second phase.
    // That phase also appears once here but is counted twice below, because its first request got
    // the injected 500.
    EXPECT_EQ(asked(), (std::vector<std::string>{kUnreadPath, phase2Path + "?backwards=true"}));
    EXPECT_EQ(backend().requestCount(phase2Path), 2);
    // The retry reports nothing new: A and B were already delivered by the first sync.
    EXPECT_EQ(m_received.size(), 1u);
}

TEST_F(MailboxTest, AFailedFirstPhaseIsRetriedAsAFirstPhase)
{
    ASSERT_TRUE(backend().addFault(kUnreadPath, answer(403, "")));
    syncStep();
    EXPECT_EQ(m_states, (std::vector<Mailbox::StateType>{Mailbox::SYNCING, Mailbox::IDLE}));
    syncStep();
    EXPECT_EQ(m_states.back(), Mailbox::SYNCED);
    // One faulted request and one retry. The second phase uses another path and does not add to
    // this count.
    EXPECT_EQ(backend().requestCount(kUnreadPath), 2);
}

// The request log is the measure here: after the first sync each interval adds exactly one
// request, for the unread messages.
TEST_F(MailboxTest, MonitoringSyncsAtOnceThenEverySixtySecondsUntilStopped)
{
    m_mailbox->startMonitoring();
    m_mailbox->startMonitoring(); // already monitoring: nothing
    EXPECT_EQ(m_states, std::vector<Mailbox::StateType>{Mailbox::SYNCING});
    ASSERT_TRUE(runClockUntil([&] { return m_mailbox->getState() == Mailbox::SYNCED; }));
    // The quarter-second steps of that wait count toward the first minute.
    const std::size_t firstSync = requests(backend()).size();
    putText("E");

    // Fifty seconds plus the earlier wait stay short of the minute as long as that wait took fewer
    // than forty steps of 0.25 seconds.
    advanceClock(50.0f);
    // Requests are made off the host thread, so real time must pass before an unchanged log proves
    // that none was sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(requests(backend()).size(), firstSync);
    // The total is now at least sixty seconds, so the next sync is due.
    advanceClock(10.0f);
    ASSERT_TRUE(runClockUntil([&] { return !m_received.empty(); }));
    EXPECT_EQ(m_received.back(), std::vector<std::string>{"E"});
    ASSERT_TRUE(runClockUntil([&] { return m_mailbox->getState() == Mailbox::SYNCED; }));

    advanceClock(60.0f);
    // One request for each of the two elapsed minutes. The wait for SYNCED that follows ensures no
    // step is still running when monitoring stops.
    ASSERT_TRUE(runClockUntil([&] { return requests(backend()).size() == firstSync + 2; }));
    ASSERT_TRUE(runClockUntil([&] { return m_mailbox->getState() == Mailbox::SYNCED; }));

    m_mailbox->stopMonitoring();
    m_mailbox->stopMonitoring(); // not monitoring: nothing
    // Two whole intervals pass after the stop; a timer still running would add to the log.
    advanceClock(60.0f);
    advanceClock(60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(requests(backend()).size(), firstSync + 2);
}

// Equal ids can stand in the list side by side, so the test pins down which one erase takes, and
// that a failed request takes none.
TEST_F(MailboxTest, EraseRemovesTheLaterOfTwoEqualIdsAndKeepsMessagesOnFailure)
{
    putText("first");
    syncStep();
    ASSERT_EQ(m_mailbox->getMessages().size(), 1u);
    const Message first = m_mailbox->getMessages()[0];
    // The backend lists the message a second time, in a changed form.
    const std::string again = R"({"messages":[{"cursor":")" + first.getCursor() +
                              R"(","message":{"class":"text","id":")" + first.getId() +
                              R"(","from":"0","content":"second"}}]})";
    // A fault may also carry a 200 with a body, which here stands in for the backend's unread list
    // without storing a second message.
    ASSERT_TRUE(backend().addFault(kUnreadPath, answer(200, again)));
    syncStep();
    // The mailbox appends the repeated id as a separate entry rather than replacing the first.
    ASSERT_EQ(contentsOf(m_mailbox->getMessages()), (std::vector<std::string>{"first", "second"}));

    std::vector<Mailbox::ErrorCode> errors;
    int erased = 0;
    const auto onError = [&](Mailbox::ErrorCode _code) { errors.push_back(_code); };
    m_mailbox->erase("", [&] { ++erased; }, onError);
    EXPECT_EQ(errors, std::vector<Mailbox::ErrorCode>{Mailbox::INVALID_REQUEST}); // before erase returned

    const std::string ownPath = "/messaging/1.0/actor/u/message";
    // The syncs above did not use this path, since their second phase had a cursor to name; its
    // count therefore covers the erase requests alone.
    ASSERT_TRUE(backend().addFault(ownPath, answer(500, "")));
    m_mailbox->erase(first.getId(), [&] { ++erased; }, onError);
    ASSERT_TRUE(runClockUntil([&] { return errors.size() == 2; }));
    EXPECT_EQ(errors.back(), Mailbox::FAILED);
    EXPECT_EQ(m_mailbox->getMessages().size(), 2u);

    m_mailbox->erase(first.getId(), [&] { ++erased; }, onError);
    ASSERT_TRUE(runClockUntil([&] { return erased == 1; }));
    // One success removes one entry, the last with that id, so "first" remains.
    EXPECT_EQ(contentsOf(m_mailbox->getMessages()), std::vector<std::string>{"first"});
    // The backend held a single copy, as "second" existed only in the injected answer.
    EXPECT_EQ(held(backend(), player()).size(), 0u);
    EXPECT_EQ(backend().requestCount(ownPath), 2); // the empty id asked nothing
}

TEST_F(MailboxTest, SendReachesTheUserOrReportsTheMappedError)
{
    const auto friendSession = restoredSession();
    const std::string friendPath = "/messaging/1.0/actor/u-" + friendSession->getPlayerId() + "/message";
    struct Case {
        int faultStatus; // 0: the backend answers
        std::optional<Mailbox::ErrorCode> expected;
    };
    // Each case sends once. 205 and 500 both surface as FAILED, while 403 and 400 keep codes of
    // their own.
    for (const Case& c : std::vector<Case>{{0, std::nullopt},
                                           {403, Mailbox::FORBIDDEN},
                                           {205, Mailbox::FAILED},
                                           {400, Mailbox::INVALID_REQUEST},
                                           {500, Mailbox::FAILED}}) {
        SCOPED_TRACE(c.faultStatus);
        if (c.faultStatus != 0)
            ASSERT_TRUE(backend().addFault(friendPath, answer(c.faultStatus, "")));
        bool sent = false;
        std::optional<Mailbox::ErrorCode> code;
        m_mailbox->send(friendSession->getPlayerId(), "a life", [&] { sent = true; },
                        [&](Mailbox::ErrorCode _code) { code = _code; });
        ASSERT_TRUE(runClockUntil([&] { return sent || code; }));
        // For the unfaulted case both sides are empty, so this also proves that no error was
        // reported.
        EXPECT_EQ(code, c.expected);
    }
    // Only the first case was stored; the four injected answers kept their messages out of the
    // friend's mailbox.
    EXPECT_EQ(held(backend(), friendSession->getPlayerId()).size(), 1u);
    EXPECT_THROW(m_mailbox->send(friendSession->getPlayerId(), "", nullptr, nullptr), zcs::Exception);
    // Five cases make five requests, so the empty text threw before anything was sent.
    EXPECT_EQ(backend().requestCount(friendPath), 5);
}

TEST_F(MailboxTest, DestroyingTheMailboxInsideItsCallbackEndsTheStepQuietly)
{
    putText("A");
    bool reported = false;
    m_mailbox->setMessagesReceivedCallback([&](const std::vector<Message>&) {
        reported = true;
        // The reset destroys the mailbox while its own callback runs, so the flag is set first and
        // nothing captured is used afterwards.
        m_mailbox.reset();
    });
    m_mailbox->sync();
    ASSERT_TRUE(runClockUntil([&] { return reported; }));
    // Gives a second-phase request time to show up; without this wait the check below could pass
    // too early.
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(asked(), std::vector<std::string>{kUnreadPath}); // no second phase
}

} // namespace
