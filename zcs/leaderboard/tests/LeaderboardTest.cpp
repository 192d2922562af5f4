/*
 * Drives the leaderboard service against a controllable backend and checks what is sent, what the
 * callbacks report and what the cache file holds. Faults and a held request make chosen attempts
 * fail or wait, so the tests can fix the order in which answers arrive. Callbacks run while the
 * test pumps the host thread, so outcomes are collected in small records and awaited before they
 * are compared. One scenario crosses a process boundary: the parent leaves a cache file behind,
 * and a child process on the same data folder loads it and sends what it holds.
 */
#include "backend/Endpoints.h"
#include "tarnel/modules/io/AppDataFileSystem.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "zcs/core/Exception.h"
#include "zcs/core/tests/CloudServiceFixture.h"
#include "zcs/leaderboard/Leaderboard.h"
#include "zcs/session/LocalStorage.h"

#include <json/json.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <optional>

namespace {

using zcs::Leaderboard;

// Request counts and faults are looked up by this path, so it has to match the service, version
// and resource that submitPending puts in its request.
const char* const kScorePath = "/leaderboard/1.0/score";

// Leaves the account id empty, as a score being submitted has it.
Leaderboard::Score score(const std::string& _level, int64_t _points,
                         const std::map<std::string, std::string>& _properties = {})
{
    Leaderboard::Score made(_level);
    made.setPoints(_points);
    for (const auto& [name, value] : _properties)
        made.setProperty(name, value);
    return made;
}

// Repeats the prefix that Leaderboard.cpp keeps private; if the two differ, the cache tests look
// at the wrong file.
std::string cacheName(const std::string& _accountId)
{
    return "hivelet_game_scores_" + _accountId;
}

Json::Value parse(const std::string& _text)
{
    // Unparsable text becomes a null value, which has no elements, so a bad answer shows up as a
    // failed comparison.
    return backend::parseJson(_text).value_or(Json::Value());
}

// What became of one submitted score.
struct Submitted {
    // A count rather than a flag, so a success reported twice is noticed too.
    int successes = 0;
    std::vector<Leaderboard::ErrorCode> errors;
};

// What one query reported.
struct Fetched {
    // Set by either callback, so a wait ends on failure as well as on success.
    bool done = false;
    std::optional<std::vector<Leaderboard::Result>> results;
    std::optional<Leaderboard::ErrorCode> code;
};

class LeaderboardTest : public CloudServiceFixture {
protected:
    // The backend outlives a single test, so its leaderboard data is deleted first; otherwise
    // contents accepted earlier would show up in acceptedContents.
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        const auto result = backend().client()->Delete("/_control/leaderboard");
        ASSERT_TRUE(result && result->status == 204);
    }

    // The decrypted content of each submission request the backend accepted.
    static std::vector<std::string> acceptedContents()
    {
        std::vector<std::string> contents;
        const auto result = backend().client()->Get("/_control/leaderboard/requests");
        // A failed control request is read as empty text and gives an empty list.
        const Json::Value answer = parse(result ? result->body : "");
        for (const Json::Value& request : answer["requests"])
            contents.push_back(request["content"].asString());
        return contents;
    }

    // Submits with both callbacks recording into the record, or only the success one.
    static void submit(Leaderboard& _leaderboard, const Leaderboard::Score& _score, Submitted& _record,
                       bool _withErrorCallback = true)
    {
        // Left empty on request: the service then keeps the success callback through a failed
        // attempt, where a score with an error callback loses both.
        Leaderboard::ErrorCallback onError;
        if (_withErrorCallback)
            onError = [&_record](Leaderboard::ErrorCode _code) { _record.errors.push_back(_code); };
        // Both callbacks refer to the caller's record, which therefore has to stay alive for as
        // long as the test pumps.
        _leaderboard.submitScore(_score, [&_record] { ++_record.successes; }, onError);
    }

    // Takes the raw control text: {"status":404} makes the backend hold a submission and later
    // answer it with that status, {"release":true} lets it go.
    static bool hold(const std::string& _json)
    {
        const auto result = backend().client()->Put("/_control/leaderboard/hold", _json, "application/json");
        return result && result->status == 204;
    }

    // Turns the asynchronous query into a blocking call. The service starts a query after its
    // attempt to send the pending scores has ended, so on return that attempt is over too.
    static Fetched fetch(Leaderboard& _leaderboard, const std::vector<std::string>& _ids, const std::string& _level)
    {
        Fetched fetched;
        _leaderboard.fetchScores(
            _ids, _level,
            [&](const std::vector<Leaderboard::Result>& _results) {
                fetched.results = _results;
                fetched.done = true;
            },
            [&](Leaderboard::ErrorCode _code) {
                fetched.code = _code;
                fetched.done = true;
            });
        EXPECT_TRUE(pumpUntil([&] { return fetched.done; }));
        return fetched;
    }

    static void restore(zcs::Session& _session, const std::string& _refreshToken)
    {
        bool done = false;
        // Either outcome ends the wait; the token check below then tells a refused restore from a
        // successful one.
        _session.restore(_refreshToken, [&] { done = true; }, [&](zcs::Session::ErrorCode) { done = true; });
        ASSERT_TRUE(pumpUntil([&] { return done; }));
        ASSERT_FALSE(_session.getAccessToken().empty());
    }
};

// Neither submission can leave without a token, so both are still queued when the session gets
// one.
TEST_F(LeaderboardTest, ScoresWaitForATokenAndGoOutTogetherEncrypted)
{
    const std::shared_ptr<zcs::Session> session = sessionWithoutTokens();
    Leaderboard leaderboard(session);
    Submitted first, second;
    submit(leaderboard, score("1", 100), first);
    // The property "points" is there to replace the number, so 50 must not appear in the content
    // sent.
    submit(leaderboard, score("2", 50, {{"points", "7"}, {"stars", "3"}}), second);

    const std::optional<std::string> refreshToken = backend().registerPlayer("app");
    ASSERT_TRUE(refreshToken);
    restore(*session, *refreshToken);
    // Restoring the session does not send anything by itself; this query triggers the submission
    // and then asks for level 1.
    const Fetched fetched = fetch(leaderboard, {session->getUserId()}, "1");

    EXPECT_EQ(backend().requestCount(kScorePath), 1);
    // The two adjacent literals join into one string: one request whose content holds both objects
    // back to back.
    EXPECT_EQ(acceptedContents(), std::vector<std::string>{R"({"level":"1","score":{"points":100}})"
                                                           R"({"level":"2","score":{"points":"7","stars":"3"}})"});
    EXPECT_EQ(first.successes, 1);
    EXPECT_EQ(second.successes, 1);
    EXPECT_TRUE(first.errors.empty() && second.errors.empty());

    ASSERT_TRUE(fetched.results) << fetched.code.value_or(Leaderboard::OTHER_ERROR);
    ASSERT_EQ(fetched.results->size(), 1u);
    const Leaderboard::Result& mine = fetched.results->front();
    EXPECT_EQ(mine.getRank(), 1);
    EXPECT_EQ(mine.getScore().getPoints(), 100);
    EXPECT_EQ(mine.getScore().getLevel(), "1");
    EXPECT_EQ(mine.getScore().getAccountId(), session->getUserId());
}

// Follows two scores through a 500, one with an error callback and one without, and then through a
// successful resend.
TEST_F(LeaderboardTest, AFailedAttemptKeepsTheScoresForTheNextOne)
{
    const std::shared_ptr<zcs::Session> session = sessionWithoutTokens();
    Leaderboard leaderboard(session);
    Submitted quiet, loud, later;
    submit(leaderboard, score("1", 10), quiet, false);
    submit(leaderboard, score("2", 20), loud);
    restore(*session, *backend().registerPlayer("app"));

    // The query sends both first; the 500 reaches only the score with an error callback.
    ASSERT_TRUE(backend().addFault(kScorePath, answer(500, "")));
    // The query succeeds although the submission before it failed, because the completion runs
    // after either outcome.
    EXPECT_TRUE(fetch(leaderboard, {}, "1").results);
    EXPECT_EQ(loud.errors, std::vector<Leaderboard::ErrorCode>{Leaderboard::NETWORK_ERROR});
    EXPECT_EQ(quiet.successes, 0);

    // The next submission sends them again with its own.
    submit(leaderboard, score("3", 30), later);
    ASSERT_TRUE(pumpUntil([&] { return later.successes == 1; }));
    // One request for the attempt answered with 500 and one for the resend, which carries all
    // three scores.
    EXPECT_EQ(backend().requestCount(kScorePath), 2);
    // The two scores that failed were back in the queue before the third was added, so they come
    // first.
    EXPECT_EQ(acceptedContents(), std::vector<std::string>{R"({"level":"1","score":{"points":10}})"
                                                           R"({"level":"2","score":{"points":20}})"
                                                           R"({"level":"3","score":{"points":30}})"});
    // With no error callback to call, the failure left this score's success callback in place, and
    // the resend runs it.
    EXPECT_TRUE(pumpUntil([&] { return quiet.successes == 1; }));
    // Gives an unwanted late callback time to arrive, so the counts below show that none came.
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(loud.successes, 0); // its callbacks went with the error
    EXPECT_EQ(loud.errors.size(), 1u);
}

// Sets up two overlapping attempts. Score 1 is taken from the queue and held, score 2 fails with
// 500 and returns to the queue, and then the 404 for score 1 clears both.
TEST_F(LeaderboardTest, A4xxAnswerDropsEveryPendingScoreAlsoThoseQueuedMeanwhile)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    Leaderboard leaderboard(session);
    // The first attempt is held at the backend, then refused; the second fails at once.
    ASSERT_TRUE(hold(R"({"status":404})"));
    Submitted held, queued, after;
    submit(leaderboard, score("1", 1), held);
    // Waits until the backend reports the held request. If the fault were added earlier, the first
    // submission could receive the 500 meant for the second.
    ASSERT_TRUE(pumpUntil([] {
        const auto result = backend().client()->Get("/_control/leaderboard/hold");
        return result && result->body.find("true") != std::string::npos;
    }));
    ASSERT_TRUE(backend().addFault(kScorePath, answer(500, "")));
    // Sent without an error callback, so the 500 does not strip its success callback; the zero at
    // the end then shows that the score itself was dropped.
    submit(leaderboard, score("2", 2), queued, false);
    // Pending again once the 500 was handled: the cache lists it.
    ASSERT_TRUE(pumpUntil([&] {
        // The cached score is JSON text inside JSON, hence the backslashes in the pattern. The
        // file is saved after the failed score is put back, so finding it here proves it is queued
        // again.
        return zcs::LocalStorage(cacheName(session->getUserId())).getData().find(R"(\"level\":\"2\")") !=
               std::string::npos;
    }));
    ASSERT_TRUE(hold(R"({"release":true})"));

    ASSERT_TRUE(pumpUntil([&] { return !held.errors.empty(); }));
    // A submission reports any 4xx as BAD_REQUEST, so this 404 does not become NOT_FOUND as it
    // would for a query.
    EXPECT_EQ(held.errors, std::vector<Leaderboard::ErrorCode>{Leaderboard::BAD_REQUEST});
    submit(leaderboard, score("3", 3), after);
    ASSERT_TRUE(pumpUntil([&] { return after.successes == 1; }));
    // Score 3 travels alone: had scores 1 or 2 stayed queued, this request would have carried them
    // as well.
    EXPECT_EQ(acceptedContents(), std::vector<std::string>{R"({"level":"3","score":{"points":3}})"});
    EXPECT_EQ(held.successes + queued.successes, 0);
}

TEST_F(LeaderboardTest, ASubmissionUnderAnExpiredTokenIsEncryptedAnewForTheRenewedOne)
{
    const std::shared_ptr<zcs::Session> session = sessionWithoutTokens();
    // A lifetime of 0 makes the restored token expire at once, while the client still holds it and
    // sends with it.
    ASSERT_TRUE(backend().setAccessTokenLifetime(0));
    restore(*session, *backend().registerPlayer("app"));
    // Set back before the submission, so that the token obtained by the renewal is valid for the
    // resend.
    ASSERT_TRUE(backend().setAccessTokenLifetime(3600));
    const std::string expired = session->getAccessToken();

    Leaderboard leaderboard(session);
    Submitted sent;
    submit(leaderboard, score("1", 100), sent);
    // Ends on either outcome, so an error fails the checks below at once instead of running into
    // the timeout.
    ASSERT_TRUE(pumpUntil([&] { return sent.successes + sent.errors.size() > 0; }));
    EXPECT_EQ(sent.successes, 1);
    EXPECT_TRUE(sent.errors.empty());
    EXPECT_EQ(backend().requestCount(kScorePath), 2); // the 401, then the resend
    EXPECT_NE(session->getAccessToken(), expired);
    // The backend could decrypt the resend, so its body was built again with the key of the
    // renewed token.
    EXPECT_EQ(acceptedContents(), std::vector<std::string>{R"({"level":"1","score":{"points":100}})"});
}

TEST_F(LeaderboardTest, ScoresWithoutLevelOrWithNegativePointsAreRefusedAtOnce)
{
    Leaderboard leaderboard(restoredSession());
    // Covers an empty level, points set to -1, and points never set, which are -1 by default.
    for (const Leaderboard::Score& bad : {score("", 5), score("1", -1), Leaderboard::Score("1")}) {
        Submitted refused;
        submit(leaderboard, bad, refused);
        // The refusal is posted to the host thread, not called inside submitScore, so it has to be
        // pumped for.
        ASSERT_TRUE(pumpUntil([&] { return !refused.errors.empty(); }));
        EXPECT_EQ(refused.errors, std::vector<Leaderboard::ErrorCode>{Leaderboard::BAD_REQUEST});
    }
    // The check comes before queueing, so refused scores cause no request even though the session
    // has a token.
    EXPECT_EQ(backend().requestCount(kScorePath), 0);
    try {
        Leaderboard none(nullptr);
        ADD_FAILURE() << "an empty identity was taken";
    } catch (const zcs::Exception& error) {
        EXPECT_STREQ(error.what(), "Leaderboard::Leaderboard: Invalid 'identity' argument.");
    }
}

TEST_F(LeaderboardTest, QueryAnswersAreReadOrReportedByStatus)
{
    const char* const queryPath = "/leaderboard/1.0/level-7/query";
    Leaderboard leaderboard(restoredSession());
    const Fetched read = [&] {
        // Three shapes in one answer: a full entry with a rank, a number and a text; one without a
        // rank; and one without a score object but with an unknown member.
        const std::string body = R"({"scores":[{"accountId":"a","score":{"points":5,"bonus":12,"tag":"x",)"
                                 R"("ranking":{"rank":2}}},{"accountId":"b","score":{"points":9}},)"
                                 R"({"accountId":"c","extra":true}]})";
        EXPECT_TRUE(backend().addFault(queryPath, answer(200, body)));
        return fetch(leaderboard, {"a", "b", "c"}, "7");
    }();
    ASSERT_TRUE(read.results);
    ASSERT_EQ(read.results->size(), 3u);
    const Leaderboard::Score& first = (*read.results)[0].getScore();
    EXPECT_EQ((*read.results)[0].getRank(), 2);
    EXPECT_EQ(first.getAccountId(), "a");
    EXPECT_EQ(first.getLevel(), "7");
    EXPECT_EQ(first.getPoints(), 5);
    // The number 12 is kept as the text "12"; "tag" is a string and is left out, and points and
    // ranking are not properties.
    EXPECT_EQ(first.getProperties(), (std::map<std::string, std::string>{{"bonus", "12"}}));
    EXPECT_EQ((*read.results)[1].getRank(), -1);
    EXPECT_EQ((*read.results)[1].getScore().getPoints(), 9);
    // Without a score object the points are never set and keep their -1; the entry itself is still
    // reported.
    EXPECT_EQ((*read.results)[2].getScore().getPoints(), -1);

    // A dropped connection gives no status at all, which leads to the transport error handler and
    // NETWORK_ERROR.
    backend::Fault dropped;
    dropped.drop = true;
    // The 500 with a well-formed body shows that the status is judged before the content. The 200
    // rows are unreadable in turn as non-JSON, without "scores", without an account id, and with
    // points as text.
    const struct {
        backend::Fault fault;
        Leaderboard::ErrorCode code;
    } failures[] = {
        {answer(404, "{}"), Leaderboard::NOT_FOUND},
        {answer(400, "{}"), Leaderboard::BAD_REQUEST},
        {answer(503, "{}"), Leaderboard::OTHER_ERROR},
        {answer(500, R"({"scores":[]})"), Leaderboard::OTHER_ERROR},
        {answer(200, "not json"), Leaderboard::OTHER_ERROR},
        {answer(200, R"({"results":[]})"), Leaderboard::OTHER_ERROR},
        {answer(200, R"({"scores":[{"score":{"points":1}}]})"), Leaderboard::OTHER_ERROR},
        {answer(200, R"({"scores":[{"accountId":"a","score":{"points":"1"}}]})"), Leaderboard::OTHER_ERROR},
        {dropped, Leaderboard::NETWORK_ERROR},
    };
    for (const auto& failure : failures) {
        // Added again for each row, since a fault is used up by the request it answers.
        ASSERT_TRUE(backend().addFault(queryPath, failure.fault));
        const Fetched fetched = fetch(leaderboard, {"a"}, "7");
        EXPECT_FALSE(fetched.results);
        EXPECT_EQ(fetched.code, failure.code) << failure.fault.status << " " << failure.fault.body.value_or("");
    }

    // The backend refuses a query without an ids array; none asked gives "ids": [].
    const Fetched nobody = fetch(leaderboard, {}, "7");
    ASSERT_TRUE(nobody.results) << nobody.code.value_or(Leaderboard::OTHER_ERROR);
    EXPECT_TRUE(nobody.results->empty());
}

// The empty level is checked in the completion of the submission attempt, so the query fails but
// the score queued earlier still goes out.
TEST_F(LeaderboardTest, AQueryWithoutLevelStillSendsThePendingScores)
{
    const std::shared_ptr<zcs::Session> session = sessionWithoutTokens();
    Leaderboard leaderboard(session);
    Submitted pending;
    submit(leaderboard, score("4", 40), pending);
    restore(*session, *backend().registerPlayer("app"));
    EXPECT_EQ(fetch(leaderboard, {"a"}, "").code, Leaderboard::BAD_REQUEST);
    EXPECT_EQ(backend().requestCount(kScorePath), 1);
    EXPECT_TRUE(pumpUntil([&] { return pending.successes == 1; }));
}

TEST_F(LeaderboardTest, AnUnreadableCacheIsIgnoredAndWrittenAnew)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    const std::string name = cacheName(session->getUserId());
    // Valid JSON with one member of the wrong type, to reach the type check in Score::fromJSON
    // rather than the parser.
    const std::string textPoints =
        R"({"accountId":"","level":"1","points":"5","properties":{}})"; // points must be a number
    // Fails at three depths: the text itself, a missing "cachedScores" list, and a score nested as
    // text inside an entry.
    for (const std::string& text : {std::string("not json"), std::string(R"({"scoresToSend":[]})"),
                                    R"({"cachedScores":[],"scoresToSend":[{"score":)" +
                                        Json::valueToQuotedString(textPoints.c_str()) + "}]}"}) {
        SCOPED_TRACE(text);
        // Has to be written before the service is created, because the constructor is what reads
        // the file.
        zcs::LocalStorage(name).setData(text);
        Leaderboard leaderboard(session);
        // The constructor has already replaced the bad text with an empty cache, without waiting
        // for a submission.
        EXPECT_EQ(zcs::LocalStorage(name).getData(), R"({"cachedScores":[],"scoresToSend":[]})");
        EXPECT_FALSE(logged("Ignored the score cache").empty());
    }
}

// An identity whose account id would name a file outside the data folder.
class StrayIdentity : public zcs::IdentitySessionBase {
public:
    std::vector<std::string> decorateRequest() override { return {}; }
    std::string getPlayerId() override { return "../stray"; }
    std::string getUserId() override { return "../stray"; }
    // No token means that a submission is deferred, which leads straight to saveCache and its
    // check of the file name.
    std::string getAccessToken() override { return ""; }
    const zcs::IdentitySessionParameters& getParameters() override { return m_parameters; }

private:
    zcs::IdentitySessionParameters m_parameters;
};

TEST_F(LeaderboardTest, AnAccountIdThatIsNoSafeFileNameGetsNoCache)
{
    Leaderboard leaderboard(std::make_shared<StrayIdentity>());
    Submitted deferred;
    submit(leaderboard, score("1", 1), deferred);
    EXPECT_FALSE(logged("No score cache").empty());
    struct stat status {};
    // stat has to fail: neither loading nor the deferred submission may have created a file under
    // this name.
    EXPECT_NE(stat((io::getAppDataPathCopy() + "/" + cacheName("../stray")).c_str(), &status), 0);
}

// Run by TheCacheCarriesPendingScoresAndCachedResultsAcrossARestart in a process of
// its own on the same data folder: restores the session and sends one more score.
TEST(LeaderboardChild, DISABLED_SendsWhatTheCacheKept)
{
    // The DISABLED_ prefix keeps this test out of ordinary runs, where the environment variables
    // the parent passes would be missing.
    io::setAppDataPath(getenv("LEADERBOARD_CHILD_DATA"));
    net::TrustStore::addCaFile(getenv("LEADERBOARD_CHILD_CA"));
    zcs::IdentitySessionParameters parameters;
    parameters.serverUrl = getenv("LEADERBOARD_CHILD_URL");
    parameters.clientId = "app";
    parameters.clientVersion = "1.0";
    parameters.clientSecret = backend::Settings().clientSecret;
    parameters.distributionChannel = "Desktop";
    parameters.buildId = "production";
    const auto session = std::make_shared<zcs::Session>(parameters);
    bool restored = false;
    session->restore(getenv("LEADERBOARD_CHILD_TOKEN"), [&] { restored = true; },
                     [&](zcs::Session::ErrorCode) { ADD_FAILURE() << "restore failed"; });
    ASSERT_TRUE(pumpUntil([&] { return restored; }));
    // Created after the restore, because the constructor picks the cache file by the user id the
    // session has at that moment.
    Leaderboard leaderboard(session);
    int successes = 0;
    // This one submission also takes along the score loaded from the cache, which has no callbacks
    // and so is not counted here.
    leaderboard.submitScore(score("9", 90), [&] { ++successes; }, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return successes == 1; }));
}

TEST_F(LeaderboardTest, TheCacheCarriesPendingScoresAndCachedResultsAcrossARestart)
{
    const std::optional<std::string> refreshToken = backend().registerPlayer("app");
    ASSERT_TRUE(refreshToken);
    const auto session = std::make_shared<zcs::Session>(environment().parameters());
    restore(*session, *refreshToken);
    const std::string name = cacheName(session->getUserId());

    // Results of an earlier run, two of one level: the first is kept.
    Leaderboard::Score ranked = score("5", 10);
    Leaderboard::Score other = score("5", 20);
    Leaderboard::Score sixth = score("6", 60, {{"bonus", "1"}});
    Json::Value cache(Json::objectValue);
    cache["scoresToSend"] = Json::Value(Json::arrayValue);
    // The order matters: rank 3 of level 5 is listed before rank 9 of the same level, so it is the
    // one that survives loading.
    for (const auto& [rank, entry] : {std::pair{3, ranked}, std::pair{9, other}, std::pair{1, sixth}}) {
        Json::Value cached(Json::objectValue);
        cached["rank"] = rank;
        // Embedded as text, the form cacheText writes and readCacheText expects.
        cached["score"] = entry.toJSON();
        cache["cachedScores"].append(cached);
    }
    zcs::LocalStorage(name).setData(backend::compactJson(cache));
    {
        // The scope ends the service before the child starts, so two processes do not work on the
        // same cache file at once.
        Leaderboard leaderboard(session);
        // A 500 keeps the score pending, whereas a 4xx would drop it and leave the child nothing
        // to send.
        ASSERT_TRUE(backend().addFault(kScorePath, answer(500, "")));
        Submitted kept;
        submit(leaderboard, score("1", 11), kept);
        ASSERT_TRUE(pumpUntil([&] { return !kept.errors.empty(); }));
    }
    struct stat status {};
    ASSERT_EQ(stat(io::AppDataFileSystem::abspath(name).c_str(), &status), 0);
    // Readable and writable by the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600);

    // The filter has to name the disabled test exactly, and the variables are the ones it reads.
    const pid_t child = spawnTestProcess("LeaderboardChild.DISABLED_SendsWhatTheCacheKept",
                                         {"LEADERBOARD_CHILD_DATA=" + io::getAppDataPathCopy(),
                                          "LEADERBOARD_CHILD_CA=" + backend().caFile(),
                                          "LEADERBOARD_CHILD_URL=" + backend().baseUrl(),
                                          "LEADERBOARD_CHILD_TOKEN=" + *refreshToken});
    ASSERT_GT(child, 0);
    int childStatus = 0;
    // The child has to finish before the backend's record and the rewritten file are read.
    ASSERT_EQ(waitpid(child, &childStatus, 0), child);
    ASSERT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0);

    // The score from the file was queued on loading, so it precedes the child's own, and both
    // share one request.
    EXPECT_EQ(acceptedContents(), std::vector<std::string>{R"({"level":"1","score":{"points":11}})"
                                                           R"({"level":"9","score":{"points":90}})"});
    const Json::Value rewritten = parse(zcs::LocalStorage(name).getData());
    // The accepted scores are gone from the file, while the cached results are written back
    // unchanged.
    EXPECT_EQ(rewritten["scoresToSend"].size(), 0u);
    ASSERT_EQ(rewritten["cachedScores"].size(), 2u);
    // Results are written in key order, "level-5" before "level-6", and level 5 kept rank 3 rather
    // than 9.
    EXPECT_EQ(rewritten["cachedScores"][0]["rank"].asInt(), 3);
    EXPECT_EQ(rewritten["cachedScores"][0]["score"].asString(), ranked.toJSON());
    EXPECT_EQ(rewritten["cachedScores"][1]["rank"].asInt(), 1);
    EXPECT_EQ(rewritten["cachedScores"][1]["score"].asString(), sixth.toJSON());
}

} // namespace
