// 10,000 analytics events converted into an event log, gzipped and written to the
// analytics log file, beside the two references the work rests on, in the same
// run: protobuf serialisation alone and zlib (level 9) alone over the same bytes.
// A fourth benchmark times one event pushed from the logging thread into the
// pending queue (target: median under 2 us); run with --benchmark_repetitions to
// see the median.
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/lang/Time.h"
#include "zcs/analytics/AnalyticsLogListener.h"
#include "zcs/analytics/EventDispatcher.h"
#include "zcs/analytics/EventLogCodec.h"
#include "zcs/analytics/EventQueue.h"
#include "zcs/analytics/LogFile.h"
#include "zcs/analytics/analyticsevents.pb.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kEvents = 10000;

std::vector<lang::analytics::Event> Records()
{
    std::vector<lang::analytics::Event> records;
    const int64_t now = lang::currentTimeMillis();
    for (int i = 0; i < kEvents; ++i)
        records.push_back({now + i, i % 3 ? "level_started" : "level_won",
                           {{"level", std::to_string(i % 400)}, {"score", std::to_string(i * 37)},
                            {"shots_left", std::to_string(i % 30)}, {"session_id", "12"}}});
    return records;
}

zcs::analytics::StoredLogs Convert(const std::vector<lang::analytics::Event>& _records)
{
    zcs::analytics::StoredLogs logs;
    zcs::analytics::EventLog* log = logs.add_logs();
    log->set_token("access-token,environment");
    for (const lang::analytics::Event& record : _records)
        zcs::analytics::EventDispatcher::toLogEvent(record, 0, *log->add_events());
    return logs;
}

void UseTemporaryAppData()
{
    static const std::string folder = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "kelvane-analytics-benchmark";
        std::filesystem::create_directories(path);
        io::setAppDataPath(path.string());
        return path.string();
    }();
}

void BM_ConvertGzipAndWrite(benchmark::State& _state)
{
    UseTemporaryAppData();
    const std::vector<lang::analytics::Event> records = Records();
    std::size_t written = 0;
    for (auto _ : _state) {
        const std::string bytes = zcs::analytics::serializeGzipped(Convert(records));
        zcs::analytics::writeLogFile(bytes);
        written = bytes.size();
    }
    _state.counters["file_bytes"] = static_cast<double>(written);
    _state.SetItemsProcessed(_state.iterations() * kEvents);
}

void BM_ProtobufSerialiseOnly(benchmark::State& _state)
{
    const zcs::analytics::StoredLogs logs = Convert(Records());
    for (auto _ : _state)
        benchmark::DoNotOptimize(logs.SerializeAsString());
    _state.SetItemsProcessed(_state.iterations() * kEvents);
}

void BM_ZlibOnly(benchmark::State& _state)
{
    const std::string bytes = Convert(Records()).SerializeAsString();
    std::string out(compressBound(bytes.size()), '\0');
    for (auto _ : _state) {
        uLongf size = out.size();
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  bytes.size(), 9);
        benchmark::DoNotOptimize(size);
    }
    _state.SetItemsProcessed(_state.iterations() * kEvents);
}

// What a game-thread call of the analytics channel costs while the service listens.
void BM_EventPush(benchmark::State& _state)
{
    zcs::analytics::EventQueue queue(30);
    zcs::analytics::AnalyticsLogListener listener(&queue);
    lang::analytics::addListener(&listener);
    const std::map<std::string, std::string> parameters = {{"level", "112"}, {"score", "48210"}};
    for (auto _ : _state)
        lang::analytics::logEvent("level_won", parameters);
    lang::analytics::removeListener(&listener);
}

} // namespace

BENCHMARK(BM_ConvertGzipAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtobufSerialiseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventPush)->Unit(benchmark::kMicrosecond);
