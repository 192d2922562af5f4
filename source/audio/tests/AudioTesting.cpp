/*
 * Prepares and clears the process-wide state that the audio tests share: the wave-file output and
 * the built bundle before a suite, the sound channels and the player's two switches after each
 * test.
 */
#include "source/audio/tests/AudioTesting.h"

#include "assets/tests/BundleTesting.h"
#include "engine/Audio/SoundChannels.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/state/LocalDataStore.h"

namespace Kelvane::Fizzgrove::Tests {

void UseBundleSounds()
{
    AudioKit::Tests::UseWaveOutput();
    Content::Testing::UseBuiltBundle();
}

void ResetSound()
{
    for (int channel = 0; channel < SoundChannels::kChannelCount; ++channel)
        SoundChannels::StopChannel(channel);
    LocalDataStore::GetInstance().SetSoundOn(true);
    LocalDataStore::GetInstance().SetMusicOn(true);
}

} // namespace Kelvane::Fizzgrove::Tests
