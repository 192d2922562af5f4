// The engine arrays against std::vector on 10^5 elements, ints (Array<int>)
// and engine strings (ObjectArray<String>): append, insert at the front, find
// and sort (ints also by the key difference the engine's callers use). Each
// iteration times both on the same input; the reported time is the engine
// array's, and the counters give std::vector's time and the ratio engine /
// std::vector.
#include "benchmarks/QuickRun.h"
#include "engine/Collections/Array.h"
#include "engine/Collections/ObjectArray.h"
#include "engine/Core/String.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using Kelvane::Engine::Array;
using Kelvane::Engine::ObjectArray;
using Kelvane::Engine::String;
using Clock = std::chrono::steady_clock;

// A thousand in the quick run.
const int kCount = Amount(100000, 1000);
// Inserting at the front shifts the whole array each time: a run of these
// into an array of kCount elements.
constexpr int kFrontInserts = 100;
// Linear searches, each for an element in the back half or missing.
constexpr int kSearches = 100;

// Plain values go in Array, values with a lifetime in ObjectArray.
template <typename T>
using EngineArray = std::conditional_t<std::is_trivially_destructible_v<T>, Array<T>, ObjectArray<T>>;

template <typename T>
T MakeValue(int _key);

template <>
int MakeValue<int>(int _key)
{
    return _key;
}

template <>
String MakeValue<String>(int _key)
{
    // Mostly short texts held inside the string, every fourth on the heap.
    std::string text = "item " + std::to_string(_key);
    if (_key % 4 == 0)
        text += " with a text too long to be held inside the string itself";
    return String(text.c_str());
}

template <typename T>
int32_t Order(const T* _a, const T* _b)
{
    if constexpr (std::is_same_v<T, String>)
        return String::Compare(*_a, *_b);
    else
        return (*_a > *_b) - (*_a < *_b);
}

// The form of comparison the engine's own callers pass: one key less the
// other. Next to the three-way order above it shows how much of the sort's
// time is the comparison's own code.
int32_t KeyDifference(const int* _a, const int* _b)
{
    return *_a - *_b;
}

// The keys 0 to kCount - 1 in a fixed shuffled order.
template <typename T>
const std::vector<T>& Input()
{
    static const std::vector<T> values = [] {
        std::vector<int> keys(kCount);
        std::iota(keys.begin(), keys.end(), 0);
        std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
        std::vector<T> made;
        for (int key : keys)
            made.push_back(MakeValue<T>(key));
        return made;
    }();
    return values;
}

template <typename T>
EngineArray<T> MakeArray()
{
    EngineArray<T> array;
    for (const T& value : Input<T>())
        array.Add(value);
    return array;
}

template <typename F>
double Seconds(F&& _operation)
{
    Clock::time_point start = Clock::now();
    _operation();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times the engine and the reference operation once per iteration, after an
// untimed preparation.
template <typename Prepare, typename Engine, typename Reference>
void TimePair(benchmark::State& _state, Prepare&& _prepare, Engine&& _engine, Reference&& _reference)
{
    double engineTotal = 0;
    double referenceTotal = 0;
    for (auto _ : _state) {
        _prepare();
        double engine = Seconds(_engine);
        double reference = Seconds(_reference);
        _state.SetIterationTime(engine);
        engineTotal += engine;
        referenceTotal += reference;
    }
    double iterations = double(_state.iterations());
    _state.counters["std_ms"] = referenceTotal * 1000 / iterations;
    _state.counters["ratio"] = engineTotal / referenceTotal;
}

void Nothing() {}

template <typename T>
void Append(benchmark::State& _state)
{
    const std::vector<T>& input = Input<T>();
    TimePair(
        _state, Nothing,
        [&] {
            EngineArray<T> array;
            for (const T& value : input)
                array.Add(value);
            benchmark::DoNotOptimize(array.GetItems());
        },
        [&] {
            std::vector<T> vector;
            for (const T& value : input)
                vector.push_back(value);
            benchmark::DoNotOptimize(vector.data());
        });
}

template <typename T>
void InsertAtFront(benchmark::State& _state)
{
    const std::vector<T>& input = Input<T>();
    EngineArray<T> array = MakeArray<T>();
    std::vector<T> vector = input;
    // Every run starts from kCount elements: the inserted ones are dropped
    // from the back again, untimed.
    TimePair(
        _state,
        [&] {
            array.RemoveRange(kCount, array.GetCount() - kCount);
            vector.resize(kCount);
        },
        [&] {
            for (int i = 0; i < kFrontInserts; ++i)
                array.Insert(0, input[size_t(i)]);
        },
        [&] {
            for (int i = 0; i < kFrontInserts; ++i)
                vector.insert(vector.begin(), input[size_t(i)]);
        });
}

template <typename T>
void Find(benchmark::State& _state)
{
    const std::vector<T>& input = Input<T>();
    const EngineArray<T> array = MakeArray<T>();
    std::vector<T> targets;
    for (int i = 0; i < kSearches - 1; ++i)
        targets.push_back(input[size_t(kCount / 2 + i * (kCount / 2 / kSearches))]);
    targets.push_back(MakeValue<T>(kCount)); // missing
    TimePair(
        _state, Nothing,
        [&] {
            for (const T& target : targets)
                benchmark::DoNotOptimize(array.IndexOf(target));
        },
        [&] {
            for (const T& target : targets)
                benchmark::DoNotOptimize(std::find(input.begin(), input.end(), target));
        });
}

template <typename T, int32_t (*Compare)(const T*, const T*) = Order<T>>
void Sort(benchmark::State& _state)
{
    const std::vector<T>& input = Input<T>();
    const EngineArray<T> unsorted = MakeArray<T>();
    EngineArray<T> array;
    std::vector<T> vector;
    TimePair(
        _state,
        [&] {
            array = unsorted;
            vector = input;
        },
        [&] { array.Sort(Compare); },
        [&] { std::sort(vector.begin(), vector.end(), [](const T& _a, const T& _b) { return _a < _b; }); });
}

#define KELVANE_ARRAY_BENCHMARK(operation)                                                            \
    BENCHMARK_TEMPLATE(operation, int)->Name(#operation "/int")->UseManualTime()->Unit(benchmark::kMillisecond); \
    BENCHMARK_TEMPLATE(operation, String)->Name(#operation "/String")->UseManualTime()->Unit(benchmark::kMillisecond)

KELVANE_ARRAY_BENCHMARK(Append);
KELVANE_ARRAY_BENCHMARK(InsertAtFront);
KELVANE_ARRAY_BENCHMARK(Find);
KELVANE_ARRAY_BENCHMARK(Sort);
BENCHMARK_TEMPLATE(Sort, int, KeyDifference)->Name("Sort/int_by_key_difference")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
