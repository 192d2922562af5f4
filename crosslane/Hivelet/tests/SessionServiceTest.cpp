/*
 * Runs the kit's session service against the fixture's backend and checks its error numbers, the
 * linking of players and what it passes on to the cloud session. The asynchronous calls go through
 * outcome, which runs frames until the success or the error callback has fired and reduces the two
 * to one optional number. registered builds on it and hands out a session that already has a
 * player. Each call makes its own service object, so a test gets two players by calling it twice.
 */
#include "crosslane/Hivelet/tests/KitFixture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Kelvane::Crosslane_Legacy::Hivelet;

namespace {

// Credentials of a network number the cloud client does not know.
class UnknownNetwork : public NetworkCredentials {
public:
    int32_t GetNetwork() const override { return 9; }
    std::string GetNetworkName() const override { return "nine"; }
    std::string GetToken() const override { return "token"; }
};

// Puts a cloud credential of the DUMMY kind into the kit's type, the form that Login and
// AddNetwork take here.
NetworkCredentialsCpp Dummy(const std::string& _id)
{
    NetworkCredentialsCpp credentials;
    credentials.Assign(zcs::NetworkCredentials(zcs::NetworkCredentials::DUMMY, _id));
    return credentials;
}

class SessionServiceTest : public KitFixture {
protected:
    // The error number of an operation, or nothing when it succeeded.
    template <class Call>
    std::optional<int32_t> outcome(Call _call)
    {
        // done is kept apart from code because an empty code means success: code alone could not
        // tell a finished success from a call still waiting.
        bool done = false;
        std::optional<int32_t> code;
        _call([&] { done = true; },
              [&](auto _code) {
                  // The auto parameter takes whichever error type the call reports and the cast
                  // makes it a plain number, so one helper serves both the session's errors and
                  // Player::Conflict.
                  code = static_cast<int32_t>(_code);
                  done = true;
              });
        // ASSERT_TRUE cannot stand in a function that returns a value. A wait that ends without an
        // answer is therefore recorded here, and the empty code still goes back to the caller.
        EXPECT_TRUE(framesUntil([&] { return done; }));
        return code;
    }

    std::shared_ptr<SessionServiceCpp> registered()
    {
        auto session = std::make_shared<SessionServiceCpp>(config());
        EXPECT_EQ(outcome([&](auto _ok, auto _error) { session->RegisterPlayer(_ok, _error); }), std::nullopt);
        return session;
    }
};

} // namespace

TEST_F(SessionServiceTest, DefaultCredentialsAreTheDummyNetworkWithoutAToken)
{
    const NetworkCredentialsCpp credentials;
    EXPECT_EQ(credentials.GetNetwork(), 2);
    EXPECT_EQ(credentials.GetNetworkName(), "dummy");
    EXPECT_EQ(credentials.GetToken(), "");
}

TEST_F(SessionServiceTest, TheCloudSessionsErrorNumbersPassUnchanged)
{
    // Each case has its own session object, so the state left by one failed call cannot decide the
    // next one's error.
    SessionServiceCpp unknownAccount(config());
    EXPECT_EQ(outcome([&](auto _ok, auto _error) { unknownAccount.Login(Dummy("nobody-has-this"), _ok, _error); }),
              SessionService::NotFound);

    SessionServiceCpp nothingStored(config());
    EXPECT_EQ(outcome([&](auto _ok, auto _error) { nothingStored.Restore(_ok, _error); }), SessionService::OtherError);

    // The first registration happens inside registered and succeeds, so the one below is the
    // second on the same object.
    const std::shared_ptr<SessionServiceCpp> session = registered();
    EXPECT_EQ(outcome([&](auto _ok, auto _error) { session->RegisterPlayer(_ok, _error); }),
              SessionService::AlreadyInitialised);
}

TEST_F(SessionServiceTest, CredentialsOfAnUnknownNetworkFailWithoutARequest)
{
    SessionServiceCpp session(config());
    EXPECT_EQ(outcome([&](auto _ok, auto _error) { session.Login(UnknownNetwork(), _ok, _error); }),
              SessionService::OtherError);
    // The error number alone would not prove this, since a failed Restore gives OtherError too;
    // the count shows that no login left the device.
    EXPECT_EQ(backend().requestCount("/session/1/apps/app/sessions/login"), 0);
}

TEST_F(SessionServiceTest, PlayersAreLinkedFoundAndSharedByTheirHandles)
{
    SessionServiceCpp fresh(config());
    EXPECT_EQ(fresh.GetSessionId(), 0u);

    const std::shared_ptr<SessionServiceCpp> session = registered();
    const std::string id = session->GetCurrentPlayer().GetId();
    EXPECT_EQ(session->GetCurrentPlayer().GetId(), id); // a dropped handle left the player alone
    // Derived from the new player's own id, so it does not meet a link made for another player: id
    // "42" gives "dummy-42".
    const std::string dummyId = "dummy-" + id;
    EXPECT_EQ(outcome([&](auto _ok, auto _error) { session->GetCurrentPlayer().AddNetwork(Dummy(dummyId), _ok, _error); }),
              std::nullopt);

    // Another player cannot take the same account.
    const std::shared_ptr<SessionServiceCpp> other = registered();
    EXPECT_EQ(outcome([&](auto _ok, auto _error) { other->GetCurrentPlayer().AddNetwork(Dummy(dummyId), _ok, _error); }),
              Player::Conflict);

    std::map<std::string, OtherPlayer> found;
    EXPECT_EQ(outcome([&](auto _ok, auto _error) {
                  // The result is copied before _ok runs, because _ok ends the wait. _ok itself is
                  // captured by value, as the lambda that received it has returned by the time the
                  // answer arrives.
                  other->FindPlayers(SessionService::DummyId, {dummyId, "no-such-id"},
                                     [&found, _ok](const std::map<std::string, OtherPlayer>& _players) {
                                         found = _players;
                                         _ok();
                                     },
                                     _error);
              }),
              std::nullopt);
    // Two ids were asked for and one comes back: an unknown id is left out of the map and does not
    // fail the search. The check is fatal because at() below throws when the key is missing.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.at(dummyId).GetOtherPlayerAccountId(), id);
}

TEST_F(SessionServiceTest, RenewedTokensAndVariablesReachTheCloudSession)
{
    const std::shared_ptr<SessionServiceCpp> session = registered();
    EXPECT_NE(session->GetSessionId(), 0u);
    EXPECT_FALSE(session->GetRefreshToken().empty());
    EXPECT_FALSE(session->GetEnvironmentHeader().empty());

    std::string renewed;
    EXPECT_EQ(outcome([&](auto _ok, auto _error) {
                  session->UpdateAccessToken(
                      [&renewed, _ok](const AccessToken& _token) {
                          renewed = _token.GetToken();
                          _ok();
                      },
                      _error);
              }),
              std::nullopt);
    EXPECT_FALSE(renewed.empty());
    // The session must hold the same token that the callback was given, not the one from
    // registration.
    EXPECT_EQ(session->GetAccessToken().GetToken(), renewed);

    session->SetVariable("segment", zcs::Variant("gold"));
    // An empty variant leaves no entry: the JSON below holds "segment" alone, without a null for
    // "nothing".
    session->SetVariable("nothing", zcs::Variant());
    EXPECT_EQ(session->GetCloudSession()->getPropertiesJson(), R"({"segment":"gold"})");
}
