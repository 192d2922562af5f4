/*
 * Tests how player records are read, how networks are named, and how linking networks and finding
 * players turn backend answers into results. The record and name tests work on plain values. The
 * others use sessions from the cloud fixture against a test backend, where a fault queued on a
 * path replaces the normal answer and request counts reveal renewals and resends. The fixture's
 * helpers start a request, pump callbacks until one reports, and return the outcome as a value.
 * Network ids are built from player ids so that players do not claim each other's.
 */
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/Exception.h"
#include "zcs/core/tests/CloudServiceFixture.h"
#include "zcs/session/PlayerImpl.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <optional>

namespace {

using zcs::NetworkCredentials;
using zcs::Player;
using zcs::PlayerImpl;
using zcs::Session;

// Gives nothing both for text that is not JSON and for a record the constructor refuses, as either
// one throws.
std::optional<PlayerImpl> read(const std::string& _record)
{
    try {
        return PlayerImpl(util::JSON::parse(_record), {}, nullptr);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TEST(PlayerRecord, IsReadByItsRules)
{
    const std::optional<PlayerImpl> full = read(
        R"({"id":"7","customerId":12345,"gender":"female","birthday":"2000-01-31","gameCenterNetworkId":"G:1",)"
        R"("facebookNetworkId":"F","googleNetworkId":"Go","data":{"public":{"a":"1","b":"2"},"private":{"p":"q"}},)"
        R"("migrated":1})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->getId(), "7");
    // The customer id is kept as the JSON text of its value: the number 12345 becomes 12345, while
    // the string abc in the table below keeps its quotes.
    EXPECT_EQ(full->getCustomerId(), "12345");
    EXPECT_EQ(full->getProfile().gender, PlayerImpl::FEMALE);
    EXPECT_EQ(full->getProfile().birthday, "2000-01-31");
    EXPECT_EQ(full->getNetworkId(NetworkCredentials::GAMECENTER), "G:1");
    EXPECT_EQ(full->getNetworkId(NetworkCredentials::FACEBOOK), "F");
    // A network missing from the record reads as empty and is not added by asking, so the count
    // stays at three.
    EXPECT_EQ(full->getNetworkId(NetworkCredentials::DUMMY), "");
    EXPECT_EQ(full->getNetworks().size(), 3u);
    EXPECT_EQ(full->getProfile().publicData.size(), 2u);
    EXPECT_EQ(full->getProfile().privateData.at("p"), "q");
    EXPECT_TRUE(full->isMigrated());

    // Keys may have 20 characters and values 100. Of the four entries, the one with the
    // 21-character key and the one with the 101-character value are dropped, and the record itself
    // is still accepted.
    const std::string key20(20, 'k');
    const std::string key21(21, 'k');
    const std::string value100(100, 'v');
    const std::string value101(101, 'v');
    const std::optional<PlayerImpl> limited = read(R"({"id":"1","data":{"public":{")" + key21 + R"(":"x",")" + key20 +
                                                   R"(":"x","a":")" + value101 + R"(","b":")" + value100 + R"("}}})");
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->getProfile().publicData.size(), 2u);
    EXPECT_EQ(limited->getProfile().publicData.count(key20), 1u);
    EXPECT_EQ(limited->getProfile().publicData.count("b"), 1u);
    // Characters, not bytes: 20 two-byte letters fit.
    std::string accented;
    for (int i = 0; i < 20; ++i)
        accented += "\xC3\xA9";
    // The key is 40 bytes long in UTF-8, so a limit counted in bytes would drop it.
    const std::optional<PlayerImpl> wide = read(R"({"id":"1","data":{"private":{")" + accented + R"(":"x"}}})");
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->getProfile().privateData.size(), 1u);

    // A member of the wrong type refuses the whole record, as does a missing id, but an unknown
    // gender text merely reads as UNSPECIFIED. The columns after accepted are compared for
    // accepted records alone.
    const struct {
        const char* record;
        bool accepted;
        const char* customerId;
        PlayerImpl::Gender gender;
        bool migrated;
    } cases[] = {
        {R"({"id":"1","gender":"Male"})", true, "", PlayerImpl::UNSPECIFIED, false},
        {R"({"id":"1","gender":"male"})", true, "", PlayerImpl::MALE, false},
        {R"({"id":"1","customerId":"abc"})", true, "\"abc\"", PlayerImpl::UNSPECIFIED, false},
        {R"({"id":"1","migrated":0})", true, "", PlayerImpl::UNSPECIFIED, false},
        {R"({"id":"1","migrated":true})", false, "", PlayerImpl::UNSPECIFIED, false},
        {R"({"id":1})", false, "", PlayerImpl::UNSPECIFIED, false},
        {R"({"customerId":1})", false, "", PlayerImpl::UNSPECIFIED, false},
        {R"({"id":"1","gender":1})", false, "", PlayerImpl::UNSPECIFIED, false},
        {R"({"id":"1","dummyNetworkId":5})", false, "", PlayerImpl::UNSPECIFIED, false},
        {R"({"id":"1","data":{"public":{"a":1}}})", false, "", PlayerImpl::UNSPECIFIED, false},
        {R"({"id":"1","data":{"public":[]}})", false, "", PlayerImpl::UNSPECIFIED, false},
    };
    for (const auto& entry : cases) {
        const std::optional<PlayerImpl> player = read(entry.record);
        ASSERT_EQ(player.has_value(), entry.accepted) << entry.record;
        if (!player)
            continue;
        EXPECT_EQ(player->getCustomerId(), entry.customerId) << entry.record;
        EXPECT_EQ(player->getProfile().gender, entry.gender) << entry.record;
        EXPECT_EQ(player->isMigrated(), entry.migrated) << entry.record;
    }
}

TEST(NetworkCredentialsNames, FollowTheNetwork)
{
    EXPECT_EQ(NetworkCredentials(NetworkCredentials::FACEBOOK, "t").getNetworkName(), "facebook");
    EXPECT_EQ(NetworkCredentials(NetworkCredentials::GAMECENTER, "t").getNetworkName(), "gamecenter");
    EXPECT_EQ(NetworkCredentials(NetworkCredentials::ZUMEL_ACCOUNT, "t").getNetworkName(), "zumelaccount");
    // The value 5 matches no network, and asking for its name throws instead of giving an empty
    // one.
    EXPECT_THROW(NetworkCredentials(static_cast<NetworkCredentials::Network>(5), "t").getNetworkName(),
                 zcs::Exception);
}

class PlayerTest : public CloudServiceFixture {
protected:
    // Faults and request counts are keyed by these paths, so they must equal the ones the session
    // requests.
    static constexpr const char* kQueryPath = "/session/1/apps/app/players/query";
    static constexpr const char* kRefreshPath = "/session/1/apps/app/sessions/refresh";

    static std::string networksPath(const Player& _player)
    {
        return "/session/1/apps/app/players/" + _player.getId() + "/networks";
    }

    // The outcome of addNetwork: nothing for success.
    static std::optional<Player::ErrorCode> addNetwork(Player& _player, const NetworkCredentials& _credentials)
    {
        std::optional<Player::ErrorCode> code;
        bool done = false;
        _player.addNetwork(_credentials, [&] { done = true; }, [&](Player::ErrorCode _code) {
            code = _code;
            done = true;
        });
        // If no callback comes, code stays empty and looks like success; this expectation is what
        // reports the failure.
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return code;
    }

    // The callback that runs fills its own member, so the empty one tells success from failure.
    struct Found {
        std::optional<std::map<std::string, zcs::OtherPlayer>> players;
        std::optional<Session::ErrorCode> code;
    };
    static Found find(Session& _session, Session::IdType _type, const std::vector<std::string>& _ids)
    {
        Found found;
        bool done = false;
        _session.findPlayers(
            _type, _ids,
            [&](const std::map<std::string, zcs::OtherPlayer>& _players) {
                found.players = _players;
                done = true;
            },
            [&](Session::ErrorCode _code) {
                found.code = _code;
                done = true;
            });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return found;
    }

    static NetworkCredentials gameCenter(const std::string& _playerId)
    {
        // For this network the token is JSON and the player id inside it becomes the network id,
        // whereas a DUMMY token is itself the id.
        return NetworkCredentials(NetworkCredentials::GAMECENTER, R"({"playerId":")" + _playerId + "\"}");
    }
};

TEST_F(PlayerTest, LinkedNetworksFollowTheBackendsAnswers)
{
    const auto session = restoredSession();
    const std::shared_ptr<Player> player = session->getCurrentPlayer();
    const std::string networkId = "G:" + player->getId();
    EXPECT_EQ(addNetwork(*player, gameCenter(networkId)), std::nullopt);
    EXPECT_EQ(player->getImpl().getNetworkId(NetworkCredentials::GAMECENTER), networkId);

    // Another player may not take it.
    const auto other = restoredSession();
    EXPECT_EQ(addNetwork(*other->getCurrentPlayer(), gameCenter(networkId)), Player::CONFLICT);
    // The refresh counts below are absolute, so requests made while setting up the two sessions
    // must not be included.
    ASSERT_TRUE(backend().resetRequestCounts());

    // A 401 renews the token once, on the session's own worker, and sends again.
    backend::Fault unauthorised = answer(401, "");
    ASSERT_TRUE(backend().addFault(networksPath(*player), unauthorised));
    EXPECT_EQ(addNetwork(*player, NetworkCredentials(NetworkCredentials::DUMMY, "d" + player->getId())), std::nullopt);
    EXPECT_EQ(player->getImpl().getNetworkId(NetworkCredentials::DUMMY), "d" + player->getId());
    // The fault answers one request, so the sequence is a 401, one refresh, and a resend that
    // succeeds.
    EXPECT_EQ(backend().requestCount(kRefreshPath), 1);
    // Now the resend gets a 401 too. It is not renewed or sent again: the call ends as
    // UNAUTHORIZED and the refresh count rises by just one, from 1 to 2.
    unauthorised.times = 2;
    ASSERT_TRUE(backend().addFault(networksPath(*player), unauthorised));
    EXPECT_EQ(addNetwork(*player, NetworkCredentials(NetworkCredentials::DUMMY, "e")), Player::UNAUTHORIZED);
    EXPECT_EQ(backend().requestCount(kRefreshPath), 2);

    // Linking maps statuses differently from the session's own requests: 403 and 404 are
    // OTHER_ERROR here, not UNAUTHORIZED and NOT_FOUND. A 200 without a usable body fails as well.
    const struct {
        backend::Fault fault;
        Player::ErrorCode code;
    } failures[] = {
        {answer(400, ""), Player::BAD_REQUEST},   {answer(403, ""), Player::OTHER_ERROR},
        {answer(404, ""), Player::OTHER_ERROR},   {answer(460, ""), Player::STATUS_460},
        {answer(200, "{}"), Player::OTHER_ERROR}, {answer(200, "not json"), Player::OTHER_ERROR},
    };
    for (const auto& failure : failures) {
        ASSERT_TRUE(backend().addFault(networksPath(*player), failure.fault));
        EXPECT_EQ(addNetwork(*player, NetworkCredentials(NetworkCredentials::DUMMY, "f")), failure.code)
            << failure.fault.status << " " << *failure.fault.body;
    }
    // A dropped connection has no status, so it is told apart from the answers above as
    // NETWORK_ERROR.
    backend::Fault drop;
    drop.drop = true;
    ASSERT_TRUE(backend().addFault(networksPath(*player), drop));
    EXPECT_EQ(addNetwork(*player, NetworkCredentials(NetworkCredentials::DUMMY, "f")), Player::NETWORK_ERROR);
    EXPECT_EQ(addNetwork(*player, NetworkCredentials(static_cast<NetworkCredentials::Network>(9), "f")),
              Player::OTHER_ERROR);
    // None of the failures since the first DUMMY link may have changed the stored id.
    EXPECT_EQ(player->getImpl().getNetworkId(NetworkCredentials::DUMMY), "d" + player->getId());
}

TEST_F(PlayerTest, PlayersWithoutASessionFailAtOnce)
{
    auto session = sessionWithoutTokens();
    std::optional<Player::ErrorCode> code;
    // The success callback may be null because this call is bound to fail. There is no pumping
    // before the check, so the error has to arrive during the call itself.
    session->getCurrentPlayer()->addNetwork(gameCenter("x"), nullptr, [&](Player::ErrorCode _code) { code = _code; });
    EXPECT_EQ(code, Player::OTHER_ERROR); // before addNetwork returned
    EXPECT_EQ(logged("Trying to add network when async service is not available").size(), 1u);

    // A player the game still holds after its session has gone.
    session = restoredSession();
    const std::shared_ptr<Player> player = session->getCurrentPlayer();
    // The test's pointer keeps the player alive while the session is released; addNetwork has to
    // notice that and report an error rather than use the session.
    session.reset();
    // Clears the first result, which would otherwise satisfy the next expectation by itself.
    code.reset();
    player->addNetwork(gameCenter("x"), nullptr, [&](Player::ErrorCode _code) { code = _code; });
    EXPECT_EQ(code, Player::OTHER_ERROR);
}

TEST_F(PlayerTest, FindPlayersAnswersByTheKindOfId)
{
    const auto session = restoredSession();
    const auto other = restoredSession();
    const std::string otherId = other->getCurrentPlayer()->getId();
    ASSERT_EQ(addNetwork(*other->getCurrentPlayer(), NetworkCredentials(NetworkCredentials::DUMMY, "find-" + otherId)),
              std::nullopt);

    // An unknown id is left out without an error, and an id asked for twice gives one entry.
    Found found = find(*session, Session::ID, {otherId, "no such player", otherId});
    ASSERT_TRUE(found.players);
    ASSERT_EQ(found.players->size(), 1u);
    EXPECT_EQ(found.players->at(otherId).getId(), otherId);
    found = find(*session, Session::DUMMY_ID, {"find-" + otherId});
    ASSERT_TRUE(found.players);
    // The map is keyed by the id that was asked for, here the DUMMY network id, while the value
    // carries the player's own id.
    EXPECT_EQ(found.players->at("find-" + otherId).getId(), otherId);
    // An empty list of ids succeeds with an empty map. The request is still sent, as the count at
    // the end shows.
    found = find(*session, Session::FACEBOOK_ID, {});
    ASSERT_TRUE(found.players);
    EXPECT_TRUE(found.players->empty());

    // An empty players object is a valid answer, but an array or a missing member is not, and a
    // single malformed player fails the whole answer. Unlike linking, 403 gives UNAUTHORIZED here.
    const struct {
        backend::Fault fault;
        std::optional<Session::ErrorCode> code; // nothing: an empty map
    } replies[] = {
        {answer(200, R"({"players":{}})"), std::nullopt},
        {answer(200, R"({"players":[]})"), Session::OTHER_ERROR},
        {answer(200, R"({"players":{"a":{"id":2}}})"), Session::OTHER_ERROR},
        {answer(200, "{}"), Session::OTHER_ERROR},
        {answer(404, ""), Session::NOT_FOUND},
        {answer(403, ""), Session::UNAUTHORIZED},
        {answer(410, ""), Session::GONE},
        {answer(460, ""), Session::STATUS_460},
        {answer(500, ""), Session::OTHER_ERROR},
    };
    for (const auto& reply : replies) {
        ASSERT_TRUE(backend().addFault(kQueryPath, reply.fault));
        found = find(*session, Session::ID, {"1"});
        // An empty expected code matches when the success callback ran, as the error callback
        // would have set one.
        EXPECT_EQ(found.code, reply.code) << *reply.fault.body << " " << reply.fault.status;
        if (!reply.code) {
            ASSERT_TRUE(found.players);
            EXPECT_TRUE(found.players->empty());
        }
    }

    std::optional<Session::ErrorCode> code;
    // The value 4 is no id type, so the call is refused before a request is made and needs no
    // pumping.
    session->findPlayers(static_cast<Session::IdType>(4), {}, nullptr, [&](Session::ErrorCode _code) { code = _code; });
    EXPECT_EQ(code, Session::BAD_REQUEST); // at once
    EXPECT_EQ(find(*sessionWithoutTokens(), Session::ID, {"1"}).code, Session::OTHER_ERROR);
    // Three lookups with normal answers plus the nine table rows. The refused id type and the
    // session without tokens add nothing, which shows that neither reached the backend.
    EXPECT_EQ(backend().requestCount(kQueryPath), 3 + 9);
}

} // namespace
