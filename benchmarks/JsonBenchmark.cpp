// The platform library's JSON against jsoncpp on one document of about 5 MB made
// at run time: records with texts (some non-ASCII and escaped), integers, doubles,
// flags, nulls and nested arrays. Each iteration times both on the same input; the
// reported time is ours, the counters give jsoncpp's time and the ratio ours / jsoncpp.
#include "benchmarks/QuickRun.h"
#include "tarnel/modules/util/JSON.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <chrono>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The generator's fixed seed gives every run of a build the same text, so timings from separate
// runs can be compared.
std::string makeDocument()
{
    std::mt19937 random(11);
    std::string text = "{\"records\":[";
    const std::size_t size = Amount<std::size_t>(5 * 1024 * 1024, 64 * 1024);
    // The size is checked only between records, so the text passes it by less than one record plus
    // the closing brackets.
    for (int i = 0; text.size() < size; ++i) {
        if (i != 0)
            text += ',';
        text += "{\"id\":" + std::to_string(i) + ",\"name\":\"player " + std::to_string(random()) +
                " \\u00e9t\\u00e9 \\\"quoted\\\"\",\"score\":" + std::to_string(random() % 1000000) +
                ".25,\"ratio\":" + std::to_string(static_cast<double>(random()) / 7.0) +
                ",\"active\":" + (i % 3 == 0 ? "true" : "false") + ",\"clan\":null,\"levels\":[";
        for (int level = 0; level < 8; ++level)
            text += (level != 0 ? "," : "") + std::to_string(random() % 300);
        text += "],\"tags\":{\"region\":\"eu-west\",\"tier\":\"gold\",\"since\":" + std::to_string(1600000000 + i) + "}}";
    }
    return text + "]}";
}

// Built on the first call and shared afterwards. Both benchmarks call this before their timed
// loop, so building the text is never measured.
const std::string& document()
{
    static const std::string text = makeDocument();
    return text;
}

// The reader is made anew on each call, so its set-up counts in jsoncpp's time. Malformed input
// throws instead of yielding a partial value.
Json::Value parseWithJsoncpp(const std::string& _text)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (!reader->parse(_text.data(), _text.data() + _text.size(), &value, &errors))
        throw std::runtime_error(errors);
    return value;
}

std::string writeWithJsoncpp(const Json::Value& _value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, _value);
}

// Runs both operations back to back in each iteration, with the middle clock reading ending one
// and starting the other. Totals of 0.2 s and 0.4 s over 4 iterations give jsoncpp_ms 100 and
// ratio 0.5.
template <typename Ours, typename Reference>
void compare(benchmark::State& _state, Ours _ours, Reference _reference)
{
    double oursSeconds = 0, referenceSeconds = 0;
    for (auto _ : _state) {
        const auto start = Clock::now();
        _ours();
        const auto middle = Clock::now();
        _reference();
        const auto end = Clock::now();
        const double ours = std::chrono::duration<double>(middle - start).count();
        oursSeconds += ours;
        referenceSeconds += std::chrono::duration<double>(end - middle).count();
        _state.SetIterationTime(ours);
    }
    const double iterations = static_cast<double>(_state.iterations());
    _state.counters["jsoncpp_ms"] = referenceSeconds / iterations * 1000.0;
    _state.counters["ratio"] = oursSeconds / referenceSeconds;
    // The rate follows the manual time, so it is our throughput alone. Write also counts the input
    // document's size, not the length of its output.
    _state.SetBytesProcessed(static_cast<int64_t>(document().size()) * _state.iterations());
}

void Parse(benchmark::State& _state)
{
    const std::string& text = document();
    // Each result is a temporary destroyed inside its lambda, so freeing the parsed tree is timed
    // on both sides.
    compare(
        _state, [&] { benchmark::DoNotOptimize(util::JSON::parse(text)); },
        [&] { benchmark::DoNotOptimize(parseWithJsoncpp(text)); });
}

void Write(benchmark::State& _state)
{
    // Both trees are parsed before the loop, leaving only the writing to be timed.
    const util::JSON ours = util::JSON::parse(document());
    const Json::Value reference = parseWithJsoncpp(document());
    compare(
        _state, [&] { benchmark::DoNotOptimize(ours.toString(0)); },
        [&] { benchmark::DoNotOptimize(writeWithJsoncpp(reference)); });
}

} // namespace

// Manual time is required because compare reports only our share of each iteration.
BENCHMARK(Parse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Write)->UseManualTime()->Unit(benchmark::kMillisecond);
