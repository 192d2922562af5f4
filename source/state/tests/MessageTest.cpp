/*
 * Sends mailbox messages through their JSON and back, then feeds the parser bodies as another
 * player could send them. Message::Parse picks the class from the type number and returns null for
 * a body it refuses; the caller owns the result, hence the unique_ptr around each call.
 */
#include "source/state/Message.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>

using namespace Kelvane::Fizzgrove;

TEST(MailboxMessage, AGiftRoundTripsThroughItsJson)
{
    GiftMessage gift;
    gift.hearts = 1;
    gift.fbRequestId = "r9_s2";
    // As sent: every key, the sender and id left for the receiver to fill.
    EXPECT_EQ(gift.ToJson(), R"({"fbRequestId":"r9_s2","from":"","hearts":1,"messageId":"","type":1})");
    const std::unique_ptr<Message> back(Message::Parse(gift.ToJson()));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetType(), Message::eType_Gift);
    EXPECT_EQ(static_cast<GiftMessage*>(back.get())->GetHearts(), 1);
    EXPECT_EQ(back->from, "");
    EXPECT_EQ(back->fbRequestId, "r9_s2");

    LifeRequest request;
    // The expected text has its keys in alphabetical order, and a life request has no hearts key.
    EXPECT_EQ(request.ToJson(), R"({"fbRequestId":"","from":"","messageId":"","type":4})");

    GateAcceptMessage help;
    help.from = "p1";
    help.gateId = "gate_3";
    const std::unique_ptr<Message> gate(Message::Parse(help.ToJson()));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->GetType(), Message::eType_GateAccept);
    EXPECT_EQ(static_cast<GateMessage*>(gate.get())->gateId, "gate_3");
}

TEST(MailboxMessage, BodiesFromOtherPlayersAreChecked)
{
    struct Case {
        const char* body;
        int32_t type; // 0: no message
    };
    // A missing field other than the type is accepted, a field of the wrong kind is not: no from
    // at all still gives a gift, but from as the number 7 gives nothing. A null messageId counts
    // as missing. Types 0 and 5 and the text "1" name no message.
    const Case cases[] = {
        {R"({"type": 4, "from": "p1"})", Message::eType_LifeRequest},
        {R"({"type": 2, "from": "p1", "gateId": "g"})", Message::eType_Gate},
        {R"({"type": 1, "from": "p1", "messageId": null})", Message::eType_Gift},
        {R"({"type": 5, "from": "p1"})", 0},
        {R"({"type": 0, "from": "p1"})", 0},
        {R"({"type": "1", "from": "p1"})", 0},
        {R"({"from": "p1"})", 0},
        {R"({"type": 1})", Message::eType_Gift},
        {R"({"type": 1, "from": "p1", "hearts": -1})", 0},
        {R"({"type": 1, "from": 7})", 0},
        {R"({"type": 1, "from": "p1", "hearts": "3"})", 0},
        {R"({"type": 2, "from": "p1", "gateId": 3})", 0},
        {R"([1, 2])", 0},
        {"not json", 0},
        {"", 0},
    };
    for (const Case& entry : cases) {
        const std::unique_ptr<Message> message(Message::Parse(entry.body));
        // Null counts as 0, so one comparison covers refused and accepted bodies.
        EXPECT_EQ(message ? message->GetType() : 0, entry.type) << entry.body;
    }
    const std::unique_ptr<Message> nullId(Message::Parse(R"({"type": 1, "from": "p1", "messageId": null})"));
    EXPECT_EQ(nullId->messageId, "");
}

TEST(MailboxMessage, AGiftBringsAtMostOneLife)
{
    // Hearts above one are cut to one, so 3 gives 1, while a negative count makes Parse refuse the
    // whole body, as the cases above show. No hearts key reads as 0.
    const std::pair<const char*, int32_t> cases[] = {
        {R"({"type": 1, "hearts": 3})", 1},
        {R"({"type": 1, "hearts": 1})", 1},
        {R"({"type": 1, "hearts": 0})", 0},
        {R"({"type": 1})", 0},
    };
    for (const auto& [body, lives] : cases) {
        const std::unique_ptr<Message> message(Message::Parse(body));
        ASSERT_NE(message, nullptr) << body;
        EXPECT_EQ(static_cast<GiftMessage*>(message.get())->GetHearts(), lives) << body;
    }
}
