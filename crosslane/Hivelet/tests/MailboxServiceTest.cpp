/*
 * Runs the mailbox service through frames against the messaging backend and checks its state and
 * signals over its life. Initialise ties a service to the identity installed at that moment, so
 * the session has to come first, and two services can act for two players in one test. What
 * becomes of a request is told by signals, counted in Signals, or by GetState. A test therefore
 * waits for a condition, or pumps for a fixed time to show that nothing came.
 */
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "crosslane/Hivelet/MailboxCpp.h"
#include "zcs/messaging/tests/MessagingBackend.h"

#include <optional>

namespace {

using Kelvane::Crosslane_Legacy::Hivelet::Mailbox;
using Kelvane::Crosslane_Legacy::Hivelet::MailboxCpp;
using Kelvane::Crosslane_Legacy::SignalListener;
using namespace messaging_testing;

const char* const kUnreadPath = "/messaging/1.0/actor/u/message/unread";

// Counts what one mailbox service emits.
struct Signals : SignalListener {
    explicit Signals(Mailbox& _mailbox)
    {
        // The connections are bound to this object's address, so it has to stay in place while the
        // mailbox can emit.
        _mailbox.onMessageSent.Connect({this, &Signals::Sent});
        _mailbox.onMessageSendFailed.Connect({this, &Signals::SendFailed});
        _mailbox.onMessageDeleted.Connect({this, &Signals::Deleted});
        _mailbox.onMessageDeleteFailed.Connect({this, &Signals::DeleteFailed});
        _mailbox.onStateChanged.Connect({this, &Signals::StateChanged});
        _mailbox.onMessagesReceived.Connect({this, &Signals::Received});
    }
    void Sent() { ++sent; }
    void SendFailed() { ++sendFailed; }
    void Deleted() { ++deleted; }
    void DeleteFailed() { ++deleteFailed; }
    void StateChanged(zcs::Mailbox::StateType _state) { states.push_back(_state); }
    void Received() { ++received; }
    // Counts all six signals, state changes included, so zero means that none of them was emitted.
    int Total() const { return sent + sendFailed + deleted + deleteFailed + received + int(states.size()); }

    int sent = 0;
    int sendFailed = 0;
    int deleted = 0;
    int deleteFailed = 0;
    int received = 0;
    // Kept in order of arrival, since the tests check the sequence and not just the last state.
    std::vector<zcs::Mailbox::StateType> states;
};

class MailboxServiceTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        // One test expects the backend to have seen no requests at all, which needs a clean start.
        ASSERT_TRUE(reset(backend()));
    }

    // A mailbox service in the registry, not yet initialised.
    static MailboxCpp* AddMailbox()
    {
        auto* mailbox = new MailboxCpp;
        ServiceManager::GetInstance()->AddService(mailbox);
        return mailbox;
    }
};

TEST_F(MailboxServiceTest, WithoutACloudMailboxNothingHappens)
{
    m_platform->Shutdown(); // no identity
    MailboxCpp* mailbox = AddMailbox();
    EXPECT_EQ(ServiceManager::GetInstance()->GetService<Mailbox>(), mailbox);
    EXPECT_STREQ(mailbox->GetClass()->name, "MailboxCpp");
    EXPECT_STREQ(mailbox->GetClass()->parent->name, "Mailbox");
    Signals signals(*mailbox);

    mailbox->Initialise();
    EXPECT_EQ(mailbox->GetState(), 0);
    // One entry goes in, so that the refused call can be seen to leave the caller's map alone.
    Mailbox::MessagesById byId{{"1", std::make_shared<Mailbox::Message>()}};
    EXPECT_FALSE(mailbox->GetMessagesById(byId));
    EXPECT_EQ(byId.size(), 1u);
    mailbox->SendMessage("1", "a life");
    mailbox->DeleteMessage("1");
    mailbox->Sync();
    mailbox->StartMonitoring();
    // There is no event to wait for, so 100 ms are pumped to let a stray request or signal show
    // itself.
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(signals.Total(), 0);
    EXPECT_EQ(requests(backend()).size(), 0u);
}

TEST_F(MailboxServiceTest, OneCloudMailboxLivesFromInitialiseToDestroy)
{
    installNewPlayer();
    MailboxCpp* mailbox = AddMailbox();
    Signals signals(*mailbox);
    mailbox->Initialise();
    mailbox->Sync();
    ASSERT_TRUE(framesUntil([&] { return mailbox->GetState() == zcs::Mailbox::SYNCED; }));
    EXPECT_EQ(signals.states, (std::vector<zcs::Mailbox::StateType>{zcs::Mailbox::SYNCING, zcs::Mailbox::SYNCED}));

    // A second Initialise keeps the synced mailbox, and so does InitialiseIfNeeded.
    mailbox->Initialise();
    mailbox->InitialiseIfNeeded();
    EXPECT_EQ(mailbox->GetState(), zcs::Mailbox::SYNCED);

    mailbox->Destroy();
    EXPECT_EQ(mailbox->GetState(), 0);
    mailbox->DestroyIfInitialised();
    mailbox->InitialiseIfNeeded(); // a new cloud mailbox, which starts over
    EXPECT_EQ(mailbox->GetState(), zcs::Mailbox::IDLE);
    mailbox->Sync();
    mailbox->DestroyIfInitialised(); // its answers are dropped
    pumpFor(std::chrono::milliseconds(300));
    // The first sync gave two changes and the steps since then one more; a fourth would mean that
    // the answer to the last Sync still got through.
    EXPECT_EQ(signals.states.size(), 3u);
}

TEST_F(MailboxServiceTest, MessagesByIdKeepEntriesTheMapHoldsAndCutTimestampsTo32Bits)
{
    installNewPlayer();
    MailboxCpp* mailbox = AddMailbox();
    Signals signals(*mailbox);
    mailbox->Initialise();
    // 2^32 s and 5 s past it; 7 twice.
    ASSERT_TRUE(backend().addFault(
        kUnreadPath,
        answer(200, R"({"messages":[)"
                    R"({"cursor":"c1","message":{"class":"life","id":"7","from":"42","sender":"u-42",)"
                    R"("content":"newer","timestamp":4294967296000}},)"
                    R"({"cursor":"c2","message":{"class":"life","id":"8","from":"43","content":"x","timestamp":4294967301999}},)"
                    R"({"cursor":"c3","message":{"class":"gift","id":"8","from":"44","content":"y"}}]})")));
    // The path ends in c1, the cursor of the first message above; if one changes, the other has to
    // follow.
    ASSERT_TRUE(backend().addFault("/messaging/1.0/actor/u/message/c1", answer(204, ""))); // nothing older
    mailbox->Sync();
    ASSERT_TRUE(framesUntil([&] { return mailbox->GetState() == zcs::Mailbox::SYNCED; }));
    // One signal for the whole batch, not one for each message.
    EXPECT_EQ(signals.received, 1);

    auto kept = std::make_shared<Mailbox::Message>();
    kept->content = "held";
    Mailbox::MessagesById byId{{"7", kept}};
    EXPECT_TRUE(mailbox->GetMessagesById(byId));
    // Three messages came but only two ids: 7, which the map held already, and 8, which was sent
    // twice.
    ASSERT_EQ(byId.size(), 2u);
    // Compares pointers: the caller's own object is still in the map and was not replaced.
    EXPECT_EQ(byId["7"], kept);
    const Mailbox::Message& eight = *byId["8"];
    EXPECT_EQ(eight.content, "x"); // the first of the two
    // Milliseconds become whole seconds and then lose everything above 32 bits: 4294967301999 ms
    // is 4294967301 s, which is 2^32 + 5 and leaves 5. Message 7 lies at exactly 2^32 s and so
    // reads 0 below.
    EXPECT_EQ(eight.timestamp, 5u);
    EXPECT_EQ(eight.from, "43");
    EXPECT_EQ(eight.cursor, "c2");
    EXPECT_EQ(eight.messageClass, "life");

    Mailbox::MessagesById fresh;
    EXPECT_TRUE(mailbox->GetMessagesById(fresh));
    EXPECT_EQ(fresh["7"]->timestamp, 0u);
    EXPECT_EQ(fresh["7"]->sender, "u-42");
    Mailbox::MessageList holder;
    // The list call gives false and adds nothing although the mailbox holds messages;
    // GetMessagesById is the one that reads them.
    EXPECT_FALSE(mailbox->GetMessages(&holder));
    EXPECT_TRUE(holder.empty());
}

TEST_F(MailboxServiceTest, RefusedRequestsEmitTheFailureSignalsOrNothing)
{
    installNewPlayer();
    MailboxCpp* mailbox = AddMailbox();
    Signals signals(*mailbox);
    mailbox->Initialise();

    mailbox->SendMessage("1", ""); // the cloud client refuses an empty text: caught, nothing sent
    EXPECT_EQ(signals.Total(), 0);
    // An empty id fails inside the call, before any frame. The backend's refusal further down
    // brings the count to 2.
    mailbox->DeleteMessage("");
    EXPECT_EQ(signals.deleteFailed, 1); // at once
    mailbox->SendMessage("999999", "a life"); // no such player
    ASSERT_TRUE(framesUntil([&] { return signals.sendFailed == 1; }));
    mailbox->DeleteMessage("m999999");
    ASSERT_TRUE(framesUntil([&] { return signals.deleteFailed == 2; }));
    EXPECT_EQ(signals.sent + signals.deleted, 0);
}

TEST_F(MailboxServiceTest, TwoPlayersExchangeAMessageThroughTheBackend)
{
    const auto sender = installNewPlayer();
    MailboxCpp* senderMailbox = AddMailbox();
    senderMailbox->Initialise();
    // Replaces the installed identity, so the sender's mailbox has to be initialised before this;
    // it goes on acting for the first player.
    const auto receiver = installNewPlayer();
    MailboxCpp* receiverMailbox = AddMailbox();
    receiverMailbox->Initialise();
    Signals sent(*senderMailbox);
    Signals received(*receiverMailbox);
    const std::string receiverId = receiver->GetCloudSession()->getPlayerId();

    receiverMailbox->StartMonitoring();
    ASSERT_TRUE(framesUntil([&] { return receiverMailbox->GetState() == zcs::Mailbox::SYNCED; }));
    senderMailbox->SendMessage(receiverId, "a life");
    ASSERT_TRUE(framesUntil([&] { return sent.sent == 1; }));
    // The receiver is already synced and learns of the message from its next monitoring sync,
    // which the moved clock brings on.
    EXPECT_EQ(received.received, 0);

    advanceClock(60.0f); // the next monitoring sync
    ASSERT_TRUE(framesUntil([&] { return received.received == 1; }));
    Mailbox::MessagesById byId;
    ASSERT_TRUE(receiverMailbox->GetMessagesById(byId));
    ASSERT_EQ(byId.size(), 1u);
    const Mailbox::Message& message = *byId.begin()->second;
    EXPECT_EQ(message.content, "a life");
    EXPECT_EQ(message.from, sender->GetCloudSession()->getPlayerId());
    // Receiving leaves the message at the backend; the delete below is what removes it.
    EXPECT_EQ(held(backend(), receiverId).size(), 1u);

    receiverMailbox->DeleteMessage(message.id);
    ASSERT_TRUE(framesUntil([&] { return received.deleted == 1; }));
    EXPECT_EQ(held(backend(), receiverId).size(), 0u);
    // A fresh map, because GetMessagesById keeps the entries it is handed and byId could still
    // show the deleted message.
    Mailbox::MessagesById after;
    EXPECT_TRUE(receiverMailbox->GetMessagesById(after));
    EXPECT_TRUE(after.empty());
    receiverMailbox->StopMonitoring();
}

} // namespace
