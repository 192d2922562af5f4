#pragma once
#include "assets/tests/BundleApplication.h"
#include "platform/audio/tests/WaveOutput.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove::Tests {

// The test application over the built bundle (Level pack loaded), sounds going to
// OpenAL's wave-file output; made once per program.
inline void UseHudBundle()
{
    AudioKit::Tests::UseWaveOutput();
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr);
}

} // namespace Kelvane::Fizzgrove::Tests
