// The local backend under load: 50 clients, each a player on its own keep-alive connection,
// send mixed requests for 60 seconds (KELVANE_BACKEND_LOAD_SECONDS changes it): sign-ups,
// storage writes and reads, messages and mailbox listings, ad fetches, purchases, leaderboard
// queries and the time. The reference is the same clients on the echo route, which keeps
// nothing: what the backend's state costs. Counters: requests per second, the 50th and 99th
// percentile of the answer time in milliseconds, answers of 500 or more and failed transfers
// (errors), the backend's peak memory in MB, and the ratio of the two rates (mixed / echo).
// The backend runs as its own program, on a fresh database.
#include "backend/Endpoints.h"
#include "benchmarks/QuickRun.h"
#include "backend/Settings.h"
#include "backend/Signing.h"
#include "testsupport/LocalBackendServer.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A few in the quick run.
const int kClients = Amount(50, 4);

std::chrono::seconds duration()
{
    const char* seconds = std::getenv("KELVANE_BACKEND_LOAD_SECONDS");
    return std::chrono::seconds(seconds != nullptr ? std::max(1, std::atoi(seconds)) : Amount(60, 1));
}

// A sign-up's body: the environment of the application, signed with the client secret.
std::string signUpBody()
{
    Json::Value environment(Json::objectValue);
    environment["device"]["id"] = "load";
    environment["app"]["appId"] = "app";
    Json::Value body(Json::objectValue);
    body["env"] = backend::base64Url(backend::compactJson(environment));
    body["signature"] = backend::signatureOf(body["env"].asString(), backend::Settings());
    return backend::compactJson(body);
}

struct Player {
    std::string id;
    httplib::Headers headers;
};

Player signUp(httplib::Client& _client)
{
    const httplib::Result made =
        _client.Post("/session/1/apps/app/sessions/register", signUpBody(), "application/json");
    if (!made || made->status != 200)
        std::abort();
    const Json::Value answer = backend::parseJson(made->body).value_or(Json::Value());
    return {answer["player"]["id"].asString(), {{backend::kAccessTokenHeader, answer["accessToken"].asString()}}};
}

// One request of the mix, the n-th of a client: its player, and the player its messages go to.
httplib::Result mixed(httplib::Client& _client, const Player& _player, const Player& _friend, int _n)
{
    const std::string key = "k" + std::to_string(_n % 8);
    httplib::Headers mailbox = _player.headers;
    mailbox.emplace("Node-Key", "_index");
    switch (_n % 20) {
    case 0:
        return _client.Post("/session/1/apps/app/sessions/register", signUpBody(), "application/json");
    case 1:
    case 2:
    case 3:
        return _client.Post("/storage/1.0/state", _player.headers,
                            httplib::Params{{"key", key}, {"value", std::string(2000, 'v')}, {"force", "true"}});
    case 4:
    case 5:
    case 6:
        return _client.Get("/storage/1.0/state?key=" + key, _player.headers);
    case 7:
        // Within a sender's day to one mailbox for a run of some minutes.
        if (_n % 80 != 7)
            return _client.Get("/messaging/1.0/actor/u/message/unread", mailbox);
        return _client.Post("/messaging/1.0/actor/u-" + _friend.id + "/message", mailbox, "a life for you",
                            "text/plain");
    case 8:
    case 9:
        return _client.Get("/messaging/1.0/actor/u/message?backwards=true&amount=20", mailbox);
    case 10:
    case 11:
        return _client.Post("/ads/1.0/ad", _player.headers, "ctx=LevelStartInterstitial.Default&did=load",
                            "application/x-www-form-urlencoded");
    case 12:
        return _client.Post("/ads/1.0/track/image", _player.headers, "ctx=NewsFeed.xp&did=load&adId=a",
                            "application/x-www-form-urlencoded");
    case 13:
        return _client.Post("/wallet/3.0/paymentBroker/purchase", _player.headers,
                            R"({"productToken":"pt-gold-pack-1","provider":"GooglePlay","providerReceipt":{}})",
                            "application/json");
    case 14:
        return _client.Get("/wallet/3.0/state?provider=iOSStore", _player.headers);
    case 15:
        return _client.Post("/leaderboard/1.0/level-1/query", _player.headers,
                            R"({"type":"friends","query":{"ids":[")" + _player.id + "\",\"" + _friend.id + "\"]}}",
                            "application/json");
    case 16:
        return _client.Get("/cdn/20000/load.png", _player.headers);
    default:
        return _client.Get("/session/1/apps/app/time", _player.headers);
    }
}

struct Outcome {
    std::vector<double> latenciesMs;
    int64_t errors = 0;
};

// Every client sends its requests one after another until the time is up.
Outcome load(testsupport::LocalBackendServer& _backend,
             const std::function<httplib::Result(httplib::Client&, const Player&, const Player&, int)>& _request)
{
    std::vector<Player> players;
    {
        const std::unique_ptr<httplib::Client> client = _backend.client();
        for (int c = 0; c < kClients; ++c)
            players.push_back(signUp(*client));
    }
    std::mutex mutex;
    Outcome outcome;
    const Clock::time_point end = Clock::now() + duration();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            const std::unique_ptr<httplib::Client> client = _backend.client();
            Outcome own;
            for (int n = c; Clock::now() < end; ++n) {
                const Clock::time_point sent = Clock::now();
                const httplib::Result result = _request(*client, players[c], players[(c + 1) % kClients], n);
                own.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                own.errors += !result || result->status >= 500 ? 1 : 0;
            }
            std::lock_guard lock(mutex);
            outcome.latenciesMs.insert(outcome.latenciesMs.end(), own.latenciesMs.begin(), own.latenciesMs.end());
            outcome.errors += own.errors;
        });
    }
    for (std::thread& client : clients)
        client.join();
    return outcome;
}

double percentile(std::vector<double> _values, double _share)
{
    if (_values.empty())
        return 0.0;
    const std::size_t at = std::min(_values.size() - 1, std::size_t(_share * double(_values.size())));
    std::nth_element(_values.begin(), _values.begin() + std::ptrdiff_t(at), _values.end());
    return _values[at];
}

double echoRate = 0.0;

void report(benchmark::State& _state, const Outcome& _outcome, double _seconds, long _peakKb)
{
    const double rate = double(_outcome.latenciesMs.size()) / _seconds;
    _state.counters["requests_per_s"] = rate;
    _state.counters["p50_ms"] = percentile(_outcome.latenciesMs, 0.50);
    _state.counters["p99_ms"] = percentile(_outcome.latenciesMs, 0.99);
    _state.counters["errors"] = double(_outcome.errors);
    _state.counters["backend_peak_MB"] = double(_peakKb) / 1024.0;
    if (echoRate > 0.0)
        _state.counters["rate_vs_echo"] = rate / echoRate;
}

void runLoad(benchmark::State& _state, bool _mixed)
{
    for (auto _ : _state) {
        testsupport::LocalBackendServer backend(LOCAL_BACKEND_PROGRAM, testsupport::LocalBackendServer::Transport::Http);
        if (!backend.start())
            std::abort();
        const Clock::time_point start = Clock::now();
        const Outcome outcome =
            _mixed ? load(backend, mixed)
                   : load(backend, [](httplib::Client& _client, const Player& _player, const Player&, int) {
                         return _client.Get("/echo/load", _player.headers);
                     });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!_mixed)
            echoRate = double(outcome.latenciesMs.size()) / seconds;
        report(_state, outcome, seconds, backend.peakMemoryKb());
    }
}

void BM_EchoRequests(benchmark::State& _state)
{
    runLoad(_state, false);
}
BENCHMARK(BM_EchoRequests)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_MixedRequests(benchmark::State& _state)
{
    runLoad(_state, true);
}
BENCHMARK(BM_MixedRequests)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
