// 1,000 small service requests through one cloud service to the local backend on
// loopback, against plain libcurl sending the same requests with the same header
// lines. The backend runs as its own program, so the process's CPU time is the
// client's alone. Both keep 8 requests in flight. Counters: requests per second
// and client CPU microseconds per request for each, and the ratio of the times
// (ours / libcurl).
#include "benchmarks/BenchmarkSession.h"
#include "benchmarks/QuickRun.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/io/tests/TempFolder.h"
#include "tarnel/modules/pf/DataFolder.h"
#include "testsupport/LocalBackendServer.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/HostHooks.h"
#include "zcs/session/Session.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Some tens in the quick run, a few a connection.
const int kRequests = Amount(1000, 32);
// Both sides open with this many requests and start one more for each answer, so the load stays
// level until the last eight. sendWithCurl adds its first eight without checking the total, so
// kRequests must not be smaller than this.
constexpr int kInFlight = 8;

// User plus system time of the whole process, worker threads included. The microsecond parts may
// add up to more than a second: 1.7 s user and 0.6 s system give 1 + 1,300,000 * 1e-6 = 2.3.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

class BenchService : public zcs::core::AsyncServiceBase {
public:
    BenchService() : AsyncServiceBase("Bench") {}
    ~BenchService() override
    {
        disconnectCallbacks();
        stopWorker();
    }
};

// The backend program, the files' folder and a session of one of its players, made once.
struct Setup {
    TempFolder folder;
    testsupport::LocalBackendServer backend{LOCAL_BACKEND_PROGRAM, testsupport::LocalBackendServer::Transport::Http};
    std::shared_ptr<zcs::Session> session;

    Setup()
    {
        // The session keeps its registry in the app-data folder, else the working folder.
        io::setAppDataPath(folder.path());
        pf::setDataFolder(folder / "data");
        if (!backend.start())
            std::abort();
        session = restoredBenchmarkSession(backend);
    }
};

// Built on the first call and never deleted, so the reference stays valid to the end of the
// process.
Setup& setup()
{
    static Setup* const instance = new Setup;
    return *instance;
}

// Counts answers and starts the next request from each answer's callback.
class Chains {
public:
    explicit Chains(std::function<void()> _send) : m_send(std::move(_send)) {}

    // Blocks until every request is answered. Answers may come in before the lock is taken; the
    // predicate looks at the count first, so an early finish is not missed.
    void run()
    {
        for (int i = 0; i < kInFlight; ++i)
            startNext();
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [this] { return m_answered == kRequests; });
    }

    void answered(bool _ok)
    {
        if (!_ok)
            std::abort();
        // The next request starts before this answer is counted. Until the count is complete run()
        // cannot return, so this object is still alive here; counted first, the last answer could
        // leave startNext() working on a destroyed one. It also keeps the sending outside the
        // mutex.
        startNext();
        // Notifying under the lock keeps run() from returning, and the condition variable from
        // being destroyed, during the call.
        std::lock_guard lock(m_mutex);
        if (++m_answered == kRequests)
            m_finished.notify_all();
    }

private:
    void startNext()
    {
        // fetch_add gives the value before the increment: with 1,000 requests, 0 to 999 send, and
        // the last eight answers draw 1,000 to 1,007 and end their chains.
        if (m_started.fetch_add(1) < kRequests)
            m_send();
    }

    std::function<void()> m_send;
    // Atomic because run() and the answers' callbacks both advance it without the mutex;
    // m_answered changes only under it.
    std::atomic<int> m_started{0};
    std::mutex m_mutex;
    std::condition_variable m_finished;
    int m_answered = 0;
};

void sendThroughService(BenchService& _service, const std::shared_ptr<zcs::Session>& _session)
{
    const zcs::ServiceRequest request("echo", "1", "bench", true);
    // The callbacks need the object that is still being constructed from them, so they reach it
    // through this pointer, set before run() sends anything. They hold references to these locals,
    // which is sound because run() waits for all answers.
    Chains* chains = nullptr;
    Chains made([&] {
        _service.httpGet(
            _session, request, [&](const net::HttpResponse& _response) { chains->answered(_response.statusCode == 200); },
            [&](const net::HttpError&) { chains->answered(false); });
    });
    chains = &made;
    made.run();
}

void sendWithCurl(CURLM* _multi, const std::string& _url, curl_slist* _headers)
{
    // Reporting the full size tells libcurl the body was consumed; a smaller number would fail the
    // transfer. The plus turns the lambda into a plain function pointer, which the variadic
    // curl_easy_setopt needs.
    const auto discard = +[](char*, size_t _size, size_t _count, void*) { return _size * _count; };
    int started = 0;
    int answered = 0;
    const auto add = [&] {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, _url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, _headers);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_multi_add_handle(_multi, easy);
        ++started;
    };
    for (int i = 0; i < kInFlight; ++i)
        add();
    while (answered < kRequests) {
        int running = 0;
        curl_multi_perform(_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            long status = 0;
            curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            if (message->data.result != CURLE_OK || status != 200)
                std::abort();
            curl_multi_remove_handle(_multi, message->easy_handle);
            curl_easy_cleanup(message->easy_handle);
            ++answered;
            if (started < kRequests)
                add();
        }
        curl_multi_poll(_multi, nullptr, 0, 100, nullptr);
    }
}

void BM_ServiceRequestsAgainstLibcurl(benchmark::State& _state)
{
    Setup& made = setup();
    BenchService service;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Kept across iterations, since the multi handle owns the connection cache and later requests
    // can reuse open connections.
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    for (const std::string& line : made.session->decorateRequest())
        headers = curl_slist_append(headers, line.c_str());
    // Names the same echo, 1 and bench as the request in sendThroughService; change the two
    // together.
    const std::string url = made.backend.baseUrl() + "/echo/1/apps/app/bench";

    double oursSeconds = 0, oursCpu = 0, curlSeconds = 0, curlCpu = 0;
    for (auto _ : _state) {
        double cpu = cpuSeconds();
        auto start = Clock::now();
        sendThroughService(service, made.session);
        const double ours = std::chrono::duration<double>(Clock::now() - start).count();
        oursSeconds += ours;
        oursCpu += cpuSeconds() - cpu;

        cpu = cpuSeconds();
        start = Clock::now();
        sendWithCurl(multi, url, headers);
        curlSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        curlCpu += cpuSeconds() - cpu;
        // Only the service's time is reported as the iteration's; libcurl's goes into the
        // counters.
        _state.SetIterationTime(ours);
    }
    const double requests = static_cast<double>(kRequests) * static_cast<double>(_state.iterations());
    _state.counters["requests_per_s"] = requests / oursSeconds;
    _state.counters["curl_requests_per_s"] = requests / curlSeconds;
    _state.counters["cpu_us_per_request"] = oursCpu / requests * 1e6;
    _state.counters["curl_cpu_us_per_request"] = curlCpu / requests * 1e6;
    // Both sides send equally many requests, so total times compare directly: below 1 the service
    // is the faster.
    _state.counters["ratio"] = oursSeconds / curlSeconds;
    curl_slist_free_all(headers);
    curl_multi_cleanup(multi);
}

BENCHMARK(BM_ServiceRequestsAgainstLibcurl)->UseManualTime()->Iterations(Runs(5))->Unit(benchmark::kMillisecond);

} // namespace
