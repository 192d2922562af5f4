/*
 * Checks how the kit starts, stops and arranges its mixers when no sound output can be had. The
 * fixture asks for an unknown device, so Init returns false, yet the master mixer exists and more
 * mixers can be hung below it. The tests then read volumes, parents and names back through the
 * mixers themselves. One test goes without the fixture and calls the kit with no Init before it.
 */
#include "platform/audio/AudioKit.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Sound.h"

#include "platform/audio/tests/WaveOutput.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kelvane::AudioKit;
using namespace Kelvane::AudioKit::Tests;

namespace {

// These run with sound off: an output name no OpenAL backend knows.
class SoundOff : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sets the environment OpenAL reads, so it has to come before Init touches a device.
        UseWaveOutput();
        Config config;
        config.deviceName = "no such output";
        config.streamOnOwnThread = true;
        EXPECT_FALSE(Init(config));
    }
    void TearDown() override { Shutdown(); }
};

} // namespace

TEST(AudioKitLifecycle, NothingExistsBeforeInit)
{
    EXPECT_EQ(Mixer::GetMaster(), nullptr);
    EXPECT_EQ(Mixer::NewMixer("streams"), nullptr);
    EXPECT_EQ(Sound::NewStreamSound("music.ogg"), nullptr);
    Update();
    Suspend();
    Resume();
    Shutdown();
}

TEST_F(SoundOff, EverythingButSoundsStillWorks)
{
    // The file is a playable one, so the null sound below comes from the missing output and not
    // from a bad path.
    const std::string path = MakeOggFile("off.ogg", Kelvane::Tools::MakeTone(440.0, 50, 44100, 1, 0.5f));
    ASSERT_NE(Mixer::GetMaster(), nullptr);
    EXPECT_NE(Mixer::NewMixer("externalMusic"), nullptr);
    EXPECT_EQ(Sound::NewStreamSound(path.c_str(), PathType::FileSystem), nullptr);
    Update();
    Suspend();
    Resume();
}

TEST_F(SoundOff, SecondInitKeepsTheFirstKit)
{
    Mixer* master = Mixer::GetMaster();
    // Init returned false in SetUp too, so the unchanged master pointer is what shows that the
    // first kit was kept.
    EXPECT_FALSE(Init());
    EXPECT_EQ(Mixer::GetMaster(), master);
}

TEST_F(SoundOff, MixersFormATreeOfVolumes)
{
    Mixer* master = Mixer::GetMaster();
    EXPECT_EQ(master->GetName(), "master");
    EXPECT_EQ(master->GetParent(), nullptr);
    Mixer* external = Mixer::NewMixer("externalMusic", master);
    Mixer* streams = Mixer::NewMixer("streams", external);
    EXPECT_EQ(external->GetParent(), master);
    EXPECT_EQ(streams->GetParent(), external);
    EXPECT_EQ(Mixer::Find("streams"), streams);
    EXPECT_EQ(Mixer::Find("nothing"), nullptr);
    EXPECT_FLOAT_EQ(streams->GetVolume(), 1.0f);

    master->SetVolume(0.5f);
    external->SetVolume(0.5f);
    streams->SetVolume(0.8f);
    // Volumes multiply along the way up to the master: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(streams->GetMixedVolume(), 0.2f);

    streams->SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(streams->GetVolume(), 0.0f);
    // NaN compares false with every bound, so a plain range clamp could let it through into the
    // mixed volume.
    streams->SetVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(streams->GetVolume(), 0.0f);
}

TEST_F(SoundOff, DestroyedMixerHandsItsChildrenUp)
{
    Mixer* master = Mixer::GetMaster();
    Mixer* external = Mixer::NewMixer("externalMusic");
    Mixer* streams = Mixer::NewMixer("streams", external);
    external->Destroy();
    EXPECT_EQ(Mixer::Find("externalMusic"), nullptr);
    EXPECT_EQ(streams->GetParent(), master);
    master->Destroy(); // the master mixer stays
    EXPECT_EQ(Mixer::GetMaster(), master);
}
