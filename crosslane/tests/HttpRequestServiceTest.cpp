/*
 * Tests the HTTP service against a loopback server with real transfers. Send returns a handle at
 * once; the transfer starts and its result is delivered while the test calls update, and
 * Deliveries records what each delegate received. A gate inside one server route holds requests
 * open, so tests can fix how many run at the same moment. Server, gate and hit counters are shared
 * by all the tests: the gate is closed and its count cleared before each one, while hit counters
 * are compared with an earlier reading.
 */
#include "crosslane/HttpRequestService.h"

#include "crosslane/IHttpRequest.h"
#include "engine/IO/tests/TempFolders.h"
#include "testsupport/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kelvane::Crosslane_Legacy {
namespace {

using Request = HttpRequestService::Request;
using Response = HttpRequestService::Response;
using Clock = std::chrono::steady_clock;

// How long a wait for the server or the transfers may take: a loaded machine
// running the sanitizers never needs this long, and a passing test never waits it.
constexpr std::chrono::seconds kPatientWait(60);

// Requests to /hold wait here until the test opens the gate.
class Gate {
public:
    // Counts the request before blocking, so a test can tell that it reached the server while it
    // is still unanswered. With the gate open the request is counted and passes straight through.
    void Arrive()
    {
        std::unique_lock lock(m_mutex);
        ++m_arrivals;
        m_changed.notify_all();
        // The wait releases the mutex, which lets other requests arrive and the test open the
        // gate. The condition is tested again after every wake-up, since a new arrival also
        // notifies.
        m_changed.wait(lock, [&] { return m_open; });
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Starts a new count along with closing. Nobody has to be woken, because closing lets no
    // waiting thread continue.
    void Close()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
        m_arrivals = 0;
    }
    int Arrivals()
    {
        std::lock_guard lock(m_mutex);
        return m_arrivals;
    }
    // False when the time runs out first. It accepts more arrivals than asked for, so a test for
    // an upper limit has to look at Arrivals as well.
    bool WaitForArrivals(int _count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kPatientWait, [&] { return m_arrivals >= _count; });
    }

private:
    // Guards both the count and the open flag, which the server's worker threads and the test
    // thread share.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrivals = 0;
    bool m_open = true;
};

// What the completion delegates received, in delivery order.
class Deliveries {
public:
    struct Entry {
        IHttpRequest* handle;
        std::int32_t state;
        std::int32_t statusCode;
        bool hasBody;
        // A copy, so the entry stays valid after the callback. It is also empty when there was no
        // body, which is why hasBody is kept separately.
        std::string body;
        std::string eTag;
    };

    // The delegate points to this object, so it must outlive the service. As a member of the
    // fixture it does: services are locals of the test bodies.
    HttpRequestService::CompletionDelegate Delegate() { return {this, &Deliveries::OnFinished}; }
    void OnFinished(IHttpRequest* _handle, const Response& _response)
    {
        m_entries.push_back({_handle, _response.state, _response.statusCode, _response.body != nullptr,
                             _response.body ? *_response.body : std::string(), _response.eTag});
    }
    // Null when nothing was delivered for the handle. The pointer leads into the vector and must
    // not be kept across a further delivery, which may move the entries.
    const Entry* Find(IHttpRequest* _handle) const
    {
        for (const Entry& entry : m_entries) {
            if (entry.handle == _handle)
                return &entry;
        }
        return nullptr;
    }

    std::vector<Entry> m_entries;
};

// One loopback server for the whole program.
class HttpRequestServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The routes are all registered before the server starts at the end, so no request can
        // meet a half-filled table.
        s_server = std::make_unique<testsupport::LoopbackServer>();
        httplib::Server& server = s_server->server();
        // More workers than requests held at once.
        server.new_task_queue = [] { return new httplib::ThreadPool(40); };
        server.Get("/tagged", [](const httplib::Request&, httplib::Response& _response) {
            _response.set_header("ETag", "\"v1\"");
            _response.set_content("hello", "text/plain");
        });
        server.Get("/plain", [](const httplib::Request&, httplib::Response& _response) {
            // Lets a test show that a request never left the service, not merely that no answer
            // was delivered.
            ++s_plainHits;
            _response.set_content("plain", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& _response) {
            _response.status = 404;
            _response.set_content("no such page", "text/html");
        });
        // The path gives the size of the reply: /bytes/1001 answers with 1001 characters. The
        // pattern admits digits only, so stoul has a number to read.
        server.Get("/bytes/(\\d+)", [](const httplib::Request& _request, httplib::Response& _response) {
            _response.set_content(std::string(std::stoul(_request.matches[1]), 'x'), "application/octet-stream");
        });
        // Answers with the request as the server saw it: the method, six chosen headers in this
        // fixed order, then the body. A header that was not sent shows as an empty value.
        const auto echo = [](const httplib::Request& _request, httplib::Response& _response) {
            ++s_echoHits;
            std::string text = _request.method + "\n";
            for (const char* name : {"Content-Type", "Accept", "Cache-Control", "Pragma", "Connection", "User-Agent"})
                text += std::string(name) + ": " + _request.get_header_value(name) + "\n";
            _response.set_content(text + _request.body, "text/plain");
        };
        server.Get("/echo", echo);
        server.Post("/echo", echo);
        server.Get("/hold", [](const httplib::Request&, httplib::Response& _response) {
            s_gate.Arrive();
            _response.set_content("held", "text/plain");
        });
        server.Get("/silent", [](const httplib::Request&, httplib::Response& _response) {
            // Far longer than the one-second timeout of the test that uses it, yet it ends early
            // when the server stops, so that shutting down need not wait the full time.
            s_server->holdUntilStopped(std::chrono::seconds(20));
            _response.set_content("late", "text/plain");
        });
        ASSERT_TRUE(s_server->start());
    }

    static void TearDownTestSuite()
    {
        // Comes first, so that no worker is still blocked in the gate when the server is
        // destroyed.
        s_gate.Open();
        s_server.reset();
    }

    void SetUp() override { s_gate.Close(); }
    // Frees handlers that a test left waiting, also when an assertion ended it early.
    void TearDown() override { s_gate.Open(); }

    static Request At(const std::string& _url)
    {
        Request request;
        request.url = _url;
        return request;
    }
    // The port is known only to the running server, so every local address is built through it.
    static Request Get(const std::string& _path) { return At(s_server->url(_path)); }

    // Runs frames until the condition holds, at most kPatientWait (also for a
    // resolver that answers slowly where there is no network).
    static bool FramesUntil(HttpRequestService& _service, const std::function<bool()>& _condition)
    {
        const auto deadline = Clock::now() + kPatientWait;
        // Tested before the first update, so a condition that already holds runs no frame. On a
        // timeout the answer is false, and the callers' ASSERT_TRUE ends the test.
        while (!_condition()) {
            if (Clock::now() > deadline)
                return false;
            // Delegates are called from inside update on this thread, so conditions can read the
            // deliveries without a lock.
            _service.update(16.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Constructed with the fixture, hence before any service a test makes; the folder test relies
    // on a file being in place by then.
    Engine::Testing::TempFolders m_folders;
    Deliveries m_deliveries;

    static std::unique_ptr<testsupport::LoopbackServer> s_server;
    static Gate s_gate;
    static std::atomic<int> s_plainHits;
    static std::atomic<int> s_echoHits;
};

std::unique_ptr<testsupport::LoopbackServer> HttpRequestServiceTest::s_server;
Gate HttpRequestServiceTest::s_gate;
std::atomic<int> HttpRequestServiceTest::s_plainHits;
std::atomic<int> HttpRequestServiceTest::s_echoHits;

TEST_F(HttpRequestServiceTest, DeliversStatusBodyAndETagWhateverTheHttpStatus)
{
    HttpRequestService service(20);
    struct Case {
        const char* path;
        std::int32_t statusCode;
        const char* body;
        const char* eTag;
    };
    const Case cases[] = {
        {"/tagged", 200, "hello", "\"v1\""},
        {"/plain", 200, "plain", ""},
        {"/missing", 404, "no such page", ""},
    };
    // Transfers run side by side and may finish in any order, so each result is looked up by the
    // handle Send returned. The handles are only compared here, not followed.
    std::vector<IHttpRequest*> handles;
    for (const Case& c : cases)
        handles.push_back(service.Send(Get(c.path), m_deliveries.Delegate()));
    ASSERT_TRUE(FramesUntil(service, [&] { return m_deliveries.m_entries.size() == std::size(cases); }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Deliveries::Entry* entry = m_deliveries.Find(handles[i]);
        ASSERT_NE(entry, nullptr) << cases[i].path;
        // A 404 counts as completed too: state tells how the transfer went, statusCode what the
        // server answered.
        EXPECT_EQ(entry->state, IHttpRequest::eCompleted) << cases[i].path;
        EXPECT_EQ(entry->statusCode, cases[i].statusCode) << cases[i].path;
        EXPECT_TRUE(entry->hasBody) << cases[i].path;
        EXPECT_EQ(entry->body, cases[i].body) << cases[i].path;
        EXPECT_EQ(entry->eTag, cases[i].eTag) << cases[i].path;
    }
}

TEST_F(HttpRequestServiceTest, SendsTheFixedHeadersAndThePostBody)
{
    HttpRequestService service(20);
    Request post = Get("/echo");
    // 1 makes it a POST; the other request keeps the default, which arrives as a GET.
    post.method = 1;
    post.body = "{\"a\":1}";
    Request get = Get("/echo");
    // The content type also becomes the Accept header, for a GET as well. The POST leaves it unset
    // and shows the default, application/json.
    get.contentType = "text/plain";
    IHttpRequest* posted = service.Send(post, m_deliveries.Delegate());
    IHttpRequest* got = service.Send(get, m_deliveries.Delegate());
    ASSERT_TRUE(FramesUntil(service, [&] { return m_deliveries.m_entries.size() == 2; }));
    // The order of the header lines comes from the echo route, not from the order in which they
    // were sent.
    EXPECT_EQ(m_deliveries.Find(posted)->body, "POST\n"
                                               "Content-Type: application/json\n"
                                               "Accept: application/json\n"
                                               "Cache-Control: no-cache\n"
                                               "Pragma: no-cache\n"
                                               "Connection: close\n"
                                               "User-Agent: Plinthar/0.1\n"
                                               "{\"a\":1}");
    EXPECT_EQ(m_deliveries.Find(got)->body, "GET\n"
                                            "Content-Type: text/plain\n"
                                            "Accept: text/plain\n"
                                            "Cache-Control: no-cache\n"
                                            "Pragma: no-cache\n"
                                            "Connection: close\n"
                                            "User-Agent: Plinthar/0.1\n");
}

TEST_F(HttpRequestServiceTest, FailuresAndRefusalsAreDeliveredWithTheirStateAndNoBody)
{
    HttpRequestService service(20);
    Request injected = Get("/echo");
    // Sent as it is, the line break would end the header and begin a second one, so the service
    // has to refuse the value.
    injected.contentType = "text/plain\r\nX-Injected: 1";
    // One byte more than the limit set on the next line.
    Request overLong = Get("/bytes/1001");
    overLong.maxBodySize = 1000;
    struct Case {
        const char* what;
        Request request;
        std::int32_t state;
    };
    const Case cases[] = {
        {"unknown host", At("http://no-such-host.invalid/"), IHttpRequest::eHostNotFound},
        {"closed port", At("http://127.0.0.1:1/"), IHttpRequest::eCannotConnectToHost},
        {"other scheme", At("file:///etc/passwd"), IHttpRequest::eFailed},
        {"no scheme", At(s_server->url("/echo").substr(7)), IHttpRequest::eFailed},
        {"not a URL", At("http://exa mple/"), IHttpRequest::eFailed},
        {"header injection", injected, IHttpRequest::eFailed},
        {"body over the limit", overLong, IHttpRequest::eFailed},
    };
    // The counter runs on through all the tests, so only the difference from here means anything.
    const int echoHits = s_echoHits;
    std::vector<IHttpRequest*> handles;
    for (const Case& c : cases)
        handles.push_back(service.Send(c.request, m_deliveries.Delegate()));
    ASSERT_TRUE(FramesUntil(service, [&] { return m_deliveries.m_entries.size() == std::size(cases); }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Deliveries::Entry* entry = m_deliveries.Find(handles[i]);
        EXPECT_EQ(entry->state, cases[i].state) << cases[i].what;
        EXPECT_FALSE(entry->hasBody) << cases[i].what;
    }
    // Two of the cases aim at /echo, the one without a scheme and the one with the line break. The
    // unchanged count shows that they were refused before anything reached the route.
    EXPECT_EQ(s_echoHits, echoHits);

    // The limit is inclusive: a body of exactly 1000 bytes is delivered whole.
    Request atTheLimit = Get("/bytes/1000");
    atTheLimit.maxBodySize = 1000;
    service.Send(atTheLimit, m_deliveries.Delegate());
    ASSERT_TRUE(FramesUntil(service, [&] { return m_deliveries.m_entries.size() == std::size(cases) + 1; }));
    EXPECT_EQ(m_deliveries.m_entries.back().state, IHttpRequest::eCompleted);
    EXPECT_EQ(m_deliveries.m_entries.back().body.size(), 1000u);
}

TEST_F(HttpRequestServiceTest, SilentServerTimesOutAfterTheRecordsTimeout)
{
    HttpRequestService service(20);
    Request request = Get("/silent");
    // In seconds: the wait measured below has to be close to one full second at least.
    request.timeout = 1;
    const auto start = Clock::now();
    service.Send(request, m_deliveries.Delegate());
    ASSERT_TRUE(FramesUntil(service, [&] { return !m_deliveries.m_entries.empty(); }));
    // The lower bound shows that the request really waited instead of failing at once; the 50
    // milliseconds leave room for timer differences.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(950));
    EXPECT_EQ(m_deliveries.m_entries[0].state, IHttpRequest::eTimedOut);
    // No response arrived, so there is no status to report and the code stays 0.
    EXPECT_EQ(m_deliveries.m_entries[0].statusCode, 0);
    EXPECT_FALSE(m_deliveries.m_entries[0].hasBody);
}

TEST_F(HttpRequestServiceTest, StartsNoMoreThanTheLimitAndTheRestAsPlacesFree)
{
    HttpRequestService service(20);
    // Five more than the limit of 20. None can finish while the gate is closed, so no place
    // becomes free.
    for (int i = 0; i < 25; ++i)
        service.Send(Get("/hold"), m_deliveries.Delegate());
    service.update(16.0f);
    ASSERT_TRUE(s_gate.WaitForArrivals(20));
    // Gives a request beyond the limit time to reach the server. Checked at once, the count might
    // read 20 merely because the others were still on their way.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    service.update(16.0f);
    EXPECT_EQ(s_gate.Arrivals(), 20);
    EXPECT_TRUE(m_deliveries.m_entries.empty());

    // The 20 held requests now finish, and each gives up its place. The remaining five find the
    // gate open but are still counted, which makes 25 arrivals.
    s_gate.Open();
    ASSERT_TRUE(FramesUntil(service, [&] { return m_deliveries.m_entries.size() == 25; }));
    EXPECT_EQ(s_gate.Arrivals(), 25);
}

TEST_F(HttpRequestServiceTest, DeliversAtMostTenPerFrame)
{
    HttpRequestService service(20);
    std::vector<IHttpRequest*> handles;
    // Fewer than the limit of 20, so a single update starts them all and only the delivery limit
    // can hold anything back.
    for (int i = 0; i < 15; ++i)
        handles.push_back(service.Send(Get("/hold"), m_deliveries.Delegate()));
    service.update(16.0f);
    ASSERT_TRUE(s_gate.WaitForArrivals(15));
    s_gate.Open();
    // Finished together: every transfer is over before the next frame.
    const auto deadline = Clock::now() + kPatientWait;
    // The states change without any call to update, so finished requests pile up undelivered. A
    // frame run here would deliver some of them early and spoil the counts below.
    for (IHttpRequest* handle : handles) {
        while (handle->GetState() == IHttpRequest::eRunning && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    service.update(16.0f);
    EXPECT_EQ(m_deliveries.m_entries.size(), 10u);
    // The five left over from the first frame are kept and come with the next.
    service.update(16.0f);
    EXPECT_EQ(m_deliveries.m_entries.size(), 15u);
}

TEST_F(HttpRequestServiceTest, DisabledServiceStartsAndDeliversNothing)
{
    HttpRequestService service(20);
    // Started before the service is disabled, to cover a transfer that finishes in the meantime;
    // the /plain request sent later covers one that has not started.
    IHttpRequest* held = service.Send(Get("/hold"), m_deliveries.Delegate());
    service.update(16.0f);
    ASSERT_TRUE(s_gate.WaitForArrivals(1));

    service.SetEnabled(false);
    const int plainHits = s_plainHits;
    service.Send(Get("/plain"), m_deliveries.Delegate());
    s_gate.Open();
    const auto deadline = Clock::now() + kPatientWait;
    // Disabling does not stop the running transfer: it still reaches its end, and only its
    // delivery waits.
    while (held->GetState() == IHttpRequest::eRunning && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // At least 100 milliseconds of frames, enough for a wrongly started request to reach the
    // loopback server and be counted.
    for (int frame = 0; frame < 20; ++frame) {
        service.update(16.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(m_deliveries.m_entries.empty());
    EXPECT_EQ(s_plainHits, plainHits);

    // Nothing was lost while disabled: the finished request is delivered first, then the queued
    // one is started and delivered.
    service.SetEnabled(true);
    ASSERT_TRUE(FramesUntil(service, [&] { return m_deliveries.m_entries.size() == 2; }));
    EXPECT_EQ(m_deliveries.m_entries[0].handle, held);
    EXPECT_EQ(m_deliveries.m_entries[1].body, "plain");
}

TEST_F(HttpRequestServiceTest, RequestWithoutDelegateFreesItsPlace)
{
    // With a single place the second request can start only once the first has given it up,
    // although there is nobody to tell about the first.
    HttpRequestService service(1);
    service.Send(Get("/plain"), {});
    IHttpRequest* second = service.Send(Get("/plain"), m_deliveries.Delegate());
    ASSERT_TRUE(FramesUntil(service, [&] { return !m_deliveries.m_entries.empty(); }));
    EXPECT_EQ(m_deliveries.m_entries.size(), 1u);
    EXPECT_EQ(m_deliveries.m_entries[0].handle, second);
}

// The transfer threads running in this process.
int SessionThreads()
{
    // Linux lists each thread of the process as a folder under /proc/self/task, with the thread's
    // name in its comm file. A thread that ends during the walk leaves nothing to read and is not
    // counted.
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "UrlSession")
            ++count;
    }
    return count;
}

// A player who never sends a request never pays for the transfer thread and the TLS set-up.
TEST_F(HttpRequestServiceTest, MakesItsSessionAtTheFirstRequestItStarts)
{
    // Taken as a base, so the test does not depend on whether the process already has such
    // threads.
    const int before = SessionThreads();
    {
        HttpRequestService service(20);
        // The scheme is refused without a transfer, so a request that is sent and even delivered
        // does not yet create the session.
        service.Send(At("ftp://example.com/refused"), m_deliveries.Delegate());
        ASSERT_TRUE(FramesUntil(service, [&] { return m_deliveries.m_entries.size() == 1; }));
        EXPECT_EQ(SessionThreads(), before);
        service.Send(Get("/plain"), m_deliveries.Delegate());
        ASSERT_TRUE(FramesUntil(service, [&] { return m_deliveries.m_entries.size() == 2; }));
        EXPECT_EQ(m_deliveries.m_entries[1].statusCode, 200);
        // Exactly one thread more, made by the first request that really starts.
        EXPECT_EQ(SessionThreads(), before + 1);
    }
    // The service is destroyed at the end of the block above, and its thread must be gone by the
    // time the destructor returns.
    EXPECT_EQ(SessionThreads(), before);
}

TEST_F(HttpRequestServiceTest, ShutdownDropsRunningRequestsWithoutCallingBack)
{
    // Held by pointer so that the test can destroy the service in the middle of a transfer.
    auto service = std::make_unique<HttpRequestService>(20);
    service->Send(Get("/hold"), m_deliveries.Delegate());
    service->Send(Get("/plain"), m_deliveries.Delegate());
    service->update(16.0f);
    ASSERT_TRUE(s_gate.WaitForArrivals(1));
    // The gate is still closed, so the destructor must return without waiting for the reply to
    // /hold. No update follows the first one, so /plain is not delivered either, even if its
    // answer has arrived.
    service.reset();
    s_gate.Open();
    EXPECT_TRUE(m_deliveries.m_entries.empty());
}

TEST_F(HttpRequestServiceTest, ClearsTheDownloadFolderOfAnEarlierRun)
{
    // Written before the service exists and checked without any update, so it is the constructor
    // that has to clear the folder.
    const std::filesystem::path stale = m_folders.Documents() / "_indownload" / "stale.part";
    Engine::Testing::TempFolders::Put(stale, "left over");
    HttpRequestService service(20);
    EXPECT_FALSE(std::filesystem::exists(stale));
}

} // namespace
} // namespace Kelvane::Crosslane_Legacy
