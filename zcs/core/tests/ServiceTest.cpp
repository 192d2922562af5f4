/*
 * Sends requests through real services to a test backend and checks what reaches the callbacks,
 * the log and the backend's request counts. A test usually arms faults by path, sends through a
 * TestService and pumps host updates until its Outcomes object holds the expected number of
 * answers. Answers and transfer failures arrive on the service's worker thread, while posted
 * functions and the empty-token failure run on the host thread inside a host update. That is why
 * the waits pump instead of merely sleeping, and why Outcomes takes a lock.
 */
#include "tarnel/modules/util/BaseN.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncHttpClient.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Log.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <pthread.h>

using zcs::core::AsyncServiceBase;

namespace {

// Where echoRequest() ends up on the backend. Faults and request counts are keyed by this path, so
// it has to match what the service builds.
const char* const kEchoPath = "/echo/1/apps/app/things";
// The count for this path is how the tests tell how many token renewals were really sent.
const char* const kRefreshPath = "/session/1/apps/app/sessions/refresh";
const char* const kEmptyTokens = "AsyncHttpClient: access and refresh tokens are empty";

// A service of its own for each test; stops its worker before its members go.
class TestService : public AsyncServiceBase {
public:
    explicit TestService(const std::string& _name = "TestService") : AsyncServiceBase(_name) {}
    ~TestService() override
    {
        // Disconnecting comes first: completions already queued are still delivered while the
        // worker stops, and whatever they post by then must not run against a service that is
        // going away.
        disconnectCallbacks();
        stopWorker();
    }
    using AsyncServiceBase::getTaskQueue;
};

// What the callbacks of the requests received, and on which thread.
class Outcomes {
public:
    // For an answer, status is the HTTP status and message stays empty; for a failure, status is
    // the error's code and body stays empty.
    struct Entry {
        bool isError = false;
        int status = 0;
        std::string body;
        std::string message;
        bool onHostThread = false;
        std::string threadName;
    };

    // The returned function captures this object, so the Outcomes must outlive the service that
    // may call it. As a fixture member it does, because the services are locals of the test body.
    zcs::core::ResponseCallback onResponse()
    {
        return [this](const net::HttpResponse& _response) {
            // isHost() and threadName() are evaluated inside the callback, so they describe the
            // thread that delivers the answer, not the one that asked for it.
            add({false, _response.statusCode, _response.body, "", isHost(), threadName()});
        };
    }
    zcs::core::ErrorCallback onError()
    {
        return [this](const net::HttpError& _error) {
            add({true, _error.code, "", _error.message, isHost(), threadName()});
        };
    }

    // Returns a copy made under the lock. A reference would let the test read the vector while a
    // worker appends to it.
    std::vector<Entry> entries()
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    std::size_t count() { return entries().size(); }

private:
    bool isHost() const { return std::this_thread::get_id() == m_host; }
    static std::string threadName()
    {
        // Zeroed first, so the buffer is a terminated string even if the lookup writes nothing.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        return name;
    }
    void add(Entry _entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(_entry));
    }

    // Taken at construction, which for the fixture's member is the thread that runs the test and
    // pumps the host updates.
    std::thread::id m_host = std::this_thread::get_id();
    // Guards m_entries: workers append while the test thread polls count().
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

class ServiceTest : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        // The request log reaches the platform's listeners only with the system log on.
        zcs::core::installSystemLog();
        CloudServiceFixture::SetUp();
    }
    void TearDown() override
    {
        // Reverse of SetUp, so the system log stays installed until the fixture has finished.
        CloudServiceFixture::TearDown();
        zcs::core::removeSystemLog();
    }

    // A session holding the tokens of a newly registered player; requests count from here.
    static std::shared_ptr<zcs::Session> restoredSession()
    {
        // The qualification matters: this function hides the fixture's one of the same name, and a
        // plain call would recurse without end.
        std::shared_ptr<zcs::Session> session = CloudServiceFixture::restoredSession();
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot compile
        // in a function that returns a pointer.
        EXPECT_FALSE(session->getAccessToken().empty());
        EXPECT_TRUE(backend().resetRequestCounts());
        return session;
    }

    bool loggedAnywhere(const std::string& _text) const { return !logged(_text).empty(); }

    // Resolves to kEchoPath: "echo" and "1" lead the path, "things" ends it, and the service puts
    // "/apps/app/" between them.
    static zcs::ServiceRequest echoRequest() { return zcs::ServiceRequest("echo", "1", "things", true); }

    Outcomes m_outcomes;
};

// The backend answers with the path, query and headers it received, so the request is checked as
// it arrived and not as it was built.
TEST_F(ServiceTest, AServiceRequestCarriesTheSessionHeadersAndAnswersOnTheWorker)
{
    const auto session = restoredSession();
    TestService service("EchoService");
    zcs::ServiceRequest request = echoRequest();
    request.addParameter({"b", "x y"});
    service.httpGet(session, request, m_outcomes.onResponse(), m_outcomes.onError());
    ASSERT_TRUE(pumpUntil([&] { return m_outcomes.count() == 1; }));

    const Outcomes::Entry answer = m_outcomes.entries()[0];
    ASSERT_FALSE(answer.isError) << answer.message;
    EXPECT_EQ(answer.status, 200);
    EXPECT_FALSE(answer.onHostThread);
    // A named service gives its name to its worker thread, which shows whose worker delivered the
    // answer.
    EXPECT_EQ(answer.threadName, "EchoService");
    const util::JSON echo = util::JSON::parse(answer.body);
    EXPECT_EQ(echo["path"].asString(), kEchoPath);
    // The space must travel as %20; a plus sign, as form encoding writes it, would fail here.
    EXPECT_EQ(echo["query"].asString(), "b=x%20y");
    EXPECT_EQ(echo["headers"]["Zumel-Access-Token"].asString(), session->getAccessToken());
    const std::string environmentHeader = echo["headers"]["Zumel-App-Env"].asString();
    EXPECT_EQ(environmentHeader, session->getEnvironmentHeader());
    // The environment header is a JSON object in base64url, so it is decoded before its fields can
    // be read.
    const util::JSON described = util::JSON::parse(util::Base64Url::decode(environmentHeader));
    EXPECT_EQ(described["clientVersion"].asString(), "1.0");
    EXPECT_EQ(described["distChannel"].asString(), "Desktop");
    EXPECT_FALSE(described.hasKey("definition"));
}

// The fault refuses one request. The POST gets 401, the session renews its token, and the same
// POST goes out again and gets 200. The backend therefore counts two echo requests and one
// refresh, while the caller sees a single answer.
TEST_F(ServiceTest, A401LeadsToOneRenewalAndOneResendUnderOneRequestId)
{
    const auto session = restoredSession();
    const std::string firstToken = session->getAccessToken();
    backend::Fault unauthorised;
    unauthorised.status = 401;
    ASSERT_TRUE(backend().addFault(kEchoPath, unauthorised));
    TestService service;
    // The counter holds the last id handed out, so the next request takes this one. It must be
    // read before the send, which advances it.
    const int id = zcs::core::AsyncHttpClient::requestCounter + 1;
    service.httpPost(session, echoRequest(), m_outcomes.onResponse(), m_outcomes.onError());
    ASSERT_TRUE(pumpUntil([&] { return m_outcomes.count() == 1; }));
    // pumpUntil stops at the first answer; the extra time lets a wrongly repeated callback show up
    // before the count is checked again.
    pumpFor(std::chrono::milliseconds(50));

    ASSERT_EQ(m_outcomes.count(), 1u);
    EXPECT_EQ(m_outcomes.entries()[0].status, 200);
    EXPECT_EQ(backend().requestCount(kEchoPath), 2);
    EXPECT_EQ(backend().requestCount(kRefreshPath), 1);
    EXPECT_NE(session->getAccessToken(), firstToken);

    // Left without its closing parenthesis because the two sends differ right there: with id 7 the
    // lines read "(ID: 7): POST" and "(ID: 7, on relogin): POST".
    const std::string prefix = "(ID: " + std::to_string(id);
    EXPECT_EQ(logged("Request " + prefix + "): POST " + backend().baseUrl() + kEchoPath + " Data:").size(), 1u);
    EXPECT_EQ(logged("(Request ID: " + std::to_string(id) + ") Header: Zumel-Access-Token: ****").size(), 1u);
    EXPECT_EQ(logged("HTTP Response (request ID: " + std::to_string(id) + "): 401").size(), 1u);
    EXPECT_EQ(logged("Request " + prefix + ", on relogin): POST ").size(), 1u);
    EXPECT_EQ(logged("HTTP Response (request ID: " + std::to_string(id) + "): 200").size(), 1u);
    // Neither the old nor the new token, nor the refresh token, reaches a log line.
    EXPECT_FALSE(loggedAnywhere(firstToken));
    EXPECT_FALSE(loggedAnywhere(session->getAccessToken()));
    EXPECT_FALSE(loggedAnywhere(session->getRefreshToken()));
}

// A request is renewed and resent once at most. The second 401 goes to the caller as it is,
// without another refresh or a third send.
TEST_F(ServiceTest, ASecond401ReachesTheCaller)
{
    const auto session = restoredSession();
    backend::Fault unauthorised;
    unauthorised.status = 401;
    // Covers the first send and the resend; with a single refusal the resend would succeed, as in
    // the test before.
    unauthorised.times = 2;
    ASSERT_TRUE(backend().addFault(kEchoPath, unauthorised));
    TestService service;
    service.httpDelete(session, echoRequest(), m_outcomes.onResponse(), m_outcomes.onError());
    ASSERT_TRUE(pumpUntil([&] { return m_outcomes.count() == 1; }));
    EXPECT_EQ(m_outcomes.entries()[0].status, 401);
    EXPECT_EQ(backend().requestCount(kEchoPath), 2);
    EXPECT_EQ(backend().requestCount(kRefreshPath), 1);
}

TEST_F(ServiceTest, BothTokensEmptyFailOnceOnTheHostThreadAndSendNothing)
{
    // Built from the environment's parameters alone, so it has neither token and no means of
    // renewing.
    const auto session = std::make_shared<zcs::Session>(environment().parameters());
    TestService service;
    service.httpGet(session, echoRequest(), m_outcomes.onResponse(), m_outcomes.onError());
    EXPECT_EQ(m_outcomes.count(), 0u); // only inside a host update
    // Pumps for a fixed time instead of stopping at the first entry, so a second failure would be
    // counted too.
    pumpFor(std::chrono::milliseconds(100));

    ASSERT_EQ(m_outcomes.count(), 1u);
    const Outcomes::Entry failure = m_outcomes.entries()[0];
    EXPECT_TRUE(failure.isError);
    // This status is made locally: the backend's count below stays at 0, so no server sent it.
    EXPECT_EQ(failure.status, 500);
    EXPECT_EQ(failure.message, kEmptyTokens);
    EXPECT_TRUE(failure.onHostThread);
    EXPECT_EQ(backend().requestCount(kEchoPath), 0);
    EXPECT_EQ(logged("Failed to send http request: access and refresh tokens are empty.").size(), 1u);
}

// With only a refresh token left, the request still goes out. Its 200 answer is not handed over:
// the empty access token triggers a renewal and a resend, and the caller gets the second answer.
// Refreshes add up to two, the failed one made here and the successful one made by the service.
TEST_F(ServiceTest, AnAccessTokenEmptiedByAFailedRenewalIsRenewedAfterAnyAnswer)
{
    const auto session = restoredSession();
    backend::Fault broken;
    broken.status = 500;
    ASSERT_TRUE(backend().addFault(kRefreshPath, broken));
    // The failed renewal has taken effect when this returns, so the checks follow without pumping.
    // It empties the access token but keeps the refresh token, which the later renewal depends on.
    session->updateAccessToken();
    ASSERT_TRUE(session->getAccessToken().empty());
    ASSERT_FALSE(session->getRefreshToken().empty());
    EXPECT_TRUE(session->getCurrentAccessToken().isExpired());

    TestService service;
    service.httpGet(session, echoRequest(), m_outcomes.onResponse(), m_outcomes.onError());
    ASSERT_TRUE(pumpUntil([&] { return m_outcomes.count() == 1; }));
    EXPECT_EQ(m_outcomes.entries()[0].status, 200);
    EXPECT_EQ(backend().requestCount(kEchoPath), 2); // the first answer (200) still led to a renewal
    EXPECT_EQ(backend().requestCount(kRefreshPath), 2);
    EXPECT_FALSE(session->getAccessToken().empty());
    const util::JSON resent = util::JSON::parse(m_outcomes.entries()[0].body);
    // The token echoed in the body is the renewed one, which proves that the delivered answer
    // belongs to the resend.
    EXPECT_EQ(resent["headers"]["Zumel-Access-Token"].asString(), session->getAccessToken());
}

// When the renewal fails there is nothing to resend with, so the echo path is counted once. The
// caller receives the 401 of its own request, not the 410 that the refresh met.
TEST_F(ServiceTest, AFailedRenewalHandsTheCallerTheFirstAnswer)
{
    const auto session = restoredSession();
    backend::Fault unauthorised;
    unauthorised.status = 401;
    ASSERT_TRUE(backend().addFault(kEchoPath, unauthorised));
    backend::Fault gone;
    gone.status = 410;
    ASSERT_TRUE(backend().addFault(kRefreshPath, gone));
    TestService service;
    service.httpPut(session, echoRequest(), m_outcomes.onResponse(), m_outcomes.onError());
    ASSERT_TRUE(pumpUntil([&] { return m_outcomes.count() == 1; }));
    EXPECT_EQ(m_outcomes.entries()[0].status, 401);
    EXPECT_EQ(backend().requestCount(kEchoPath), 1);
}

// Two requests are refused and both need a new token, but they share one refresh. The echo count
// of 4 is two first sends plus two resends.
TEST_F(ServiceTest, ConcurrentRenewalsSendOneRefresh)
{
    const auto session = restoredSession();
    backend::Fault unauthorised;
    unauthorised.status = 401;
    // One refusal for each service's first send. The delayed refresh holds the resends back, so
    // they do not use these up.
    unauthorised.times = 2;
    ASSERT_TRUE(backend().addFault(kEchoPath, unauthorised));
    backend::Fault slow;
    slow.delayMs = 1000; // the second 401 arrives while the first renewal runs
    ASSERT_TRUE(backend().addFault(kRefreshPath, slow));
    // Each service has its own worker, so the second 401 can be handled while the renewal begun
    // for the first is still waiting.
    TestService first("First");
    TestService second("Second");
    first.httpGet(session, echoRequest(), m_outcomes.onResponse(), m_outcomes.onError());
    second.httpGet(session, echoRequest(), m_outcomes.onResponse(), m_outcomes.onError());
    ASSERT_TRUE(pumpUntil([&] { return m_outcomes.count() == 2; }));
    for (const Outcomes::Entry& entry : m_outcomes.entries())
        EXPECT_EQ(entry.status, 200);
    EXPECT_EQ(backend().requestCount(kRefreshPath), 1);
    EXPECT_EQ(backend().requestCount(kEchoPath), 4);
}

TEST_F(ServiceTest, AServiceDestroyedWithARequestInFlightRunsNoCallback)
{
    // The answer comes long enough after the request arrives for a loaded machine to
    // destroy the service first, and the wait afterwards outlasts it.
    const auto session = restoredSession();
    backend::Fault slow;
    slow.delayMs = 2000;
    ASSERT_TRUE(backend().addFault(kEchoPath, slow));
    auto service = std::make_unique<TestService>();
    service->httpGet(session, echoRequest(), m_outcomes.onResponse(), m_outcomes.onError());
    // Waits until the backend has counted the request, so the service is destroyed with it truly
    // in flight and not before it was sent.
    ASSERT_TRUE(pumpUntil([&] { return backend().requestCount(kEchoPath) == 1; }));
    // The outcomes live on in the fixture, so a callback that came late would be recorded and fail
    // the count instead of touching freed memory.
    service.reset();
    pumpFor(std::chrono::milliseconds(3000));
    EXPECT_EQ(m_outcomes.count(), 0u);
}

// The first delivery is held on the worker while the second waits behind it, and the service is
// destroyed in that state. Both completions must still be delivered, yet the functions they post
// during the shutdown must never run.
TEST_F(ServiceTest, ACompletionQueuedBeforeTheStopIsDeliveredButWhatItPostsNeverRuns)
{
    const auto session = restoredSession();
    auto service = std::make_unique<TestService>();
    // These three are atomic because the worker and the releasing thread touch them while the test
    // thread polls or later reads them.
    std::atomic<bool> release{false};
    std::atomic<int> delivered{0};
    std::atomic<bool> postedRan{false};
    // The callbacks need a plain pointer: unique_ptr::reset() clears its own pointer before it
    // runs the destructor, and they still run during that destructor.
    TestService* raw = service.get();
    const auto blockFirst = [&](const net::HttpResponse&) {
        // The increment returns the old value, so only the first delivery sees 0 and blocks; the
        // second sees 1 and goes straight to posting.
        if (delivered++ == 0) {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        raw->postCallback([&] { postedRan = true; });
    };
    service->httpGet(session, echoRequest(), blockFirst, nullptr);
    service->httpGet(session, echoRequest(), blockFirst, nullptr);
    // Both answers have arrived and the first is being delivered: the second waits in the
    // queue behind it. (Without the second wait a slow worker may not have begun.)
    ASSERT_TRUE(pumpUntil([&] { return raw->getTaskQueue().getRunningTaskCount() == 0; }));
    // A running task count of 0 says only that the transfers are done. This wait confirms that the
    // worker is inside the first callback.
    ASSERT_TRUE(pumpUntil([&] { return delivered == 1; }));
    // Another thread has to release the worker, because reset() blocks this one until the worker
    // stops. The 100 ms give the destructor time to disconnect the callbacks before the first
    // delivery posts.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release = true;
    });
    service.reset();
    releaser.join();
    EXPECT_EQ(delivered, 2);
    // Host updates are what would run a posted function, so pumping gives a leftover one its
    // chance.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(postedRan);
}

// Plain integers suffice here: posted functions run on this thread, inside hostUpdate() or a pump.
// A single update runs the immediate function, while the one delayed by 0.15 seconds needs further
// pumping.
TEST_F(ServiceTest, PostedFunctionsRunInHostUpdatesUntilDisconnected)
{
    TestService service;
    int immediate = 0;
    int delayed = 0;
    service.postCallback([&] { ++immediate; });
    service.postCallbackDelayed([&] { ++delayed; }, 0.15f);
    EXPECT_EQ(immediate, 0);
    zcs::core::hostUpdate();
    EXPECT_EQ(immediate, 1);
    EXPECT_EQ(delayed, 0);
    EXPECT_TRUE(pumpUntil([&] { return delayed == 1; }));
    service.postCallback([&] { ++immediate; });
    // The function posted just before is still waiting for an update; disconnecting drops it, so
    // immediate stays at 1.
    service.disconnectCallbacks();
    pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(immediate, 1);
}

// A method number above or below the valid ones is dropped silently: the caller gets neither a
// response nor an error.
TEST_F(ServiceTest, AMethodOutsideTheTableSendsNothing)
{
    const auto session = restoredSession();
    TestService service;
    service.invokeAsyncHttpMethod(4, session, echoRequest(), service.getTaskQueue(), m_outcomes.onResponse(),
                                  m_outcomes.onError(), false);
    service.invokeAsyncHttpMethod(-1, session, echoRequest(), service.getTaskQueue(), m_outcomes.onResponse(),
                                  m_outcomes.onError(), false);
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(m_outcomes.count(), 0u);
    EXPECT_EQ(backend().requestCount(kEchoPath), 0);
}

TEST_F(ServiceTest, AGoneSessionUsesAnIdAndSendsNothing)
{
    auto session = restoredSession();
    // Only a weak pointer is passed on, so the request does not keep its session alive and can
    // find it gone.
    const std::weak_ptr<zcs::IdentitySessionBase> weak = session;
    session.reset();
    TestService service;
    const int before = zcs::core::AsyncHttpClient::requestCounter;
    service.invokeAsyncHttpMethod(AsyncServiceBase::GET, weak, echoRequest(), service.getTaskQueue(),
                                  m_outcomes.onResponse(), m_outcomes.onError(), false);
    // An id is spent even though nothing is sent, so ids in the log may have gaps. No callback
    // tells the caller.
    EXPECT_EQ(zcs::core::AsyncHttpClient::requestCounter, before + 1);
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(m_outcomes.count(), 0u);
    EXPECT_EQ(backend().requestCount(kEchoPath), 0);
}

TEST_F(ServiceTest, PlainRequestsCarryNoIdentityAndSilentOnesStillLogTheirAnswer)
{
    TestService service("");
    zcs::Request request(backend().baseUrl() + "/echo/plain");
    // Masking goes by the parameter's name and affects only the log; the backend still receives
    // the real value, as the echoed query shows.
    request.addParameter({"refreshToken", "kept-out-of-logs"});
    const int id = zcs::core::AsyncHttpClient::requestCounter + 1;
    // The final true silences the request line. The answer's line is written all the same, and
    // both are checked below by id.
    service.httpGet(request, m_outcomes.onResponse(), m_outcomes.onError(), true);
    ASSERT_TRUE(pumpUntil([&] { return m_outcomes.count() == 1; }));
    service.httpHead(request, m_outcomes.onResponse(), m_outcomes.onError());
    ASSERT_TRUE(pumpUntil([&] { return m_outcomes.count() == 2; }));
    const util::JSON echo = util::JSON::parse(m_outcomes.entries()[0].body);
    EXPECT_FALSE(echo["headers"].hasKey("Zumel-Access-Token"));
    EXPECT_EQ(echo["query"].asString(), "refreshToken=kept-out-of-logs");
    EXPECT_EQ(m_outcomes.entries()[1].status, 200);

    EXPECT_TRUE(logged("Request (ID: " + std::to_string(id) + ")").empty());
    EXPECT_EQ(logged("HTTP Response (request ID: " + std::to_string(id) + "): 200").size(), 1u);
    EXPECT_EQ(logged("Request (ID: " + std::to_string(id + 1) + "): HEAD " + backend().baseUrl() +
                     "/echo/plain?refreshToken=**** Data:")
                  .size(),
              1u);
    EXPECT_TRUE(logged("Request (ID: " + std::to_string(id + 1) + "): HEAD").size() == 1 &&
                logged("Request (ID: " + std::to_string(id + 1) + "): HEAD")[0].find("kept-out-of-logs") ==
                    std::string::npos);
    // A service without a name keeps the thread's own name and logs without a tag.
    EXPECT_NE(m_outcomes.entries()[0].threadName, "");
    // Without a matching record this loop would check nothing, but the response line for this id
    // has already been found above.
    for (const auto& record : recordsSinceStart()) {
        if (record.message.find("(request ID: " + std::to_string(id) + ")") != std::string::npos) {
            EXPECT_EQ(record.tag, "");
        }
    }
}

TEST_F(ServiceTest, RequestLinesHideBinaryPayloadsAndSecretsAndCutLongBodies)
{
    TestService service;
    // The explicit length of 4 keeps the trailing zero byte, at which a plain C string would end.
    const std::string compressed("\x1f\x8b\x08\x00", 4);
    zcs::Request binary(backend().baseUrl() + "/echo/binary");
    const zcs::ProtoBufBody proto(compressed);
    binary.setBody(zcs::CompressGzip(proto));
    // Ids are handed out in sending order, so the binary request takes this one and the secret one
    // the next, whichever answer comes first.
    const int id = zcs::core::AsyncHttpClient::requestCounter + 1;
    service.httpPost(binary, m_outcomes.onResponse(), m_outcomes.onError());

    util::JSON secretBody(util::JSON::Object);
    secretBody["refreshToken"] = util::JSON("the-refresh-token");
    // 3000 characters push the body far past the cut, while the masked token has to sit in the
    // part that is kept.
    secretBody["zpadding"] = util::JSON(std::string(3000, 'x'));
    zcs::Request secret(backend().baseUrl() + "/echo/secret");
    secret.setBody(zcs::JsonBody(secretBody));
    service.httpPost(secret, m_outcomes.onResponse(), m_outcomes.onError());
    ASSERT_TRUE(pumpUntil([&] { return m_outcomes.count() == 2; }));

    EXPECT_EQ(logged("Request (ID: " + std::to_string(id) + "): POST " + backend().baseUrl() +
                     "/echo/binary Data:**** Binary payload ****")
                  .size(),
              1u);
    const std::vector<std::string> lines = logged("Request (ID: " + std::to_string(id + 1) + "): POST");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"refreshToken\":\"****\""), std::string::npos) << lines[0];
    // The padding alone would exceed this limit, so a shorter line proves the cut; the closing
    // "bytes)" checked next belongs to the note left in its place.
    EXPECT_LT(lines[0].size(), 1200u);
    EXPECT_NE(lines[0].find("bytes)"), std::string::npos);
    EXPECT_EQ(lines[0].find("the-refresh-token"), std::string::npos);
}

// A dropped connection gives no HTTP answer, so the error callback is used. Unlike the empty-token
// failure, it runs on the worker.
TEST_F(ServiceTest, ATransferFailureReachesTheErrorCallbackOnTheWorker)
{
    backend::Fault drop;
    drop.drop = true;
    ASSERT_TRUE(backend().addFault("/echo/drop", drop));
    TestService service;
    const int id = zcs::core::AsyncHttpClient::requestCounter + 1;
    service.httpGet(zcs::Request(backend().baseUrl() + "/echo/drop"), m_outcomes.onResponse(), m_outcomes.onError());
    ASSERT_TRUE(pumpUntil([&] { return m_outcomes.count() == 1; }));
    const Outcomes::Entry failure = m_outcomes.entries()[0];
    EXPECT_TRUE(failure.isError);
    EXPECT_FALSE(failure.onHostThread);
    EXPECT_EQ(logged("HTTP Error (request ID: " + std::to_string(id) + ")").size(), 1u);

    // Without an error callback the failure is logged and nothing else happens.
    ASSERT_TRUE(backend().addFault("/echo/drop", drop));
    service.httpGet(zcs::Request(backend().baseUrl() + "/echo/drop"), m_outcomes.onResponse(), nullptr);
    // With no error callback the log line is the only sign that the transfer has ended, so the
    // wait watches for that.
    ASSERT_TRUE(pumpUntil([&] { return logged("HTTP Error (request ID: " + std::to_string(id + 1) + ")").size() == 1; }));
    // Still the one entry from the first request; the second failure must not fall through to the
    // response callback.
    EXPECT_EQ(m_outcomes.count(), 1u);
}

} // namespace
