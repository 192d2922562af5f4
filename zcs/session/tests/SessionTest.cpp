/*
 * Tests player sessions against a controllable test backend: registering, logging in, restoring,
 * attaching to a host, renewing access tokens and signing the environment texts. A test builds a
 * session from the fixture's parameters, starts an asynchronous operation and pumps the event loop
 * until a callback sets a local flag. It then compares the session's getters, the refresh token
 * stored in the registry and the backend's request counts. The backend can be steered by queued
 * faults, control posts and the lifetime it gives to access tokens. The registry is shared by the
 * sessions of a test, so what one stores another can restore.
 */
#include "tarnel/modules/util/BaseN.h"
#include "tarnel/modules/util/JSON.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/core/Eraser.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"
#include "zcs/core/ServerLogger.h"
#include "zcs/core/Signing.h"
#include "zcs/core/tests/CloudServiceFixture.h"
#include "zcs/session/PlayerImpl.h"
#include "zcs/session/SessionEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace {

using zcs::NetworkCredentials;
using zcs::Session;

// These paths serve two purposes: they select the requests to count and name the endpoint that a
// queued fault applies to.
const char* const kRegisterPath = "/session/1/apps/app/sessions/register";
const char* const kLoginPath = "/session/1/apps/app/sessions/login";
const char* const kRefreshPath = "/session/1/apps/app/sessions/refresh";
const char* const kErasurePath = "/erasure/1/apps/app/player";

class SessionTest : public CloudServiceFixture {
protected:
    // The cloud log reaches the platform's listeners only with the system log on.
    void SetUp() override
    {
        // The fixture comes up before the log is installed, and TearDown takes the two down in the
        // opposite order.
        CloudServiceFixture::SetUp();
        zcs::core::installSystemLog();
    }
    void TearDown() override
    {
        zcs::core::removeSystemLog();
        CloudServiceFixture::TearDown();
    }

    // The outcome of an initialisation: nothing for success.
    using Outcome = std::optional<Session::ErrorCode>;
    // Turns a callback-style operation into a plain return value. _start receives a success and an
    // error callback, and whichever is called first ends the wait.
    template <class Start>
    static Outcome run(Start _start)
    {
        // An empty outcome means success, so a wait that ends without a callback would look the
        // same; only the expectation on pumpUntil below makes that case fail.
        Outcome outcome;
        bool done = false;
        _start([&] { done = true; }, [&](Session::ErrorCode _code) {
            outcome = _code;
            done = true;
        });
        // This has to be EXPECT and not ASSERT, because a fatal assertion returns without a value
        // and so compiles only in functions returning void.
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return outcome;
    }
    static Outcome registerPlayer(Session& _session)
    {
        return run([&](auto _onSuccess, auto _onError) { _session.registerPlayer(_onSuccess, _onError); });
    }
    static Outcome login(Session& _session, const NetworkCredentials& _credentials)
    {
        return run([&](auto _onSuccess, auto _onError) { _session.login(_credentials, _onSuccess, _onError); });
    }
    static Outcome restore(Session& _session)
    {
        return run([&](auto _onSuccess, auto _onError) { _session.restore(_onSuccess, _onError); });
    }

    static std::string storedRefreshToken()
    {
        util::RegistryAccessor accessor;
        const util::JSON& registry = util::RegistryAccessor::getRegistry();
        const util::JSON* session = registry.find("IdentitySession");
        const std::string* token = session != nullptr ? session->findString("CurrentPlayerRefreshToken") : nullptr;
        return token != nullptr ? *token : "<none>";
    }
    static void forgetStoredSession()
    {
        util::RegistryAccessor accessor;
        // Removes the whole section and not just the token, which leaves the state of a device
        // that has stored no session.
        util::RegistryAccessor::getRegistry().erase("IdentitySession");
    }

    // A session answer of a new player, as the host of an attached session gives it.
    static std::string hostAnswer(int _lifetime)
    {
        // The player is created on the backend, so the tokens in the answer are ones it issued.
        // The lifetime is only what the answer claims, and the session id is fixed at 9 for the
        // test to recognise.
        const std::optional<std::string> text = backend().controlPost("/_control/players", "{}");
        EXPECT_TRUE(text);
        const util::JSON created = util::JSON::parse(*text);
        return R"({"accessToken":")" + created["accessToken"].asString() + R"(","refreshToken":")" +
               created["refreshToken"].asString() + R"(","accessTokenExpiresIn":)" + std::to_string(_lifetime) +
               R"(,"sessionId":9,"player":{"id":")" + created["playerId"].asString() + "\"}}";
    }

    // Asks for the player's erasure state (a service request under the session);
    // _done is set on success only.
    static void erasureState(zcs::Eraser& _eraser, bool& _done)
    {
        // _done is captured by reference, so the caller's flag must outlive the request. On an
        // error the flag stays false and the failure is recorded with its code, so the caller's
        // wait does not end as a success.
        _eraser.getErasureState([&_done](const zcs::Eraser::Erasure&) { _done = true; },
                                [](zcs::Eraser::ErrorCode _code, const std::string& _message) {
                                    ADD_FAILURE() << _code << " " << _message;
                                });
    }
};

// Follows one player over two devices: registration, linking a network, login through that
// network, and two parallel requests that find the access token expired.
TEST_F(SessionTest, RegisteredPlayersLogInWithTheirNetworksAndShareOneRenewal)
{
    auto first = std::make_shared<Session>(environment().parameters());
    ASSERT_EQ(registerPlayer(*first), std::nullopt);
    const std::string playerId = first->getCurrentPlayer()->getId();
    ASSERT_FALSE(playerId.empty());
    EXPECT_EQ(first->getPlayerId(), playerId);
    EXPECT_TRUE(Session::hasRestorableSession());
    EXPECT_EQ(storedRefreshToken(), first->getRefreshToken());
    struct stat status {};
    // The mask 0777 drops the file type bits, leaving the permissions. 0600 means that only the
    // owner can read and write the file holding the refresh token.
    ASSERT_EQ(stat((environment().folder() / "tarnel.registry").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Building the network token from the player id ties the credentials to this player, so the
    // login on the second device must find the same id.
    const NetworkCredentials dummy(NetworkCredentials::DUMMY, "dummy-" + playerId);
    bool linked = false;
    first->getCurrentPlayer()->addNetwork(dummy, [&] { linked = true; }, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return linked; }));
    zcs::Eraser service(first);
    bool served = false;
    erasureState(service, served);
    ASSERT_TRUE(pumpUntil([&] { return served; })); // a service request under the fresh token
    // A zero here gives the later count its meaning: the one renewal expected further down can
    // come only from the second session.
    EXPECT_EQ(backend().requestCount(kRefreshPath), 0);

    // A short-lived access token on a second device, used only once it has expired.
    ASSERT_TRUE(backend().setAccessTokenLifetime(2));
    const auto second = std::make_shared<Session>(environment().parameters());
    ASSERT_EQ(login(*second, dummy), std::nullopt);
    // The clock is read after the login has completed, so the token was issued earlier. Waiting
    // 2100 ms from here therefore passes its 2 second lifetime with at least 100 ms to spare.
    const auto expired = std::chrono::steady_clock::now() + std::chrono::milliseconds(2100);
    // Set back before the renewal, because the renewed token takes its lifetime from this setting.
    // With 2 seconds it could expire again before the last expectation looks at it.
    ASSERT_TRUE(backend().setAccessTokenLifetime(3600));
    EXPECT_EQ(second->getPlayerId(), playerId);
    // Both sessions belong to the same player, yet the backend gives each login a session id of
    // its own.
    EXPECT_NE(second->getSessionId(), first->getSessionId());
    EXPECT_EQ(second->getCurrentPlayer()->getImpl().getNetworkId(NetworkCredentials::DUMMY), dummy.getToken());

    pumpUntil([&] { return std::chrono::steady_clock::now() > expired; }); // so has the backend's token
    backend::Fault slow;
    slow.delayMs = 3000; // both 401s arrive while the renewal runs, even on a loaded machine
    ASSERT_TRUE(backend().addFault(kRefreshPath, slow));
    // Two services on one session have separate requests but share its access token, which is what
    // makes them compete for the renewal.
    zcs::Eraser one(second);
    zcs::Eraser two(second);
    bool oneDone = false;
    bool twoDone = false;
    // Both requests are started before either result is awaited; waiting for the first would let
    // the second go out with the renewed token.
    erasureState(one, oneDone);
    erasureState(two, twoDone);
    ASSERT_TRUE(pumpUntil([&] { return oneDone && twoDone; }));
    // Two refused requests lead to a single renewal: the second one waits for the running renewal
    // and does not start its own.
    EXPECT_EQ(backend().requestCount(kRefreshPath), 1);
    EXPECT_EQ(backend().requestCount(kErasurePath), 5); // the first device's, then two 401s and their resends
    EXPECT_FALSE(second->getCurrentAccessToken().isExpired());
}

// Starts a second registration before the first has been awaited. The second must be refused
// without disturbing the first, and the finished session must refuse the other ways of
// initialising too.
TEST_F(SessionTest, ASecondInitialisationFailsWhileTheFirstCompletes)
{
    Session session(environment().parameters());
    // Starts as an error so that an empty value later proves the success callback ran; the default
    // would already look like success.
    Outcome first = Session::OTHER_ERROR;
    Outcome second;
    bool firstDone = false;
    session.registerPlayer(
        [&] {
            first.reset();
            firstDone = true;
        },
        nullptr);
    session.registerPlayer(nullptr, [&](Session::ErrorCode _code) { second = _code; });
    // Waits for both callbacks, since the order in which the refusal and the registration are
    // reported is not fixed here.
    ASSERT_TRUE(pumpUntil([&] { return firstDone && second; }));
    EXPECT_EQ(first, std::nullopt);
    EXPECT_EQ(second, Session::ALREADY_INITIALIZED);
    // One request shows that the second call was refused on the client and never reached the
    // backend.
    EXPECT_EQ(backend().requestCount(kRegisterPath), 1);
    EXPECT_EQ(restore(session), Session::ALREADY_INITIALIZED);
    EXPECT_EQ(login(session, NetworkCredentials(NetworkCredentials::DUMMY, "x")), Session::ALREADY_INITIALIZED);
    EXPECT_FALSE(session.getCurrentPlayer()->getId().empty());
}

// Runs failing starts from a table, then checks that the same session object can still be
// registered. After the table come a dropped connection, a wrong client secret and a network value
// that login rejects.
TEST_F(SessionTest, FailedInitialisationsReportTheirCodeAndAllowAnother)
{
    const std::string unknown = "never-linked";
    // A case without a fault relies on the backend's own answer; the others replace the answer on
    // the given path. The code depends on the operation as well as the answer: an incomplete 200
    // gives OTHER_ERROR for a login but BAD_REQUEST for a restore.
    const struct {
        const char* name;
        const char* path;
        std::optional<backend::Fault> fault;
        std::function<Outcome(Session&)> start;
        Session::ErrorCode code;
    } cases[] = {
        {"unknown credentials", kLoginPath, std::nullopt,
         [&](Session& _session) { return login(_session, NetworkCredentials(NetworkCredentials::DUMMY, unknown)); },
         Session::NOT_FOUND},
        {"no player in the answer", kLoginPath,
         answer(200, R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":5})"),
         [&](Session& _session) { return login(_session, NetworkCredentials(NetworkCredentials::DUMMY, unknown)); },
         Session::OTHER_ERROR},
        {"status 460", kRegisterPath, answer(460, ""), registerPlayer, Session::STATUS_460},
        {"status 403", kRegisterPath, answer(403, ""), registerPlayer, Session::UNAUTHORIZED},
        {"status 400", kRegisterPath, answer(400, ""), registerPlayer, Session::BAD_REQUEST},
        {"status 500", kRegisterPath, answer(500, ""), registerPlayer, Session::OTHER_ERROR},
        {"restore of a bad answer", kRefreshPath, answer(200, "{}"), restore, Session::BAD_REQUEST},
    };
    for (const auto& entry : cases) {
        {
            // The restore case needs a stored token, as with an empty one it would fail before
            // reaching the faulted path. The inner block ends the accessor's life before the
            // session starts its own work.
            util::RegistryAccessor accessor;
            util::RegistryAccessor::getRegistry()["IdentitySession"]["CurrentPlayerRefreshToken"] =
                util::JSON(*backend().registerPlayer("app"));
        }
        if (entry.fault) {
            ASSERT_TRUE(backend().addFault(entry.path, *entry.fault));
        }
        // A fresh session per case keeps an earlier successful registration from turning the next
        // start into ALREADY_INITIALIZED.
        Session session(environment().parameters());
        EXPECT_EQ(entry.start(session), entry.code) << entry.name;
        EXPECT_EQ(session.getAccessToken(), "") << entry.name;
        // For the cases that fault the register path, this also depends on a queued fault being
        // used up by one request: the first call gets the faulty answer, the second the real one.
        EXPECT_EQ(registerPlayer(session), std::nullopt) << entry.name;
    }

    backend::Fault drop;
    // A dropped request yields no HTTP status at all, so it is reported as NETWORK_ERROR and not
    // through the status mapping of the table.
    drop.drop = true;
    ASSERT_TRUE(backend().addFault(kRegisterPath, drop));
    Session dropped(environment().parameters());
    EXPECT_EQ(registerPlayer(dropped), Session::NETWORK_ERROR);

    // A session of a client that does not know the application's secret.
    zcs::IdentitySessionParameters impostor = environment().parameters();
    impostor.clientSecret = "not the secret";
    Session rejected(impostor);
    EXPECT_EQ(registerPlayer(rejected), Session::UNAUTHORIZED);

    // This error is thrown from the call itself and not handed to a callback, so it surfaces even
    // though both callbacks are null.
    EXPECT_THROW(rejected.login(NetworkCredentials(static_cast<NetworkCredentials::Network>(7), "x"), nullptr, nullptr),
                 zcs::Exception);
    // Had the session been left marked as initialising, the result would be ALREADY_INITIALIZED.
    // UNAUTHORIZED shows the request went out again.
    EXPECT_EQ(registerPlayer(rejected), Session::UNAUTHORIZED); // the throw left it uninitialised
}

// Takes restore through three states of the stored token: empty, valid and retired by the backend.
TEST_F(SessionTest, RestoreUsesTheStoredRefreshTokenAndKeepsItWhenGone)
{
    forgetStoredSession();
    EXPECT_FALSE(Session::hasRestorableSession());
    EXPECT_EQ(storedRefreshToken(), ""); // made empty by the read
    Session empty(environment().parameters());
    EXPECT_EQ(restore(empty), Session::OTHER_ERROR);
    EXPECT_EQ(logged("Refresh token is empty. Session::restore() called when hasRestorableSession() is false").size(),
              1u);
    // The empty token is caught on the client, so no renewal request is spent on it.
    EXPECT_EQ(backend().requestCount(kRefreshPath), 0);

    const std::string token = *backend().registerPlayer("app");
    {
        util::RegistryAccessor accessor;
        util::RegistryAccessor::getRegistry()["IdentitySession"]["CurrentPlayerRefreshToken"] = util::JSON(token);
    }
    EXPECT_TRUE(Session::hasRestorableSession());
    Session restored(environment().parameters());
    EXPECT_EQ(restore(restored), std::nullopt);
    // The restore brings a new access token but keeps the refresh token it was started with.
    EXPECT_EQ(restored.getRefreshToken(), token);
    EXPECT_FALSE(restored.getAccessToken().empty());

    ASSERT_TRUE(backend().controlPost("/_control/sessions/retire", R"({"refreshToken":")" + token + "\"}"));
    Session gone(environment().parameters());
    EXPECT_EQ(restore(gone), Session::GONE);
    // A GONE answer leaves the registry entry in place while the failed session itself holds no
    // refresh token. Code that wants the entry removed has to do so itself.
    EXPECT_EQ(storedRefreshToken(), token);
    EXPECT_EQ(gone.getRefreshToken(), "");
}

// Feeds answer texts directly to the session, without a request, to pin down which members are
// required and how odd values are read.
TEST_F(SessionTest, SessionAnswersAreReadByTheirRules)
{
    const std::string player = R"("player":{"id":"5"})";
    // Accepted answers have both tokens, a numeric lifetime and a player who is not marked as
    // migrated. The session id is optional: a missing one and the negative -4 both read as 0. A
    // lifetime given as the text "60" is refused, as is an answer that is not an object.
    const struct {
        std::string answer;
        bool accepted;
        uint64_t sessionId;
        int64_t lifetimeSeconds;
    } cases[] = {
        {R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":3600,"sessionId":12,)" + player + "}", true,
         12, 3600},
        {R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":3600,)" + player + "}", true, 0, 3600},
        {R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":60,"sessionId":-4,)" + player + "}", true,
         0, 60},
        // Past the 24 days a 32-bit millisecond count holds.
        {R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":3000000,)" + player + "}", true, 0,
         3000000},
        {R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":0,)" + player + "}", true, 0, 0},
        {R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":60})", false, 0, 0},
        {R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":60,"player":{"id":"5","migrated":true}})",
         false, 0, 0},
        {R"({"accessToken":"a","accessTokenExpiresIn":60,)" + player + "}", false, 0, 0},
        {R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":"60",)" + player + "}", false, 0, 0},
        {"[]", false, 0, 0},
    };
    for (const auto& entry : cases) {
        Session session(environment().parameters());
        // ASSERT stops the test at the first mismatch, since the getters checked below mean
        // nothing when acceptance itself is wrong.
        ASSERT_EQ(session.initializeFromResponse(entry.answer), entry.accepted) << entry.answer;
        if (!entry.accepted) {
            EXPECT_EQ(session.getCurrentPlayer()->getId(), "") << entry.answer; // the placeholder
            continue;
        }
        EXPECT_EQ(session.getSessionId(), entry.sessionId) << entry.answer;
        EXPECT_EQ(session.getCurrentPlayer()->getId(), "5");
        EXPECT_EQ(session.getRefreshToken(), "r");
        // Accepting an answer also writes its refresh token to the registry, so hand-fed answers
        // change the stored session as well.
        EXPECT_EQ(storedRefreshToken(), "r");
        const zcs::AccessToken token = session.getCurrentAccessToken();
        EXPECT_EQ(token.getToken(), "a");
        // Only a lifetime of 0 is expired at once. The case of 3000000 seconds is 3,000,000,000
        // ms, above the 32-bit limit of 2,147,483,647; wrapped, it would turn negative and the
        // token would wrongly count as expired.
        EXPECT_EQ(token.isExpired(), entry.lifetimeSeconds == 0) << entry.answer;
    }
}

// Before initialisation the player getter returns an object with an empty id, so callers need no
// null check. The two reads together leave a single warning in the log.
TEST_F(SessionTest, BeforeInitialisationThePlayerIsAnEmptyPlaceholder)
{
    Session session(environment().parameters());
    EXPECT_EQ(session.getCurrentPlayer()->getId(), "");
    EXPECT_EQ(session.getUserId(), "");
    EXPECT_EQ(logged("You cannot get player information until you have initialised the session.").size(), 1u);
}

// The enabled flag is static and thus shared by the whole process, so a session that turns it on
// must turn it off again when it ends.
TEST_F(SessionTest, TheServerLoggerFollowsASessionThatAsksForIt)
{
    {
        Session session(environment().parameters());
        ASSERT_TRUE(session.initializeFromResponse(
            R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":60,"player":{"id":"5"},)"
            R"("sdkDebugLoggingEnabled":true})"));
        EXPECT_TRUE(zcs::ServerLogger::enabled);
    }
    // The inner block has destroyed the session by now, which is what switches the logger off.
    EXPECT_FALSE(zcs::ServerLogger::enabled);
    // The flag arrives here as the text "true" and not as a boolean. The answer is still accepted,
    // but the logger stays off.
    Session quiet(environment().parameters());
    ASSERT_TRUE(quiet.initializeFromResponse(
        R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":60,"player":{"id":"5"},)"
        R"("sdkDebugLoggingEnabled":"true"})"));
    EXPECT_FALSE(zcs::ServerLogger::enabled);
}

// Checks the two JSON descriptions of the client, the header that carries one of them, and the
// signature over an environment text.
TEST_F(SessionTest, TheEnvironmentsDescribeTheClientAndAreSigned)
{
    zcs::IdentitySessionParameters parameters = environment().parameters();
    Session session(parameters);
    const std::string header = zcs::getEnvironmentForRequestHeaders(parameters);
    EXPECT_EQ(util::Base64Url::decode(session.getEnvironmentHeader()), header);
    // The header form leaves out an empty definition, whereas the full form read below keeps the
    // member with an empty text.
    EXPECT_FALSE(util::JSON::parse(header).hasKey("definition"));
    EXPECT_EQ(util::JSON::parse(header)["clientVersion"].asString(), "1.0");
    EXPECT_EQ(util::JSON::parse(zcs::getEnvironment(parameters))["app"]["definition"].asString(), "");
    // The session was built from the earlier parameters, so this change affects only the direct
    // call on the next line and not the session's header.
    parameters.definition = "full";
    EXPECT_EQ(util::JSON::parse(zcs::getEnvironmentForRequestHeaders(parameters))["definition"].asString(), "full");
    EXPECT_EQ(session.decorateRequest()[1], "Zumel-App-Env: " + session.getEnvironmentHeader());

    // Texts of every length modulo 3: "env" keeps its padding, the signature has none.
    for (const std::string text : {"{}", "{\"a\"}", "{\"ab\"}"}) {
        const zcs::SignedEnvironment signedText = zcs::signEnvironment("secret", text);
        EXPECT_EQ(signedText.env, util::Base64Url::encode(text));
        // An HMAC-SHA256 is 32 bytes, which Base64 writes as 44 characters ending in one '='.
        // Without that padding 43 remain, and the comparison below adds it back.
        EXPECT_EQ(signedText.signature.size(), 43u);
        EXPECT_NE(signedText.signature.back(), '=');
        // The signing key is the secret filled up to 32 characters with '#': "secret" has 6, so 26
        // are added. What is signed is the encoded text and not the raw JSON, so a verifier must
        // check it before decoding.
        EXPECT_EQ(signedText.signature + "=",
                  util::Base64Url::encode(zcs::core::hmacSha256(std::string("secret") + std::string(26, '#'),
                                                                util::Base64Url::encode(text))));
    }
    // A secret of exactly 32 characters is used as it is, with no filling.
    const std::string exact(32, 's');
    EXPECT_EQ(zcs::core::signWithSecret(exact, "m") + "=",
              util::Base64Url::encode(zcs::core::hmacSha256(exact, "m")));
}

// In an attached session a host callback supplies the answers, both at the start and at later
// renewals, in place of the backend's session endpoints.
TEST_F(SessionTest, AnAttachedSessionTakesItsTokensFromTheHost)
{
    Session session(environment().parameters());
    EXPECT_THROW(session.attach(nullptr, nullptr), zcs::Exception);
    int asked = 0;
    std::string answer = hostAnswer(3600);
    // The callback reads answer by reference, so assigning to that variable later decides what the
    // next renewal receives. The counter shows how often the host was asked.
    session.attach(
        [&] {
            ++asked;
            return answer;
        },
        [](Session::ErrorCode _code) { ADD_FAILURE() << _code; });
    ASSERT_TRUE(pumpUntil([&] { return asked == 1; }));
    EXPECT_FALSE(session.getAccessToken().empty());
    EXPECT_EQ(session.getRefreshToken(), ""); // though the answer had one
    EXPECT_EQ(storedRefreshToken(), "");
    EXPECT_EQ(session.getSessionId(), 9u);

    // A renewal needs only the access token and its lifetime; the player and session id were
    // settled by the first answer.
    answer = R"({"accessToken":"renewed","accessTokenExpiresIn":60})";
    std::optional<std::string> renewed;
    session.updateAccessToken([&](const zcs::AccessToken& _token) { renewed = _token.getToken(); }, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return renewed.has_value(); }));
    EXPECT_EQ(*renewed, "renewed");
    EXPECT_EQ(asked, 2);
    answer = "not an answer";
    // This form returns when the renewal is over, so no pumping is needed. An unreadable answer
    // leaves the earlier token in use, although the host was asked a third time.
    session.updateAccessToken(); // blocking: the token stays
    EXPECT_EQ(session.getAccessToken(), "renewed");
    EXPECT_EQ(asked, 3);

    Session unreadable(environment().parameters());
    Outcome outcome;
    // An empty object parses as JSON but lacks the members a first answer needs, so the attach
    // ends in BAD_REQUEST.
    unreadable.attach([] { return std::string("{}"); }, [&](Session::ErrorCode _code) { outcome = _code; });
    ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, Session::BAD_REQUEST);
    // The failed attach leaves a session that registers like any other.
    EXPECT_EQ(registerPlayer(unreadable), std::nullopt);
    EXPECT_FALSE(unreadable.getRefreshToken().empty());
    // After the failed attach the session is no longer bound to the host: registering stores its
    // refresh token again, which an attached session does not do.
    EXPECT_EQ(storedRefreshToken(), unreadable.getRefreshToken());
}

// Covers renewals that cannot succeed, with no refresh token or an incomplete answer, and then one
// that recovers.
TEST_F(SessionTest, RenewalsWithoutARefreshTokenOrWithABadAnswerLeaveTheTokenExpired)
{
    Session none(environment().parameters());
    Outcome outcome;
    none.updateAccessToken(nullptr, [&](Session::ErrorCode _code) { outcome = _code; });
    ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, Session::OTHER_ERROR);
    // The blocking form has no callback to report through, so failure shows only in the token,
    // which still counts as expired.
    none.updateAccessToken();
    EXPECT_TRUE(none.getCurrentAccessToken().isExpired());
    EXPECT_EQ(backend().requestCount(kRefreshPath), 0);

    const auto session = restoredSession();
    // The answer has a token but no lifetime, so it is refused as a whole and "x" does not become
    // a usable token.
    ASSERT_TRUE(backend().addFault(kRefreshPath, answer(200, R"({"accessToken":"x"})")));
    outcome.reset();
    session->updateAccessToken(nullptr, [&](Session::ErrorCode _code) { outcome = _code; });
    ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, Session::OTHER_ERROR);
    EXPECT_TRUE(session->getCurrentAccessToken().isExpired());

    std::optional<std::string> renewed;
    // The same session now renews with the backend's real answer, so the failure before it did not
    // cost the session its refresh token.
    session->updateAccessToken([&](const zcs::AccessToken& _token) { renewed = _token.getToken(); }, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return renewed.has_value(); }));
    EXPECT_FALSE(renewed->empty());
    EXPECT_FALSE(session->getCurrentAccessToken().isExpired());
}

} // namespace
