// Map against std::map on 10^5 random keys: insert, find and erase. Each
// iteration times both on the same keys; the reported time is the Map's, and
// the counters give std::map's time and the ratio Map / std::map (below 1:
// the Map is faster).
#include "benchmarks/QuickRun.h"
#include "engine/Collections/Map.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <numeric>
#include <random>
#include <vector>

namespace {

using Kelvane::Engine::Map;
using Clock = std::chrono::steady_clock;

// A thousand in the quick run.
const int kKeyCount = Amount(100000, 1000);

std::vector<unsigned int> ShuffledKeys(unsigned int _seed)
{
    std::vector<unsigned int> keys(kKeyCount);
    std::iota(keys.begin(), keys.end(), 0u);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(_seed));
    for (unsigned int& key : keys)
        key = key * 2654435761u; // spread over the whole range
    return keys;
}

const std::vector<unsigned int>& InsertOrder()
{
    static const std::vector<unsigned int> keys = ShuffledKeys(1);
    return keys;
}

const std::vector<unsigned int>& OtherOrder()
{
    static const std::vector<unsigned int> keys = ShuffledKeys(2);
    return keys;
}

// The engine map and std::map behind one face.
struct EngineMap {
    Map<unsigned int, int> map;
    void Insert(unsigned int _key) { map.Insert(_key, int(_key)); }
    bool Find(unsigned int _key) const
    {
        int value;
        return map.TryGetValue(_key, value);
    }
    void Erase(unsigned int _key) { map.RemoveKey(_key); }
};

struct StdMap {
    std::map<unsigned int, int> map;
    void Insert(unsigned int _key) { map.emplace(_key, int(_key)); }
    bool Find(unsigned int _key) const { return map.find(_key) != map.end(); }
    void Erase(unsigned int _key) { map.erase(_key); }
};

template <typename Container>
void Fill(Container& _container)
{
    for (unsigned int key : InsertOrder())
        _container.Insert(key);
}

// Both filled key by key in turn, so that neither gets the better-placed nodes.
void FillBoth(EngineMap& _engine, StdMap& _reference)
{
    for (unsigned int key : InsertOrder()) {
        _engine.Insert(key);
        _reference.Insert(key);
    }
}

template <typename Container, typename Operation>
double Seconds(Container& _container, Operation _operation)
{
    const auto start = Clock::now();
    _operation(_container);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    benchmark::DoNotOptimize(_container);
    return elapsed.count();
}

// Times _operation on both maps, prepared alike, taking turns at going first.
template <typename Operation>
void Compare(benchmark::State& _state, bool _filled, Operation _operation)
{
    double engineTotal = 0;
    double referenceTotal = 0;
    bool engineFirst = true;
    for (auto _ : _state) {
        EngineMap engine;
        StdMap reference;
        if (_filled)
            FillBoth(engine, reference);
        double seconds;
        if (engineFirst) {
            seconds = Seconds(engine, _operation);
            referenceTotal += Seconds(reference, _operation);
        } else {
            referenceTotal += Seconds(reference, _operation);
            seconds = Seconds(engine, _operation);
        }
        engineFirst = !engineFirst;
        engineTotal += seconds;
        _state.SetIterationTime(seconds);
    }
    _state.counters["std_map_ms"] = benchmark::Counter(referenceTotal * 1e3 / double(_state.iterations()));
    _state.counters["ratio"] = engineTotal / referenceTotal;
    _state.SetItemsProcessed(_state.iterations() * kKeyCount);
}

void MapInsert(benchmark::State& _state)
{
    Compare(_state, false, [](auto& _map) { Fill(_map); });
}

void MapFind(benchmark::State& _state)
{
    Compare(_state, true, [](auto& _map) {
        int found = 0;
        for (unsigned int key : OtherOrder())
            found += _map.Find(key);
        for (unsigned int key : OtherOrder())
            found += _map.Find(key + 1); // mostly absent
        benchmark::DoNotOptimize(found);
    });
}

void MapErase(benchmark::State& _state)
{
    Compare(_state, true, [](auto& _map) {
        for (unsigned int key : OtherOrder())
            _map.Erase(key);
    });
}

} // namespace

BENCHMARK(MapInsert)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MapFind)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MapErase)->UseManualTime()->Unit(benchmark::kMillisecond);
