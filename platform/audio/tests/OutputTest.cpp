#include "platform/audio/AudioKit.h"
#include "platform/audio/tests/WaveOutput.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <gtest/gtest.h>

using namespace Kelvane::AudioKit;

namespace {

ALCint ReadAttribute(ALCdevice* _device, ALCenum _attribute)
{
    ALCint value = -1;
    alcGetIntegerv(_device, _attribute, 1, &value);
    return value;
}

} // namespace

// The wave writer takes 16-bit samples, for which OpenAL would limit the output unless asked not to.
TEST(AudioKitOutput, TheContextHasNoEffectSendsAndNoLimiter)
{
    Tests::UseWaveOutput();
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr);
    ALCcontext* context = CreateContext(device);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(ReadAttribute(device, ALC_MAX_AUXILIARY_SENDS), 0);
    EXPECT_EQ(ReadAttribute(device, ALC_OUTPUT_LIMITER_SOFT), ALC_FALSE);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

// A loopback device without its sample format refuses the kit's request and the defaults alike.
TEST(AudioKitOutput, ADeviceRefusingEveryRequestGivesNoContext)
{
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(CreateContext(device), nullptr);
    EXPECT_NE(alcGetError(device), ALC_NO_ERROR);
    alcCloseDevice(device);
}
