#pragma once

#include "assets/tests/BundleApplication.h"
#include "engine/Application/Application.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace Kelvane::Fizzgrove::Tests {

// The test application over the built bundle with these packs, the event services among
// its components, and sounds going to OpenAL's wave-file output.
inline void UseLevelBundle(std::initializer_list<const char*> _packs)
{
    AudioKit::Tests::UseWaveOutput();
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr);
    for (const char* pack : _packs)
        Content::Testing::LoadBundlePack(pack);
    if (EventService::Find() == nullptr)
        Content::Testing::TestApplication()->AddComponent(new EventService());
    Fizzgrove::Testing::UseLocalEvents(*Content::Testing::TestApplication());
}

} // namespace Kelvane::Fizzgrove::Tests
