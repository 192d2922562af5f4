#pragma once
#include "assets/tests/BundleApplication.h"
#include "platform/audio/tests/WaveOutput.h"

#include <benchmark/benchmark.h>

// The built bundle's screen pack loaded, sound going to a file; false, with the benchmark
// skipped, without an offscreen GL context.
inline bool LoadScreenPack(benchmark::State& _state)
{
    Kelvane::AudioKit::Tests::UseWaveOutput();
    if (Kelvane::Content::Testing::BundleAssets() == nullptr) {
        _state.SkipWithError("no offscreen GL context");
        return false;
    }
    Kelvane::Content::Testing::LoadBundlePack("GUI");
    return true;
}
