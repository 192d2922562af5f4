#pragma once

#include "engine/IO/tests/TempFolders.h"
#include "platform/audio/tests/WaveOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Fizzgrove::Tests {

// Sound files in fresh Documents; OpenAL writes to a wave file, never a sound card.
class ClipFixture : public ::testing::Test {
protected:
    void SetUp() override { AudioKit::Tests::UseWaveOutput(); }

    // Writes "<name>.wav" into Documents; the clip's name is _name.
    void PutWave(const std::string& _name, const std::string& _bytes)
    {
        Engine::Testing::TempFolders::Put(m_folders.Documents() / (_name + ".wav"), _bytes);
    }

    Engine::Testing::TempFolders m_folders;
};

} // namespace Kelvane::Fizzgrove::Tests
