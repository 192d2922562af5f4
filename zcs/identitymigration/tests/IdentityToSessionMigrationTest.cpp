/*
 * Runs the migration service against a test backend, whose control requests create identities,
 * players and graph users and whose faults replace or delay single answers. Each test starts a
 * restore, a login or an existence question, pumps until a callback has filled its result, then
 * checks the outcome, the log and the number of requests per path. Those counts show which road
 * was taken and where it stopped. Faults are used up by the request they hit, so they must be
 * added just before the call they are meant for.
 */
#include "tarnel/modules/pf/InstallationId.h"
#include "tarnel/modules/util/JSON.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/core/CloudSettings.h"
#include "zcs/core/Log.h"
#include "zcs/core/tests/CloudServiceFixture.h"
#include "zcs/identitymigration/IdentityToSessionMigration.h"
#include "zcs/session/PlayerImpl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using zcs::IdentityToSessionMigration;
using zcs::NetworkCredentials;
using zcs::Session;

// The paths must match the ones the service builds, since faults and request counts are looked up
// by them; "app" stands where the client id goes.
const char* const kIdentityPath = "/session/1/apps/app/sessions";
const char* const kMigratePath = "/session/1/apps/app/sessions/migrate";
const char* const kLoginPath = "/session/1/apps/app/sessions/login";
const char* const kExistsPath = "/identity/3.0/external/exists";
const char* const kExternalAuthPath = "/identity/2.0/external/auth";
const char* const kEmailLoginPath = "/identity/3.0/vemid/login";
const char* const kGraphPath = "/v3.0/me";
// Setting under which the older refresh token is stored. SetUp removes it, so each test begins
// without an identity to restore.
const char* const kLegacyToken = "ZumelIdentityRefreshToken";

// What one request delivered. The callbacks write into it by reference, so it must outlive their
// delivery. A missing code after done means success.
struct Outcome {
    std::shared_ptr<Session> session;
    std::map<std::string, std::string> playerIds;
    std::optional<Session::ErrorCode> code;
    bool done = false;
};

class IdentityToSessionMigrationTest : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the service is built from the environment's parameters.
        CloudServiceFixture::SetUp();
        zcs::core::installSystemLog(); // the cloud log reaches the platform's listeners
        zcs::core::CloudSettings::remove(kLegacyToken);
        m_migration = std::make_unique<IdentityToSessionMigration>(environment().parameters());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the service goes while the log and the fixture it works with
        // are still there.
        m_migration.reset();
        zcs::core::removeSystemLog();
        CloudServiceFixture::TearDown();
    }

    struct Identity {
        std::string refreshToken;
        std::string publicAccountId;
    };
    // An identity of the older service, from its control fields.
    static Identity createIdentity(const std::string& _fields = "{}")
    {
        // A failed control request is recorded with EXPECT, since ASSERT cannot be used in a
        // function that returns a value. The "{}" default avoids reading an empty optional.
        const std::optional<std::string> answer = backend().controlPost("/_control/identities", _fields);
        EXPECT_TRUE(answer);
        const util::JSON identity = util::JSON::parse(answer.value_or("{}"));
        return {identity["refreshToken"].asString(), identity["publicAccountId"].asString()};
    }
    static void addGraphUser(const std::string& _token, const std::string& _id)
    {
        // The values are pasted into JSON text unescaped, so they must not contain quotes or
        // backslashes. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(backend().controlPost("/_control/graph/users",
                                          R"({"token":")" + _token + R"(","id":")" + _id + "\"}"));
    }

    IdentityToSessionMigration::SessionCallback onSession(Outcome& _outcome)
    {
        return [&_outcome](std::shared_ptr<Session> _session) {
            _outcome.session = std::move(_session);
            _outcome.done = true;
        };
    }
    IdentityToSessionMigration::SessionAndIdsCallback onSessionAndIds(Outcome& _outcome)
    {
        return [&_outcome](std::shared_ptr<Session> _session, const std::map<std::string, std::string>& _ids) {
            _outcome.session = std::move(_session);
            _outcome.playerIds = _ids;
            _outcome.done = true;
        };
    }
    static IdentityToSessionMigration::ErrorCallback onError(Outcome& _outcome)
    {
        return [&_outcome](Session::ErrorCode _code) {
            _outcome.code = _code;
            _outcome.done = true;
        };
    }
    // Pumps until either callback has run. A timeout fails the test but does not stop it.
    static void wait(Outcome& _outcome) { EXPECT_TRUE(pumpUntil([&] { return _outcome.done; })); }

    Outcome restore()
    {
        Outcome outcome;
        m_migration->restoreMigratableIdentity(onSession(outcome), onError(outcome));
        wait(outcome);
        return outcome;
    }
    Outcome login(const NetworkCredentials& _credentials)
    {
        Outcome outcome;
        m_migration->loginMigratableIdentity(_credentials, onSession(outcome), onError(outcome));
        wait(outcome);
        return outcome;
    }
    // Returns the answer, or nothing when the error callback ran. The code is written only on an
    // error, so a caller that reuses the variable must reset it first.
    std::optional<bool> exists(const NetworkCredentials& _credentials, std::optional<Session::ErrorCode>& _code)
    {
        std::optional<bool> exists;
        bool done = false;
        m_migration->isExistingIdentityUser(
            _credentials,
            [&](bool _exists) {
                exists = _exists;
                done = true;
            },
            [&](Session::ErrorCode _error) {
                _code = _error;
                done = true;
            });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return exists;
    }

    static void expectMigrated(const Outcome& _outcome)
    {
        // Prints the error code when there is no session, or -1 when there is no code either.
        ASSERT_TRUE(_outcome.session) << (_outcome.code ? *_outcome.code : -1);
        EXPECT_FALSE(_outcome.session->getAccessToken().empty());
        // Tells a migrated session from one made by the fallback login, which also has a player
        // and tokens.
        EXPECT_TRUE(_outcome.session->getCurrentPlayer()->getImpl().isMigrated());
    }

    std::unique_ptr<IdentityToSessionMigration> m_migration;
};

// Covers the restore from an empty store to a repeated migration, and the account id that
// registration writes into the registry.
TEST_F(IdentityToSessionMigrationTest, TheStoredIdentityBecomesASessionAndStaysStored)
{
    {
        // Drops the stored account id so that registration has to make it again. The inner block
        // releases the accessor before the service is used.
        util::RegistryAccessor accessor;
        util::RegistryAccessor::getRegistry().erase("id");
    }
    EXPECT_FALSE(IdentityToSessionMigration::hasMigratableIdentity());
    Outcome none = restore();
    EXPECT_EQ(none.code, Session::OTHER_ERROR);
    EXPECT_EQ(logged("Identity refresh token is empty. No Identity to restore!").size(), 1u);
    // An empty store is refused locally: the error arrives without a request.
    EXPECT_EQ(backend().requestCount(kIdentityPath), 0);

    const Identity identity = createIdentity();
    zcs::core::CloudSettings::set(kLegacyToken, identity.refreshToken);
    EXPECT_TRUE(IdentityToSessionMigration::hasMigratableIdentity());
    const Outcome migrated = restore();
    expectMigrated(migrated);
    EXPECT_TRUE(Session::hasRestorableSession());
    // The older token is not consumed by the migration, which lets the second restore below
    // succeed.
    EXPECT_EQ(zcs::core::CloudSettings::get(kLegacyToken), identity.refreshToken);
    {
        util::RegistryAccessor accessor;
        // Shows that the erased entry was rebuilt from the installation id.
        EXPECT_EQ(util::RegistryAccessor::getRegistry()["id"]["accountUUID"].asString(), net::getInstallationId());
    }
    // Without ids the field is left out altogether rather than sent as an empty list.
    EXPECT_TRUE(logged("publicAccountIds").empty());

    // Once more, asking for the players of two public accounts.
    Outcome withIds;
    m_migration->restoreMigratableIdentity({identity.publicAccountId, "unknown"}, onSessionAndIds(withIds),
                                           onError(withIds));
    wait(withIds);
    expectMigrated(withIds);
    // Migrating the same identity again leads to the same player, not to a new one.
    EXPECT_EQ(withIds.session->getPlayerId(), migrated.session->getPlayerId());
    // Two ids were asked for and one comes back: the unknown one is simply absent from the map and
    // is no error.
    EXPECT_EQ(withIds.playerIds,
              (std::map<std::string, std::string>{{identity.publicAccountId, migrated.session->getPlayerId()}}));
    EXPECT_EQ(logged("\"publicAccountIds\":[\"" + identity.publicAccountId + "\",\"unknown\"]").size(), 1u);
}

// Breaks each step of the restore in turn and checks the code that reaches the caller.
TEST_F(IdentityToSessionMigrationTest, EachFailureOfTheRoadHasItsCode)
{
    zcs::core::CloudSettings::set(kLegacyToken, createIdentity().refreshToken);
    backend::Fault drop;
    drop.drop = true;
    // Valid tokens, reused by rows whose answers fail for another reason: the status 201, missing
    // segments or a segment in the list.
    const std::string tokens = R"("userAuth":{"accessToken":"a","refreshToken":"r","expiresIn":60})";
    // Each row is one fault for one restore. The dropped connection appears twice with different
    // codes: registration reports it as OTHER_ERROR, the migrate request as NETWORK_ERROR.
    const struct {
        const char* path;
        backend::Fault fault;
        Session::ErrorCode code;
    } cases[] = {
        {kIdentityPath, answer(403, ""), Session::GONE},
        {kIdentityPath, answer(401, ""), Session::BAD_REQUEST},
        {kIdentityPath, answer(400, ""), Session::BAD_REQUEST},
        {kIdentityPath, answer(404, ""), Session::OTHER_ERROR},
        {kIdentityPath, answer(201, "{\"segments\":[]," + tokens + "}"), Session::OTHER_ERROR},
        {kIdentityPath, answer(200, "{" + tokens + "}"), Session::OTHER_ERROR},
        {kIdentityPath, answer(200, R"({"segments":["1"],)" + tokens + "}"), Session::OTHER_ERROR},
        {kIdentityPath, drop, Session::OTHER_ERROR},
        {kIdentityPath,
         answer(200, R"({"segments":[],"userAuth":{"accessToken":"","refreshToken":"r","expiresIn":60}})"),
         Session::OTHER_ERROR},
        {kMigratePath, answer(500, ""), Session::OTHER_ERROR},
        {kMigratePath, answer(500, R"({"message":"busy","refreshToken":"never-logged"})"), Session::OTHER_ERROR},
        {kMigratePath, answer(200, R"({"accessToken":"a","accessTokenExpiresIn":60,"player":{"id":"1"}})"),
         Session::OTHER_ERROR},
        {kMigratePath, drop, Session::NETWORK_ERROR},
    };
    for (const auto& entry : cases) {
        // The fault must be used up by this restore: a leftover on the identity path would keep
        // the later rows from reaching the migrate request.
        ASSERT_TRUE(backend().addFault(entry.path, entry.fault));
        const Outcome outcome = restore();
        EXPECT_EQ(outcome.code, entry.code) << entry.path << " " << entry.fault.status << " " << entry.fault.body.value_or("");
        EXPECT_FALSE(outcome.session);
    }
    // Comes from the one row whose access token is empty although the answer is otherwise well
    // formed.
    EXPECT_EQ(logged("Refresh or access token is empty.").size(), 1u);
    EXPECT_EQ(logged("Failed to parse migration response").size(), 1u);
    // Only the four migrate rows get this far; the nine identity rows stop before it.
    EXPECT_EQ(backend().requestCount(kMigratePath), 4);
    // An error answer reaches the log masked.
    EXPECT_EQ(logged(R"(migrate() error: {"message":"busy","refreshToken":"****"})").size(), 1u);
    EXPECT_TRUE(logged("never-logged").empty());

    // A deleted identity, as the backend says it.
    zcs::core::CloudSettings::set(kLegacyToken, createIdentity(R"({"deleted":true})").refreshToken);
    // The same code as the 403 row, this time from the backend's own refusal and not from a
    // prepared answer.
    EXPECT_EQ(restore().code, Session::GONE);
    // Two lines: one from the 403 row of the table and one from the deleted identity just above.
    EXPECT_EQ(logged("Unable to restore Identity! Error message: Received HTTP_FORBIDDEN (403) - probably player has "
                     "been deleted.")
                  .size(),
              2u);

    // Player ids the answer gives as other values are their JSON text.
    zcs::core::CloudSettings::set(kLegacyToken, createIdentity().refreshToken);
    // A real player supplies the tokens for the prepared answer, because this case has to end in a
    // session.
    const std::string session = *backend().controlPost("/_control/players", "{}");
    const util::JSON created = util::JSON::parse(session);
    // "a" is given as a text and "b" as a number: "7" is taken over as it is and 5 becomes the
    // text "5".
    ASSERT_TRUE(backend().addFault(
        kMigratePath, answer(200, R"({"accessToken":")" + created["accessToken"].asString() + R"(","refreshToken":")" +
                                      created["refreshToken"].asString() +
                                      R"(","accessTokenExpiresIn":60,"player":{"id":"1"},"playerIds":{"a":"7","b":5}})")));
    Outcome numbers;
    m_migration->restoreMigratableIdentity({"a", "b"}, onSessionAndIds(numbers), onError(numbers));
    wait(numbers);
    ASSERT_TRUE(numbers.session);
    EXPECT_EQ(numbers.playerIds, (std::map<std::string, std::string>{{"a", "7"}, {"b", "5"}}));
}

// Follows each network along its road, then the cases where the identity login is refused and a
// session login takes over or not.
TEST_F(IdentityToSessionMigrationTest, NetworkLoginsGoThroughTheirIdentityOrFallBackToTheSession)
{
    // Game Center: the player id of the token.
    createIdentity(R"({"provider":"gamecenter","userId":"G:7"})");
    expectMigrated(login(NetworkCredentials(NetworkCredentials::GAMECENTER, R"({"playerId":"G:7"})")));

    // Facebook: the graph names the user; the token goes percent-encoded into its query.
    const std::string token = "tok&access_token=other ?#";
    // The token contains characters that would end or split a query. The graph user is registered
    // under the whole text, so it is found only when the token arrives undamaged.
    addGraphUser(token, "FB-1");
    createIdentity(R"({"provider":"facebook","userId":"FB-1"})");
    expectMigrated(login(NetworkCredentials(NetworkCredentials::FACEBOOK, token)));
    // One query serves both the existence check and the login, which reuses the attributes.
    EXPECT_EQ(backend().requestCount(kGraphPath), 1);
    // One for the Game Center login and one for the Facebook login.
    EXPECT_EQ(backend().requestCount(kExternalAuthPath), 2);

    // The publisher's own account: e-mail and password.
    createIdentity(R"({"email":"ann@example.com","password":"pw"})");
    expectMigrated(login(NetworkCredentials(NetworkCredentials::ZUMEL_ACCOUNT,
                                            R"({"email":"ann@example.com","password":"pw"})")));
    EXPECT_EQ(backend().requestCount(kEmailLoginPath), 1);
    // The counts below start from zero.
    ASSERT_TRUE(backend().resetRequestCounts());

    // A Facebook user without an identity logs in to the session the player linked.
    const auto linked = restoredSession();
    addGraphUser("fb-token-2", "FB-2");
    bool added = false;
    // Has no error callback, so a refused link would show as a timeout of the next wait.
    linked->getCurrentPlayer()->addNetwork(NetworkCredentials(NetworkCredentials::FACEBOOK, "fb-token-2"),
                                           [&] { added = true; }, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return added; }));
    const Outcome fallback = login(NetworkCredentials(NetworkCredentials::FACEBOOK, "fb-token-2"));
    ASSERT_TRUE(fallback.session);
    // The session belongs to the player who linked the network, and the check below shows that it
    // did not come from a migration.
    EXPECT_EQ(fallback.session->getPlayerId(), linked->getPlayerId());
    EXPECT_FALSE(fallback.session->getCurrentPlayer()->getImpl().isMigrated());
    EXPECT_EQ(backend().requestCount(kLoginPath), 1);
    // The two dots are expected: the message ends with one and the log text adds its own.
    EXPECT_EQ(logged("Unable to login Identity! Error message: No such identity account for given credentials.. "
                     "Trying to login to session.")
                  .size(),
              1u);

    // No identity and no player: the session login's own code.
    EXPECT_EQ(login(NetworkCredentials(NetworkCredentials::ZUMEL_ACCOUNT, R"({"email":"bob@example.com","password":"x"})"))
                  .code,
              Session::NOT_FOUND);
    // The log prints the code as a number. The Facebook fallback above succeeded, so this is the
    // only such line so far.
    EXPECT_EQ(logged("Unable to login Session! Error code: 1.").size(), 1u);
    // Google has no identity road: nothing goes to the identity service.
    ASSERT_TRUE(backend().resetRequestCounts());
    // The caller gets the code of the session login, NOT_FOUND, and not the OTHER_ERROR with which
    // the identity road refused the network.
    EXPECT_EQ(login(NetworkCredentials(NetworkCredentials::GOOGLE, "g")).code, Session::NOT_FOUND);
    EXPECT_EQ(logged("Unsupported network type!").size(), 1u);
    EXPECT_EQ(backend().requestCount(kIdentityPath) + backend().requestCount(kExistsPath), 0);
    EXPECT_EQ(backend().requestCount(kLoginPath), 1);

    // Asked with public account ids, a refused identity login is the end of it.
    Outcome withIds;
    // The same credentials as above, but with an id asked for: the identity road's OTHER_ERROR now
    // reaches the caller.
    m_migration->loginMigratableIdentity(NetworkCredentials(NetworkCredentials::GOOGLE, "g"), {"a"},
                                         onSessionAndIds(withIds), onError(withIds));
    wait(withIds);
    EXPECT_EQ(withIds.code, Session::OTHER_ERROR);
    // Still the one request of the Google login above, so no fallback was tried.
    EXPECT_EQ(backend().requestCount(kLoginPath), 1);
    // ... and without any, the fallback still runs and its session comes with no ids.
    Outcome emptyIds;
    // The token is still linked to the player from above, so the session login finds one.
    m_migration->loginMigratableIdentity(NetworkCredentials(NetworkCredentials::FACEBOOK, "fb-token-2"), {},
                                         onSessionAndIds(emptyIds), onError(emptyIds));
    wait(emptyIds);
    ASSERT_TRUE(emptyIds.session);
    EXPECT_TRUE(emptyIds.playerIds.empty());

    // Tokens of the wrong form are the caller's mistake, thrown before anything is sent.
    EXPECT_THROW(m_migration->loginMigratableIdentity(NetworkCredentials(NetworkCredentials::GAMECENTER, "G:7"),
                                                      nullptr, nullptr),
                 util::JSON::JSONException);
    // Valid JSON without a password throws too. Null callbacks will do here, since the exception
    // comes before either could be called.
    EXPECT_THROW(m_migration->loginMigratableIdentity(NetworkCredentials(NetworkCredentials::ZUMEL_ACCOUNT,
                                                                         R"({"email":"a"})"),
                                                      nullptr, nullptr),
                 util::JSON::JSONException);
}

// Checks the two real answers first, then the cases that must end in an error and not in "no".
TEST_F(IdentityToSessionMigrationTest, ExistenceIsAskedForNetworkUsersOnly)
{
    createIdentity(R"({"provider":"gamecenter","userId":"G:exists"})");
    std::optional<Session::ErrorCode> code;
    EXPECT_EQ(exists(NetworkCredentials(NetworkCredentials::GAMECENTER, R"({"playerId":"G:exists"})"), code), true);
    EXPECT_EQ(exists(NetworkCredentials(NetworkCredentials::GAMECENTER, R"({"playerId":"G:nobody"})"), code), false);
    // An unknown user is an answer, not an error, so no code has been set.
    EXPECT_FALSE(code);

    // The path is read only when the row has a fault. The rows without one fail by themselves: an
    // account that is no network user, and a token the graph does not know.
    const struct {
        NetworkCredentials credentials;
        const char* path;
        std::optional<backend::Fault> fault;
        Session::ErrorCode code;
    } failures[] = {
        {NetworkCredentials(NetworkCredentials::ZUMEL_ACCOUNT, "{}"), nullptr, std::nullopt, Session::OTHER_ERROR},
        {NetworkCredentials(NetworkCredentials::GAMECENTER, R"({"playerId":"G:1"})"), kExistsPath, answer(500, ""),
         Session::OTHER_ERROR},
        {NetworkCredentials(NetworkCredentials::FACEBOOK, "unknown token"), nullptr, std::nullopt,
         Session::OTHER_ERROR},
        {NetworkCredentials(NetworkCredentials::FACEBOOK, "t"), kGraphPath, answer(200, R"({"id":5})"),
         Session::OTHER_ERROR},
        {NetworkCredentials(NetworkCredentials::FACEBOOK, "t"), kGraphPath, answer(200, "not json"),
         Session::OTHER_ERROR},
    };
    for (const auto& failure : failures) {
        if (failure.fault) {
            ASSERT_TRUE(backend().addFault(failure.path, *failure.fault));
        }
        // Clears the code of the previous row, which could otherwise satisfy the check below.
        code.reset();
        EXPECT_EQ(exists(failure.credentials, code), std::nullopt);
        EXPECT_EQ(code, failure.code) << failure.credentials.getToken();
    }
    // The two questions at the start plus the row answered with 500. The account and the Facebook
    // rows end before the existence request.
    EXPECT_EQ(backend().requestCount(kExistsPath), 2 + 1);
    // Four lines for five rows: not every refusal is logged with this text.
    EXPECT_EQ(logged("Failed to query user existence").size(), 4u);

    // The graph's address is a setting.
    setenv("KELVANE_SOCIAL_GRAPH_URL", "https://127.0.0.1:1", 1);
    // The setting is read at each query, so the service made in SetUp follows it without being
    // rebuilt.
    code.reset();
    EXPECT_EQ(exists(NetworkCredentials(NetworkCredentials::FACEBOOK, "t"), code), std::nullopt);
    // Removed only after the answer has been waited for, and before another query could be led
    // astray.
    unsetenv("KELVANE_SOCIAL_GRAPH_URL");
    EXPECT_EQ(code, Session::NETWORK_ERROR);
}

// Destroys the service twice with a request under way, once during a migration and once during a
// fallback login, and expects silence from both.
TEST_F(IdentityToSessionMigrationTest, ADestroyedServiceDeliversNothing)
{
    zcs::core::CloudSettings::set(kLegacyToken, createIdentity().refreshToken);
    backend::Fault slow;
    slow.delayMs = 500;
    ASSERT_TRUE(backend().addFault(kMigratePath, slow));
    Outcome outcome;
    m_migration->restoreMigratableIdentity(onSession(outcome), onError(outcome));
    // Waits until the backend has counted the request, so that the service is destroyed with an
    // answer outstanding and not before anything was sent.
    ASSERT_TRUE(pumpUntil([&] { return backend().requestCount(kMigratePath) == 1; }));
    m_migration.reset();

    // A fallback login that ends after its service.
    m_migration = std::make_unique<IdentityToSessionMigration>(environment().parameters());
    ASSERT_TRUE(backend().addFault(kLoginPath, slow));
    // Google is refused without an identity request, so this goes straight to the delayed session
    // login.
    m_migration->loginMigratableIdentity(NetworkCredentials(NetworkCredentials::GOOGLE, "g"), onSession(outcome),
                                         onError(outcome));
    ASSERT_TRUE(pumpUntil([&] { return backend().requestCount(kLoginPath) == 1; }));
    m_migration.reset();
    // Twice the 500 ms delay, so a late answer would have had time to be delivered. The outcome
    // must stay alive until then, as the callbacks refer to it.
    pumpFor(std::chrono::milliseconds(1000));
    EXPECT_FALSE(outcome.done);
}

} // namespace
