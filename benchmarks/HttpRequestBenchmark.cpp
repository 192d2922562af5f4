// 500 small GET requests on loopback through the kit's HTTP request service
// (20 running at once, delivered from its per-frame update) against libcurl's
// multi interface used directly with the same limit and headers, in one thread.
// The server runs in a child process. The frame loop sleeps 100 us between
// updates, so the service is not held back by a frame rate; its CPU time counts
// the work only (sending, the updates and the URL session's thread), not the
// frame loop's sleeping, which is the game's and costs the same with or without
// requests. The reported time is the service's; the counters give requests per
// second and CPU microseconds per request for both, and the ratios service /
// direct (time and CPU).
#include "benchmarks/QuickRun.h"
#include "crosslane/HttpRequestService.h"
#include "crosslane/IHttpRequest.h"
#include "engine/IO/tests/TempFolders.h"
#include "testsupport/LoopbackServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Kelvane::Crosslane_Legacy;
using Clock = std::chrono::steady_clock;

constexpr int kRequests = 500;
constexpr int kRunning = 20;
constexpr auto kFrameGap = std::chrono::microseconds(100);
constexpr const char* kBody = "{\"ok\":true}";

// A loopback server in a child process that ends when the parent closes its pipe.
class ServerProcess {
public:
    ServerProcess()
    {
        int portPipe[2];
        int lifePipe[2];
        // Closed on exec: a program that another benchmark of this process starts must not hold
        // the life pipe's write end, or the server would wait for that program, and this
        // process's exit for the server.
        if (pipe2(portPipe, O_CLOEXEC) != 0 || pipe2(lifePipe, O_CLOEXEC) != 0)
            return;
        m_child = fork();
        if (m_child == 0) {
            close(portPipe[0]);
            close(lifePipe[1]);
            testsupport::LoopbackServer server;
            server.server().new_task_queue = [] { return new httplib::ThreadPool(2 * kRunning); };
            server.server().set_tcp_nodelay(true);
            server.server().Get("/small", [](const httplib::Request&, httplib::Response& _response) {
                _response.set_content(kBody, "application/json");
            });
            const int port = server.start() ? server.port() : -1;
            [[maybe_unused]] ssize_t written = write(portPipe[1], &port, sizeof port);
            char byte;
            [[maybe_unused]] ssize_t read = ::read(lifePipe[0], &byte, 1);
            server.stop();
            _exit(0);
        }
        close(portPipe[1]);
        close(lifePipe[0]);
        m_life = lifePipe[1];
        if (read(portPipe[0], &m_port, sizeof m_port) != sizeof m_port)
            m_port = -1;
        close(portPipe[0]);
    }
    ~ServerProcess()
    {
        close(m_life);
        if (m_child > 0)
            waitpid(m_child, nullptr, 0);
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/small"; }
    bool IsRunning() const { return m_port > 0; }

private:
    pid_t m_child = -1;
    int m_life = -1;
    int m_port = -1;
};

double ThisThreadCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

// CPU seconds of this process's threads of that name, from the scheduler's counts.
double NamedThreadsCpuSeconds(const std::string& _name)
{
    double seconds = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        unsigned long long nanoseconds = 0;
        if (name == _name && (std::ifstream(task.path() / "schedstat") >> nanoseconds))
            seconds += double(nanoseconds) * 1e-9;
    }
    return seconds;
}

struct Cost {
    double seconds = 0;
    double cpuSeconds = 0;
    int failures = 0;

    Cost& operator+=(const Cost& _other)
    {
        seconds += _other.seconds;
        cpuSeconds += _other.cpuSeconds;
        failures += _other.failures;
        return *this;
    }
};

class Completions {
public:
    void OnFinished(IHttpRequest*, const HttpRequestService::Response& _response)
    {
        ++m_delivered;
        if (_response.state != IHttpRequest::eCompleted || _response.statusCode != 200 || !_response.body
            || *_response.body != kBody)
            ++m_failures;
    }
    int m_delivered = 0;
    int m_failures = 0;
};

Cost ThroughTheService(HttpRequestService& _service, const std::string& _url)
{
    const auto start = Clock::now();
    const double sessionCpu = NamedThreadsCpuSeconds("UrlSession");
    double cpu = 0;
    Completions completions;
    HttpRequestService::Request request;
    request.url = _url;
    double before = ThisThreadCpuSeconds();
    for (int i = 0; i < kRequests; ++i)
        _service.Send(request, {&completions, &Completions::OnFinished});
    cpu += ThisThreadCpuSeconds() - before;
    // Inside update the thread does not wait, so its time there is CPU time; the
    // steady clock reads it for far less than the thread's CPU clock would.
    Clock::duration updating{};
    while (completions.m_delivered < kRequests) {
        const auto frame = Clock::now();
        _service.update(16.0f);
        updating += Clock::now() - frame;
        std::this_thread::sleep_for(kFrameGap);
    }
    cpu += std::chrono::duration<double>(updating).count();
    cpu += NamedThreadsCpuSeconds("UrlSession") - sessionCpu;
    return {std::chrono::duration<double>(Clock::now() - start).count(), cpu, completions.m_failures};
}

size_t AppendBody(char* _data, size_t _size, size_t _count, void* _body)
{
    static_cast<std::string*>(_body)->append(_data, _size * _count);
    return _size * _count;
}

Cost ThroughCurlDirectly(CURLM* _multi, curl_slist* _headers, const std::string& _url)
{
    const auto start = Clock::now();
    const double cpu = ThisThreadCpuSeconds();
    std::vector<std::string> bodies(kRequests);
    int started = 0;
    int finished = 0;
    int failures = 0;
    const auto startOne = [&] {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, _url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, _headers);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[started]);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &bodies[started]);
        curl_multi_add_handle(_multi, easy);
        ++started;
    };
    while (started < kRunning)
        startOne();
    while (finished < kRequests) {
        int running = 0;
        curl_multi_perform(_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            long status = 0;
            std::string* body = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &body);
            if (message->data.result != CURLE_OK || status != 200 || *body != kBody)
                ++failures;
            curl_multi_remove_handle(_multi, message->easy_handle);
            curl_easy_cleanup(message->easy_handle);
            ++finished;
            if (started < kRequests)
                startOne();
        }
        curl_multi_poll(_multi, nullptr, 0, 100, nullptr);
    }
    return {std::chrono::duration<double>(Clock::now() - start).count(), ThisThreadCpuSeconds() - cpu, failures};
}

void SmallRequests(benchmark::State& _state)
{
    static ServerProcess server;
    if (!server.IsRunning()) {
        _state.SkipWithError("the loopback server did not start");
        return;
    }
    Kelvane::Engine::Testing::TempFolders folders;
    HttpRequestService service(kRunning);
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    for (const char* line : {"Content-Type: application/json", "Accept: application/json", "Cache-Control: no-cache",
                             "Pragma: no-cache", "Connection: close", "User-Agent: Plinthar/0.1"})
        headers = curl_slist_append(headers, line);

    Cost ours;
    Cost reference;
    for (auto _ : _state) {
        const Cost throughService = ThroughTheService(service, server.Url());
        reference += ThroughCurlDirectly(multi, headers, server.Url());
        _state.SetIterationTime(throughService.seconds);
        ours += throughService;
    }
    curl_slist_free_all(headers);
    curl_multi_cleanup(multi);
    if (ours.failures + reference.failures > 0) {
        _state.SkipWithError("some requests failed");
        return;
    }
    const double requests = double(kRequests) * double(_state.iterations());
    _state.counters["requests_per_s"] = requests / ours.seconds;
    _state.counters["curl_requests_per_s"] = requests / reference.seconds;
    _state.counters["cpu_us_per_request"] = ours.cpuSeconds * 1e6 / requests;
    _state.counters["curl_cpu_us_per_request"] = reference.cpuSeconds * 1e6 / requests;
    _state.counters["ratio"] = ours.seconds / reference.seconds;
    _state.counters["cpu_ratio"] = ours.cpuSeconds / reference.cpuSeconds;
}

BENCHMARK(SmallRequests)->Iterations(Runs(4))->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
