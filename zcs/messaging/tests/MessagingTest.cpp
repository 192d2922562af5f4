/*
 * Drives the messaging client against a test backend and checks requests, results, error codes,
 * parsing and the stored node cache. The fixture's fetch, tell and erase start an asynchronous
 * operation, run the clock until a callback reports, and return an Outcome to compare. Faults
 * added to the backend replace its answer for a path, while its request list and counts show what
 * the client sent. Player ids link the pieces: they name mailboxes, actors and the local storage
 * entry that holds the known nodes.
 */
#include "zcs/core/Exception.h"
#include "zcs/core/tests/CloudServiceFixture.h"
#include "zcs/messaging/Messaging.h"
#include "zcs/messaging/MessagingJsonParser.h"
#include "zcs/messaging/NodeCache.h"
#include "zcs/messaging/tests/MessagingBackend.h"
#include "zcs/session/LocalStorage.h"

#include <optional>

namespace {

using zcs::Message;
using zcs::Messaging;
using namespace messaging_testing;

// A type without an id addresses the session's own player: plain "u" in request paths and as the
// key in the node cache.
const Messaging::ActorHandle kOwnActor("u");

// What one operation reported.
struct Outcome {
    // Set by success and error callbacks alike, so a wait on it ends either way; success shows as
    // an empty code.
    bool done = false;
    std::optional<std::vector<Message>> messages;
    std::optional<Message> told;
    std::optional<Messaging::ErrorCode> code;
};

// Reads storage directly rather than through NodeCache, so tests see the exact text written. A
// player without stored nodes is expected to give an empty string.
std::string nodeCacheText(const std::string& _player)
{
    return zcs::LocalStorage("hivelet_messaging_" + _player).getData();
}

class MessagingTest : public CloudServiceFixture {
protected:
    // The base fixture goes first because the backend is used right after it. A failed reset is
    // fatal, and GoogleTest then skips the test body.
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        ASSERT_TRUE(reset(backend()));
    }

    static std::string playerOf(const std::shared_ptr<zcs::Session>& _session) { return _session->getPlayerId(); }

    // The callback keeps a reference, so the outcome has to stay in place until the operation has
    // reported.
    static Messaging::ErrorCallback recordError(Outcome& _outcome)
    {
        return [&_outcome](Messaging::ErrorCode _code) {
            _outcome.code = _code;
            _outcome.done = true;
        };
    }

    static Outcome fetch(Messaging& _messaging, const Messaging::ActorHandle& _actor, const std::string& _node,
                         Messaging::FetchDirection _direction = Messaging::FORWARD, uint32_t _count = 0)
    {
        Outcome outcome;
        _messaging.fetch(
            _actor, _node, _direction, _count,
            [&](const std::vector<Message>& _messages) {
                outcome.messages = _messages;
                outcome.done = true;
            },
            recordError(outcome));
        // Running the clock lets callbacks and delayed retries come through; a wait that gives up
        // is recorded as a test failure.
        EXPECT_TRUE(runClockUntil([&] { return outcome.done; }));
        return outcome;
    }

    static Outcome tell(Messaging& _messaging, const Messaging::ActorHandle& _actor, Message* _message)
    {
        Outcome outcome;
        _messaging.tell(
            _actor, _message,
            [&](Message& _sent) {
                outcome.told = _sent;
                outcome.done = true;
            },
            recordError(outcome));
        EXPECT_TRUE(runClockUntil([&] { return outcome.done; }));
        return outcome;
    }

    static Outcome erase(Messaging& _messaging, const std::string& _id)
    {
        Outcome outcome;
        _messaging.deleteMessage(kOwnActor, _id, [&] { outcome.done = true; }, recordError(outcome));
        EXPECT_TRUE(runClockUntil([&] { return outcome.done; }));
        return outcome;
    }
};

// A handle with an id joins type and id with a dash, so player 42 would give "u-42" in the path.
// An empty node name drops the last path segment, and FORWARD with count 0 adds no query.
TEST_F(MessagingTest, RequestsNameTheActorTheNodeAndTheQuery)
{
    const auto session = restoredSession();
    const auto friendSession = restoredSession();
    Messaging messaging(session, "messaging");

    EXPECT_TRUE(fetch(messaging, kOwnActor, "unread").messages);
    EXPECT_TRUE(fetch(messaging, kOwnActor, "", Messaging::BACKWARDS, 20).messages);
    Message message("a life for you");
    const Outcome told = tell(messaging, Messaging::ActorHandle("u", playerOf(friendSession)), &message);

    const Json::Value seen = requests(backend());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0]["method"], "GET");
    EXPECT_EQ(seen[0]["path"], "/messaging/1.0/actor/u/message/unread");
    EXPECT_EQ(seen[0]["query"], "");
    EXPECT_EQ(seen[0]["nodeKey"], "_index");
    EXPECT_EQ(seen[1]["path"], "/messaging/1.0/actor/u/message");
    EXPECT_EQ(seen[1]["query"], "amount=20&backwards=true");
    EXPECT_EQ(seen[2]["method"], "POST");
    EXPECT_EQ(seen[2]["path"], "/messaging/1.0/actor/u-" + playerOf(friendSession) + "/message");
    EXPECT_EQ(seen[2]["contentType"], "text/plain");
    EXPECT_EQ(seen[2]["body"], "a life for you");

    // The message gets the backend's id and lands in the friend's mailbox.
    ASSERT_TRUE(told.told) << told.code.value_or(Messaging::OTHER_ERROR);
    const Json::Value friendsMessages = held(backend(), playerOf(friendSession));
    ASSERT_EQ(friendsMessages.size(), 1u);
    EXPECT_EQ(told.told->getId(), friendsMessages[0]["message"]["id"].asString());
    EXPECT_EQ(message.getId(), told.told->getId());
    EXPECT_EQ(friendsMessages[0]["message"]["from"], playerOf(session));
}

// For both actors the first request goes out under "_index" and the second under the key of the
// node the actor moved to, which makes four requests. Nodes are cached per actor, so the friend's
// node must not replace the player's own.
TEST_F(MessagingTest, AMovedActorIsAskedAgainOnItsNewNodeUnderItsOwnKey)
{
    const auto session = restoredSession();
    const auto friendSession = restoredSession();
    const std::string player = playerOf(session);
    // This entry belongs to another actor: it must not steer the requests for "u", and it must
    // survive when new nodes are stored.
    zcs::LocalStorage("hivelet_messaging_" + player).setData(R"({"nodes":{"u77":"edge-one"}})");
    ASSERT_TRUE(move(backend(), player, "edge-two"));
    ASSERT_TRUE(move(backend(), playerOf(friendSession), "edge-three"));
    put(backend(), player, Json::Value(Json::objectValue));
    Messaging messaging(session, "messaging");

    const Outcome fetched = fetch(messaging, kOwnActor, "unread");
    ASSERT_TRUE(fetched.messages);
    EXPECT_EQ(fetched.messages->size(), 1u);
    Message message("hello");
    EXPECT_TRUE(tell(messaging, Messaging::ActorHandle("u", playerOf(friendSession)), &message).told);

    const Json::Value seen = requests(backend());
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0]["nodeKey"], "_index");
    EXPECT_EQ(seen[1]["nodeKey"], "edge-two");
    EXPECT_EQ(seen[2]["nodeKey"], "_index");
    EXPECT_EQ(seen[3]["nodeKey"], "edge-three");
    // Text that does not parse becomes a null value, so the lookups below fail their comparisons
    // instead of crashing.
    const Json::Value cache = backend::parseJson(nodeCacheText(player)).value_or(Json::Value());
    EXPECT_EQ(cache["nodes"]["u"], "edge-two");
    EXPECT_EQ(cache["nodes"]["u" + playerOf(friendSession)], "edge-three");
    EXPECT_EQ(cache["nodes"]["u77"], "edge-one");
}

// Calls messaging.fetch directly, because the fixture's helper would run the clock by itself.
TEST_F(MessagingTest, TheRetryAfterAMoveWaitsASecond)
{
    const auto session = restoredSession();
    ASSERT_TRUE(move(backend(), playerOf(session), "edge-two"));
    Messaging messaging(session, "messaging");
    Outcome outcome;
    messaging.fetch(kOwnActor, "unread", Messaging::FORWARD, 0, [&](const std::vector<Message>&) { outcome.done = true; },
                    recordError(outcome));
    // No host update runs meanwhile: the clock stands until the test moves it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The cache entry is the sign that the answer naming the new node was handled. Polling storage
    // leaves the clock alone, and the real-time deadline keeps a lost answer from hanging the
    // test.
    while (nodeCacheText(playerOf(session)).find("edge-two") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Gives the retry time to be scheduled after the cache write; if the clock moved first, the
    // wait would start late.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    advanceClock(0.9f);
    // Real time in which a retry sent too early could reach the backend and show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(requests(backend()).size(), 1u);
    // 0.9 + 0.2 makes 1.1 seconds, just past the wait.
    advanceClock(0.2f);
    ASSERT_TRUE(runClockUntil([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.code);
    EXPECT_EQ(requests(backend()).size(), 2u);
}

TEST_F(MessagingTest, TenMovesInARowEndInOtherError)
{
    Messaging messaging(restoredSession(), "messaging");
    const char* const path = "/messaging/1.0/actor/u/message/unread";
    backend::Fault moved = answer(410, R"({"node":"edge-two"})");
    // One more than the client may use: if it went on past ten, the eleventh request would also be
    // answered with a move and the count would be 11. The test thus meets the client's limit, not
    // the end of the faults.
    moved.times = 11;
    ASSERT_TRUE(backend().addFault(path, moved));
    EXPECT_EQ(fetch(messaging, kOwnActor, "unread").code, Messaging::OTHER_ERROR);
    EXPECT_EQ(backend().requestCount(path), 10);
}

// Each answer the backend may give, and what the operation reports.
TEST_F(MessagingTest, AnswersBecomeResultsOrErrorCodes)
{
    enum Operation { Fetch, Tell, Delete };
    struct Case {
        Operation operation;
        int status;
        std::string body;
        std::optional<Messaging::ErrorCode> expected; // nothing: success
    };
    const std::string unreadPath = "/messaging/1.0/actor/u/message/unread";
    const std::string ownPath = "/messaging/1.0/actor/u/message";
    // The same status can mean different things per operation: 204 is an empty list for Fetch but
    // an error for Delete, and 205 has its own code for Fetch alone. A 410 without a usable node
    // name, or with control characters in it, becomes INVALID_REQUEST. A good status does not save
    // a bad body: Tell's 202 needs a string id.
    const std::vector<Case> cases = {
        {Fetch, 204, "", std::nullopt},
        {Fetch, 205, "", Messaging::RESET_CONTENT},
        {Fetch, 201, R"({"messages":[]})", Messaging::OTHER_ERROR},
        {Fetch, 400, "", Messaging::INVALID_REQUEST},
        {Fetch, 403, "", Messaging::FORBIDDEN},
        {Fetch, 500, "", Messaging::OTHER_ERROR},
        {Fetch, 410, "{}", Messaging::INVALID_REQUEST},
        {Fetch, 410, "not json", Messaging::INVALID_REQUEST},
        {Fetch, 410, R"({"node":"edge\r\nX-Injected: 1"})", Messaging::INVALID_REQUEST},
        {Fetch, 410, R"({"node":"edge\u0001"})", Messaging::INVALID_REQUEST},
        {Fetch, 200, R"({"messages":5})", Messaging::OTHER_ERROR},
        {Fetch, 200, "not json", Messaging::OTHER_ERROR},
        {Fetch, 200, R"({"messages":[{"cursor":"c1","message":{"class":"","id":"1","from":"2"}}]})",
         Messaging::OTHER_ERROR},
        {Tell, 202, "{}", Messaging::OTHER_ERROR},
        {Tell, 202, R"({"id":7})", Messaging::OTHER_ERROR},
        {Tell, 205, "", Messaging::OTHER_ERROR},
        {Tell, 403, "", Messaging::FORBIDDEN},
        {Delete, 200, "{}", std::nullopt},
        {Delete, 204, "", Messaging::OTHER_ERROR},
        {Delete, 400, "", Messaging::INVALID_REQUEST},
    };
    const auto session = restoredSession();
    Messaging messaging(session, "messaging");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.operation) + " answered " + std::to_string(c.status) + " " + c.body);
        // Tell and Delete share a path, and requests are counted by path, so the counts are reset
        // after each case.
        const std::string& path = c.operation == Fetch ? unreadPath : ownPath;
        ASSERT_TRUE(backend().addFault(path, answer(c.status, c.body)));
        Message message("hi");
        Outcome outcome;
        if (c.operation == Fetch)
            outcome = fetch(messaging, kOwnActor, "unread");
        else if (c.operation == Tell)
            outcome = tell(messaging, kOwnActor, &message);
        else
            outcome = erase(messaging, "m1");
        // Compares two optionals, so a case that expects success fails on any reported code.
        EXPECT_EQ(outcome.code, c.expected);
        if (c.operation == Fetch && !c.expected)
            EXPECT_TRUE(outcome.messages && outcome.messages->empty());
        EXPECT_EQ(backend().requestCount(path), 1); // nothing is asked again
        ASSERT_TRUE(backend().resetRequestCounts());
    }
    // No header line was made from the refused nodes.
    EXPECT_EQ(nodeCacheText(playerOf(session)), "");
    EXPECT_FALSE(logged("Unreadable answer").empty());
    EXPECT_FALSE(logged("control character").empty());
}

TEST_F(MessagingTest, NoAnswerAtAllIsANetworkError)
{
    Messaging messaging(restoredSession(), "messaging");
    backend::Fault dropped;
    // No status arrives at all, which must stay distinct from the OTHER_ERROR of a 500.
    dropped.drop = true;
    ASSERT_TRUE(backend().addFault("/messaging/1.0/actor/u/message/unread", dropped));
    EXPECT_EQ(fetch(messaging, kOwnActor, "unread").code, Messaging::NETWORK_ERROR);
}

// Operations report a bad argument through the error callback, while constructors throw; both
// kinds are covered.
TEST_F(MessagingTest, InvalidArgumentsAreRefusedWithoutARequest)
{
    const auto session = restoredSession();
    Messaging messaging(session, "messaging");
    const Messaging::ActorHandle typeless("");
    Message message("hi");
    EXPECT_EQ(tell(messaging, kOwnActor, nullptr).code, Messaging::INVALID_REQUEST);
    EXPECT_EQ(tell(messaging, typeless, &message).code, Messaging::INVALID_REQUEST);
    EXPECT_EQ(fetch(messaging, typeless, "unread").code, Messaging::INVALID_REQUEST);
    EXPECT_EQ(erase(messaging, "").code, Messaging::INVALID_REQUEST);
    EXPECT_EQ(requests(backend()).size(), 0u);

    // Gives the exception's text, or "accepted" if nothing was thrown, so a missing refusal shows
    // as a plain string mismatch.
    const auto refused = [](const std::function<void()>& _make) {
        try {
            _make();
        } catch (const zcs::Exception& error) {
            EXPECT_EQ(error.getCode(), -1);
            return std::string(error.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(refused([] { Messaging none(nullptr, "messaging"); }),
              "Messaging::Messaging: Invalid 'identity' argument.");
    EXPECT_EQ(refused([&] { Messaging unnamed(session, ""); }), "Messaging::Messaging: Invalid 'serviceName' argument.");
    EXPECT_EQ(refused([] { Message empty(""); }), "Message::Message: Invalid 'content' argument.");
}

// Members outside the known set become attributes: strings as they are, other values as JSON text,
// so 3 gives "3". A sender that is no string reads as empty and does not become an attribute.
TEST(MessagingJsonParser, ReadsEveryMemberOfAListedMessage)
{
    const std::vector<Message> messages = zcs::messaging::parseMessageList(
        R"({"messages":[{"cursor":"c9","message":{"class":"life","id":"m9","from":"42","sender":5,)"
        R"("content":"x","timestamp":1999,"priority":3,"title":"Hi","extra":{"a":[1]}}},)"
        R"({"cursor":"c10","message":{"class":"c","id":"m10","from":"7","sender":"u-7","timestamp":-1500}}]})");
    ASSERT_EQ(messages.size(), 2u);
    const Message& first = messages[0];
    EXPECT_EQ(first.getCursor(), "c9");
    EXPECT_EQ(first.getClass(), "life");
    EXPECT_EQ(first.getId(), "m9");
    EXPECT_EQ(first.getFrom(), "42");
    EXPECT_EQ(first.getSender(), "");
    EXPECT_EQ(first.getContent(), "x");
    // 1999 is divided by 1000 and cut to 1, not rounded to 2.
    EXPECT_EQ(first.getTimestamp(), 1u);
    EXPECT_EQ(first.getAttributes(),
              (std::map<std::string, std::string>{{"extra", R"({"a":[1]})"}, {"priority", "3"}, {"title", "Hi"}}));
    EXPECT_EQ(messages[1].getSender(), "u-7");
    EXPECT_EQ(messages[1].getContent(), "");
    EXPECT_EQ(messages[1].getTimestamp(), static_cast<uint64_t>(-1)); // truncated toward zero, then unsigned
    EXPECT_EQ(zcs::messaging::parseSentMessageId(R"({"id":"m3"})"), "m3");
}

// Code -2 marks a wrong shape: no JSON, a missing member or one of the wrong type. Code -1 means
// the shape was right but id or from was empty, the code the constructors also use for invalid
// arguments.
TEST(MessagingJsonParser, RefusesBodiesThatAreNoMessageList)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"", -2},
        {"[]", -2},
        {R"({"messages":{}})", -2},
        {R"({"messages":[{"message":{"class":"c","id":"1","from":"2"}}]})", -2},
        {R"({"messages":[{"cursor":1,"message":{"class":"c","id":"1","from":"2"}}]})", -2},
        {R"({"messages":[{"cursor":"c","message":"text"}]})", -2},
        {R"({"messages":[{"cursor":"c","message":{"id":"1","from":"2"}}]})", -2},
        {R"({"messages":[{"cursor":"c","message":{"class":"c","id":1,"from":"2"}}]})", -2},
        {R"({"messages":[{"cursor":"c","message":{"class":"c","id":"1","from":"2","timestamp":"1"}}]})", -2},
        {R"({"messages":[{"cursor":"c","message":{"class":"c","id":"","from":"2"}}]})", -1},
        {R"({"messages":[{"cursor":"c","message":{"class":"c","id":"1","from":""}}]})", -1},
    };
    for (const auto& [body, code] : cases) {
        try {
            zcs::messaging::parseMessageList(body);
            ADD_FAILURE() << body << " was read";
        } catch (const zcs::Exception& error) {
            EXPECT_EQ(error.getCode(), code) << body;
        }
    }
    for (const std::string body : {"", "{}", R"({"id":3})"})
        EXPECT_THROW(zcs::messaging::parseSentMessageId(body), zcs::Exception) << body;
}

TEST_F(MessagingTest, TheNodeCacheSurvivesCorruptionAndRefusesUnsafeNames)
{
    zcs::messaging::NodeCache cache;
    zcs::LocalStorage("hivelet_messaging_p1").setData("{not json");
    EXPECT_EQ(cache.headerLine("p1", "u"), "Node-Key: _index");
    EXPECT_FALSE(logged("hivelet_messaging_p1 is corrupt").empty());
    // Storing replaces the corrupt text with a fresh document.
    cache.store("p1", "u", "edge-two");
    EXPECT_EQ(cache.headerLine("p1", "u"), "Node-Key: edge-two");
    EXPECT_EQ(nodeCacheText("p1"), R"({"nodes":{"u":"edge-two"}})");

    // The escapes decode to a line break, which would split the header line, so headerLine falls
    // back to "_index". store keeps that entry and the unrelated "other" member and adds its own.
    zcs::LocalStorage("hivelet_messaging_p2").setData(R"({"nodes":{"u":"a\r\nb"},"other":1})");
    EXPECT_EQ(cache.headerLine("p2", "u"), "Node-Key: _index");
    cache.store("p2", "u9", "n");
    EXPECT_EQ(nodeCacheText("p2"), R"({"nodes":{"u":"a\r\nb","u9":"n"},"other":1})");

    // The id becomes part of a storage name, so separators, ".." and a null character are refused.
    // The explicit length 3 keeps the null character; a plain literal would end at "a".
    for (const std::string& id : std::vector<std::string>{"a/b", "a\\b", "..", "x..y", std::string("a\0b", 3)}) {
        EXPECT_FALSE(zcs::messaging::NodeCache::fileName(id)) << id;
        EXPECT_EQ(cache.headerLine(id, "u"), "Node-Key: _index");
    }
    EXPECT_EQ(zcs::messaging::NodeCache::fileName("1234"), "hivelet_messaging_1234");
}

} // namespace
