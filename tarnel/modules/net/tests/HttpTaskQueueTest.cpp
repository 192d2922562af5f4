/*
 * Sends real requests to a loopback server and checks what a task queue delivers. A test builds a
 * request, has m_deliveries watch it under a label, submits it and waits until a given number of
 * entries has arrived. Watching comes before submit, so a fast reply cannot be missed. Entries are
 * kept in order of arrival, so tests with several requests under way either check that order or go
 * by label. Later tests call stop and run themselves, or count sessions and running tasks, to
 * check how queues and sessions end.
 */
#include "tarnel/modules/net/ApplicationNotifications.h"
#include "tarnel/modules/net/UrlError.h"
#include "tarnel/modules/net/tests/HttpTestSupport.h"
#include "testsupport/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

using net::AsyncHttpRequest;

namespace {

const std::string kBigBody = [] {
    std::string body;
    // Writes "0,1,2," and so on until the text has at least 262144 bytes. The numbers keep
    // changing, so a lost, doubled or swapped piece shows up in a comparison.
    for (int i = 0; body.size() < 1 << 18; ++i)
        body += std::to_string(i) + ",";
    return body;
}();

// Gives each test a fresh server and an empty list of deliveries. The queues are locals of the
// tests, so they end before the server and the list they report to.
class HttpTaskQueueTest : public testing::Test {
protected:
    void SetUp() override
    {
        httplib::Server& routes = m_server.server();
        routes.Get("/hello", [](const httplib::Request&, httplib::Response& _response) {
            _response.set_header("X-Test", "yes");
            _response.set_content("hello", "text/plain");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& _response) {
            _response.status = 404;
            _response.set_content("nothing here", "text/plain");
        });
        routes.Get("/failing", [](const httplib::Request&, httplib::Response& _response) {
            _response.status = 500;
            _response.set_content("broken", "text/plain");
        });
        routes.Get("/delay", [this](const httplib::Request& _request, httplib::Response& _response) {
            // Waits through the server, not with a plain sleep. The reply repeats the delay, so a
            // test can tell which request it answers.
            m_server.holdUntilStopped(std::chrono::milliseconds(std::stoi(_request.get_param_value("ms"))));
            _response.set_content(_request.get_param_value("ms"), "text/plain");
        });
        routes.Get("/redirect", [](const httplib::Request&, httplib::Response& _response) {
            // The target is on this same plain HTTP server, which is what makes the redirect one
            // that the client refuses.
            _response.set_redirect("/hello");
        });
        routes.Get("/cookies", [](const httplib::Request&, httplib::Response& _response) {
            // Three cases: a cookie without an expiry, one with a date far ahead, and one whose
            // path matches none of the routes here.
            _response.set_header("Set-Cookie", "session=abc; Path=/");
            _response.set_header("Set-Cookie", "kept=1; Path=/; Expires=Wed, 01 Jan 2059 00:00:00 GMT");
            _response.set_header("Set-Cookie", "other=2; Path=/elsewhere");
        });
        routes.Get("/sent-cookies", [](const httplib::Request& _request, httplib::Response& _response) {
            _response.set_content(_request.get_header_value("Cookie"), "text/plain");
        });
        routes.Get("/big", [](const httplib::Request&, httplib::Response& _response) {
            _response.set_content(kBigBody, "application/octet-stream");
        });
        routes.Post("/echo", [](const httplib::Request& _request, httplib::Response& _response) {
            // Header value and body in one text, so a single comparison covers both.
            _response.set_content(_request.get_header_value("X-Sent") + "|" + _request.body, "text/plain");
        });
        auto method = [](const httplib::Request& _request, httplib::Response& _response) {
            // A HEAD reply has no body to name the verb in, so the header names it as well. The
            // server answers HEAD through the GET route.
            _response.set_header("X-Method", _request.method);
            _response.set_content(_request.method + "|" + _request.body, "text/plain");
        };
        routes.Put("/method", method);
        routes.Delete("/method", method);
        routes.Get("/method", method);
        // The routes are in place before the server starts. A failed start ends SetUp fatally, and
        // the test body does not run.
        ASSERT_TRUE(m_server.start());
    }

    std::string url(const std::string& _path) const { return m_server.url(_path); }

    testsupport::LoopbackServer m_server;
    Deliveries m_deliveries;
};

} // namespace

// Only a failed transfer counts as an error; a 404 or 500 is a complete reply and goes to the
// response callback.
TEST_F(HttpTaskQueueTest, ErrorStatusesArriveAsResponsesWithTheirBodies)
{
    RunningQueue running;
    const struct {
        const char* path;
        int status;
        const char* body;
    } cases[] = {{"/hello", 200, "hello"}, {"/missing", 404, "nothing here"}, {"/failing", 500, "broken"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        AsyncHttpRequest request = AsyncHttpRequest::get(url(cases[i].path), kPatientTimeout);
        m_deliveries.watch(request, cases[i].path);
        request.submit(running.queue);
        // Deliveries add up over the cases, so case i waits for i + 1 entries and reads entry i.
        // The size check comes before the indexing, in case the wait ended short.
        const auto entries = m_deliveries.waitFor(i + 1);
        ASSERT_EQ(entries.size(), i + 1);
        const Deliveries::Entry& entry = entries[i];
        ASSERT_FALSE(entry.isError) << cases[i].path;
        EXPECT_EQ(entry.response.statusCode, cases[i].status);
        EXPECT_EQ(entry.response.body, cases[i].body);
        EXPECT_EQ(entry.response.url, url(cases[i].path));
    }
}

TEST_F(HttpTaskQueueTest, ResponseCarriesHeaderLinesAndARedirectToHttpIsNotFollowed)
{
    RunningQueue running;
    AsyncHttpRequest request = AsyncHttpRequest::get(url("/hello"), kPatientTimeout);
    m_deliveries.watch(request, "hello");
    request.submit(running.queue);
    AsyncHttpRequest redirected = AsyncHttpRequest::get(url("/redirect"), kPatientTimeout);
    m_deliveries.watch(redirected, "redirect");
    redirected.submit(running.queue);
    const auto entries = m_deliveries.waitFor(2);
    ASSERT_EQ(entries.size(), 2u);
    // Both requests are under way together and may finish in either order, so the label decides
    // what to expect.
    for (const Deliveries::Entry& entry : entries) {
        if (entry.label == "redirect") {
            ASSERT_TRUE(entry.isError);
            EXPECT_EQ(entry.error.code, net::UrlError::UnsupportedUrl) << entry.error.message;
            continue;
        }
        ASSERT_FALSE(entry.isError) << entry.error.message;
        const net::HttpResponse& response = entry.response;
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.body, "hello");
        // Header lines are delivered as name, colon, one space and value.
        EXPECT_NE(std::find(response.headers.begin(), response.headers.end(), "X-Test: yes"), response.headers.end());
    }
}

TEST_F(HttpTaskQueueTest, ABodyOverTheLimitFailsTheRequestNamingTheLimit)
{
    RunningQueue running;
    const struct {
        std::size_t limit;
        bool fits;
    } cases[] = {{kBigBody.size(), true}, {kBigBody.size() - 1, false}, {1000, false}};
    // The limit is inclusive: a body of exactly that size passes and one byte more fails. The
    // limit of 1000 is passed long before the body ends.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        AsyncHttpRequest request = AsyncHttpRequest::get(url("/big"), kPatientTimeout);
        request.setBodyLimit(cases[i].limit);
        // The label is the limit in digits, and the check on the error message below uses it
        // again.
        m_deliveries.watch(request, std::to_string(cases[i].limit));
        request.submit(running.queue);
        const auto entries = m_deliveries.waitFor(i + 1);
        ASSERT_EQ(entries.size(), i + 1);
        const Deliveries::Entry& entry = entries[i];
        SCOPED_TRACE(entry.label);
        if (cases[i].fits) {
            ASSERT_FALSE(entry.isError) << entry.error.message;
            EXPECT_EQ(entry.response.body, kBigBody);
            continue;
        }
        ASSERT_TRUE(entry.isError);
        EXPECT_EQ(entry.error.code, net::UrlError::DataLengthExceedsMaximum);
        EXPECT_NE(entry.error.message.find("limit of " + entry.label + " bytes"), std::string::npos)
            << entry.error.message;
    }
}

TEST_F(HttpTaskQueueTest, PostSendsBodyAndHeaderFields)
{
    RunningQueue running;
    AsyncHttpRequest request = AsyncHttpRequest::post(url("/echo"), kPatientTimeout);
    // No space after the colon, since it would become part of the value.
    request.addHeaderLine("X-Sent:value");
    const std::string body(3000, 'b');
    request.appendBody(body.data(), body.size());
    m_deliveries.watch(request, "post");
    request.submit(running.queue);
    const auto entries = m_deliveries.waitFor(1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].response.body, "value|" + body);
}

// Runs the requests one after another, so entry i belongs to case i and the HEAD reply is entry 2.
TEST_F(HttpTaskQueueTest, EachMethodSendsItsVerbAndBody)
{
    RunningQueue running;
    struct {
        AsyncHttpRequest request;
        const char* body;
        const char* expected;
    } cases[] = {
        {AsyncHttpRequest::put(url("/method"), kPatientTimeout), "data", "PUT|data"},
        {AsyncHttpRequest::del(url("/method"), kPatientTimeout), "", "DELETE|"},
        {AsyncHttpRequest::head(url("/method"), kPatientTimeout), "", ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        AsyncHttpRequest& request = cases[i].request;
        request.appendBody(cases[i].body, std::strlen(cases[i].body));
        m_deliveries.watch(request, cases[i].expected);
        request.submit(running.queue);
        const auto entries = m_deliveries.waitFor(i + 1);
        ASSERT_EQ(entries.size(), i + 1);
        ASSERT_FALSE(entries[i].isError) << entries[i].error.message;
        EXPECT_EQ(entries[i].response.statusCode, 200);
        EXPECT_EQ(entries[i].response.body, cases[i].expected);
    }
    // HEAD has the head of a GET reply and no body.
    const auto entries = m_deliveries.entries();
    EXPECT_NE(std::find(entries[2].response.headers.begin(), entries[2].response.headers.end(), "X-Method: HEAD"),
              entries[2].response.headers.end());
}

TEST_F(HttpTaskQueueTest, CookiesAreStoredSentAndListedForTheUrl)
{
    RunningQueue running;
    AsyncHttpRequest setting = AsyncHttpRequest::get(url("/cookies"), kPatientTimeout);
    m_deliveries.watch(setting, "set");
    setting.submit(running.queue);
    // Waits for the first reply before the second request is built, so the cookies are stored by
    // the time it is sent.
    auto entries = m_deliveries.waitFor(1);
    ASSERT_EQ(entries.size(), 1u);
    std::vector<std::string> cookies = entries[0].response.cookies;
    // Sorted, so the order in which the storage lists them does not matter. The tab in the empty
    // expiry field sorts before a digit, which puts the session cookie first.
    std::sort(cookies.begin(), cookies.end());
    // Tab-separated fields as in a Netscape cookie file; the fifth is the expiry. It is empty for
    // a session cookie, and 2808604800 is 1 January 2059 in Unix seconds. The cookie for
    // /elsewhere is not listed, as its path does not match.
    EXPECT_EQ(cookies, (std::vector<std::string>{"127.0.0.1\tTRUE\t/\tFALSE\t\tsession\tabc",
                                                 "127.0.0.1\tTRUE\t/\tFALSE\t2808604800\tkept\t1"}));

    AsyncHttpRequest sending = AsyncHttpRequest::get(url("/sent-cookies"), kPatientTimeout);
    m_deliveries.watch(sending, "send");
    sending.submit(running.queue);
    entries = m_deliveries.waitFor(2);
    ASSERT_EQ(entries.size(), 2u);
    // Searches instead of comparing the whole text, because other stored cookies may be sent
    // along.
    EXPECT_NE(entries[1].response.body.find("session=abc"), std::string::npos);
    EXPECT_EQ(entries[1].response.body.find("other=2"), std::string::npos);
}

TEST_F(HttpTaskQueueTest, TransferFailuresReachTheErrorCallback)
{
    RunningQueue running;
    // The reply would take 5000 ms but the request allows 300 without progress, so the time-out
    // comes first.
    AsyncHttpRequest slow = AsyncHttpRequest::get(url("/delay?ms=5000"), 300);
    m_deliveries.watch(slow, "slow");
    slow.submit(running.queue);
    // Starting and stopping a second server yields a port that was just free, so the connection is
    // refused.
    testsupport::LoopbackServer closed;
    ASSERT_TRUE(closed.start());
    const std::string closedUrl = closed.url("/");
    closed.stop();
    AsyncHttpRequest refused = AsyncHttpRequest::get(closedUrl, kPatientTimeout);
    m_deliveries.watch(refused, "refused");
    refused.submit(running.queue);
    AsyncHttpRequest bad = AsyncHttpRequest::get("ftp://127.0.0.1/", kPatientTimeout);
    m_deliveries.watch(bad, "bad");
    bad.submit(running.queue);

    auto entries = m_deliveries.waitFor(3);
    ASSERT_EQ(entries.size(), 3u);
    // The three failures may arrive in any order. Sorted by label they are bad, refused and slow,
    // which the indices below rely on.
    std::sort(entries.begin(), entries.end(), [](const auto& _a, const auto& _b) { return _a.label < _b.label; });
    for (const auto& entry : entries) {
        EXPECT_TRUE(entry.isError) << entry.label;
        EXPECT_FALSE(entry.error.message.empty()) << entry.label;
    }
    EXPECT_EQ(entries[0].error.code, net::UrlError::UnsupportedUrl);
    EXPECT_EQ(entries[1].error.code, net::UrlError::CannotConnectToHost);
    EXPECT_EQ(entries[2].error.code, net::UrlError::TimedOut);
}

TEST_F(HttpTaskQueueTest, DeliversInCompletionOrder)
{
    RunningQueue running;
    // Submitted slowest first, so delivery in order of submission would fail the test. The
    // transfers must overlap: the reply after 300 ms has to overtake the one after 600.
    for (const char* ms : {"600", "300", "0"}) {
        AsyncHttpRequest request = AsyncHttpRequest::get(url("/delay?ms=") + ms, kPatientTimeout);
        m_deliveries.watch(request, ms);
        request.submit(running.queue);
    }
    const auto entries = m_deliveries.waitFor(3);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].label, "0");
    EXPECT_EQ(entries[1].label, "300");
    EXPECT_EQ(entries[2].label, "600");
}

TEST_F(HttpTaskQueueTest, HeadThenDataCallbacksTakeTheReplyInOrder)
{
    RunningQueue running;
    // Written on the transfer thread, read after delivery.
    std::string received;
    int headStatus = 0;
    std::size_t receivedBeforeHead = 0;
    std::mutex receivedMutex;
    AsyncHttpRequest request = AsyncHttpRequest::get(url("/big"), kPatientTimeout);
    request.setHeadCallback([&](const net::HttpResponse& _response) {
        std::lock_guard lock(receivedMutex);
        headStatus = _response.statusCode;
        // The added 1 tells two cases apart: 1 means the head came before any data, while 0 means
        // the head callback never ran.
        receivedBeforeHead = received.size() + 1;
    });
    request.setDataCallback([&](const char* _bytes, std::size_t _length) {
        std::lock_guard lock(receivedMutex);
        received.append(_bytes, _length);
    });
    m_deliveries.watch(request, "big");
    request.submit(running.queue);
    const auto entries = m_deliveries.waitFor(1);
    ASSERT_EQ(entries.size(), 1u);
    // The data callback took the bytes, so the delivered response holds none.
    EXPECT_TRUE(entries[0].response.body.empty());
    std::lock_guard lock(receivedMutex);
    EXPECT_EQ(headStatus, 200);
    EXPECT_EQ(receivedBeforeHead, 1u);
    // A plain comparison, so that a failure does not print both large texts.
    EXPECT_TRUE(received == kBigBody);
}

TEST_F(HttpTaskQueueTest, SessionsAreSharedByTimeout)
{
    RunningQueue running;
    // The two requests with 30000 share a session and the one with 120000 needs its own, which
    // makes two.
    for (int64_t timeout : {30000, 30000, 120000}) {
        AsyncHttpRequest request = AsyncHttpRequest::get(url("/hello"), timeout);
        m_deliveries.watch(request, "hello");
        request.submit(running.queue);
    }
    EXPECT_EQ(running.queue.getSessionCount(), 2u);
    EXPECT_EQ(m_deliveries.waitFor(3).size(), 3u);
}

TEST_F(HttpTaskQueueTest, ResignActiveDropsOnlyIdleSessions)
{
    RunningQueue running;
    AsyncHttpRequest quick = AsyncHttpRequest::get(url("/hello"), 30000);
    m_deliveries.watch(quick, "quick");
    quick.submit(running.queue);
    // Once this reply is delivered, the session for 30000 has nothing left to do and is the one to
    // be dropped.
    ASSERT_EQ(m_deliveries.waitFor(1).size(), 1u);
    AsyncHttpRequest slow = AsyncHttpRequest::get(url("/delay?ms=400"), 120000);
    m_deliveries.watch(slow, "slow");
    slow.submit(running.queue);
    // The slow request must count as running before the notification, or its session could be
    // taken for idle.
    ASSERT_TRUE(eventually([&] { return running.queue.getRunningTaskCount() == 1; }));

    net::ApplicationNotifications::postWillResignActive();
    // Checked without waiting: the idle session has to be gone when the notification call returns.
    EXPECT_EQ(running.queue.getSessionCount(), 1u);
    const auto entries = m_deliveries.waitFor(2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[1].isError);
    EXPECT_EQ(entries[1].response.body, "400");

    // A later request with the dropped time-out gets a new session.
    AsyncHttpRequest again = AsyncHttpRequest::get(url("/hello"), 30000);
    m_deliveries.watch(again, "again");
    again.submit(running.queue);
    EXPECT_EQ(m_deliveries.waitFor(3).size(), 3u);
}

TEST_F(HttpTaskQueueTest, StopDeliversWhatWasQueuedAndDropsLaterCompletions)
{
    // A bare queue that nobody runs yet, so completions stay in it until this test calls run.
    net::HttpTaskQueue queue;
    AsyncHttpRequest early = AsyncHttpRequest::get(url("/hello"), kPatientTimeout);
    m_deliveries.watch(early, "early");
    early.submit(queue);
    // A count of 0 means the early completion is already queued, so stop comes after it. The late
    // reply takes another 200 ms and comes after stop.
    ASSERT_TRUE(eventually([&] { return queue.getRunningTaskCount() == 0; }));
    AsyncHttpRequest late = AsyncHttpRequest::get(url("/delay?ms=200"), kPatientTimeout);
    m_deliveries.watch(late, "late");
    late.submit(queue);

    queue.stop();
    // On a stopped queue run delivers what is left and returns; otherwise this call would block
    // the test.
    queue.run();
    ASSERT_EQ(m_deliveries.entries().size(), 1u);
    EXPECT_EQ(m_deliveries.entries()[0].label, "early");

    // Waits until the late transfer has ended too, then runs again to show that its completion was
    // not kept.
    ASSERT_TRUE(eventually([&] { return queue.getRunningTaskCount() == 0; }));
    queue.run();
    EXPECT_EQ(m_deliveries.entries().size(), 1u);
}

TEST_F(HttpTaskQueueTest, DestroyingCancelsRunningTransfersWithoutCallbacks)
{
    {
        net::HttpTaskQueue queue;
        // Neither the reply after 5000 ms nor the time-out of 10000 is due yet when the scope
        // ends, so the queue is destroyed with a transfer still running.
        AsyncHttpRequest request = AsyncHttpRequest::get(url("/delay?ms=5000"), 10000);
        m_deliveries.watch(request, "cancelled");
        request.submit(queue);
        ASSERT_TRUE(eventually([&] { return queue.getRunningTaskCount() == 1; }));
        queue.stop();
    }
    // Stopped before the check, so the server can send no late reply that might still add an
    // entry.
    m_server.stop();
    EXPECT_TRUE(m_deliveries.entries().empty());
}

TEST_F(HttpTaskQueueTest, CallbacksMayStartRequestsAndEndOtherQueues)
{
    // One answer starts a request on another queue whose answer ends the first
    // queue: no lock of a delivered task may be held around either callback, or
    // this chain closes a lock-order cycle with the transfer threads.
    auto first = std::make_unique<RunningQueue>();
    RunningQueue second;
    std::atomic<bool> firstEnded{false};
    AsyncHttpRequest request = AsyncHttpRequest::get(url("/hello"), kPatientTimeout);
    request.setResponseCallback([&](const net::HttpResponse&) {
        AsyncHttpRequest next = AsyncHttpRequest::get(url("/hello"), kPatientTimeout);
        next.setResponseCallback([&](const net::HttpResponse&) {
            // Runs in a callback of the second queue, so the first one is not ended from within
            // its own delivery.
            first.reset();
            firstEnded = true;
        });
        next.submit(second.queue);
    });
    request.submit(first->queue);
    // The flag is set after the reset has returned, so a deadlock while ending the first queue
    // shows up here as a failed wait.
    EXPECT_TRUE(eventually([&] { return firstEnded.load(); }));
}
