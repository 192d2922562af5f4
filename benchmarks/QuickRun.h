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
