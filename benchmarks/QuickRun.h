#pragma once
#include <cstdlib>

// Whether this is the tests' quick run (KELVANE_BENCHMARK_QUICK set), which only checks that
// the benchmark still runs.
inline bool IsQuickRun()
{
    return std::getenv("KELVANE_BENCHMARK_QUICK") != nullptr;
}

// How many times a case repeats or iterates: _count, or 1 in the quick run.
inline int Runs(int _count)
{
    return IsQuickRun() ? 1 : _count;
}

// How much a case works through (elements, bytes, frames, seconds): _full, or the _quick amount
// that still takes every path of the case in the quick run.
template <typename T>
T Amount(T _full, T _quick)
{
    return IsQuickRun() ? _quick : _full;
}

// The least time a case measures for: _seconds, or one iteration in the quick run (a case's own
// minimum overrides the quick run's --benchmark_min_time=0, and zero is refused).
inline double MinTime(double _seconds)
{
    return IsQuickRun() ? 1e-9 : _seconds;
}
